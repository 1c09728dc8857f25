#include "ui/quotes/VolumeFrame.h"

#include "core/app/Failure.h"
#include "core/common/Numbers.h"
#include "ui/common/Dialogs.h"
#include "ui/common/EditingDone.h"
#include "ui/common/ErrorGuard.h"
#include "ui/common/Help.h"
#include "ui/common/NumberEdit.h"
#include "ui/common/Pictures.h"
#include "ui/common/Widgets.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHash>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace VS = VolumeScenarios;

namespace {

// The volume cells are typed into a number box without negatives. The entry is handed to the
// frame once the editor has closed, so that the frame may rebuild the list.
class VolumeCellDelegate : public QStyledItemDelegate
{
public:
    VolumeCellDelegate(TFrmVolume *frame, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_frame(frame)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *e = new NumberEdit(parent);
        e->setObjectName(QStringLiteral("VolumeCellEditor"));
        e->setNegativeAllowed(false);
        e->setFrame(false);
        return e;
    }

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        m_frame->volumeEntered(index.row(), static_cast<NumberEdit *>(editor)->text());
    }

private:
    TFrmVolume *m_frame;
};

bool isLoneSeparator(const QString &text)
{
    return text == QLatin1String(".") || text == QString(Numbers::decimalSeparator());
}

} // namespace

TFrmVolume::TFrmVolume(Sql::Database db, QWidget *parent)
    : QWidget(parent)
    , m_db(std::move(db))
{
    setUpLayout();

    connect(m_nameDone, &EditingDone::editingDone, this, [this] { guarded([&] { ed_VolumeNameEditingDone(); }); });
    connect(m_volumeDone, &EditingDone::editingDone, this, [this] { guarded([&] { ed_GenVolumeEditingDone(); }); });
    connect(QuoteList, &QListWidget::itemSelectionChanged, this, [this] { CheckButtons(); });
    connect(QuoteVolumes, &QTableWidget::currentCellChanged, this, [this] { CheckButtons(); });
    connect(btn_Add, &QToolButton::clicked, this, [this] { guarded([&] { btn_AddClick(); }); });
    connect(btn_AddAll, &QToolButton::clicked, this, [this] { guarded([&] { btn_AddAllClick(); }); });
    connect(btn_Remove, &QToolButton::clicked, this, [this] { guarded([&] { btn_RemoveClick(); }); });
    connect(btn_RemoveAll, &QToolButton::clicked, this, [this] { guarded([&] { btn_RemoveAllClick(); }); });
    connect(btn_ToTop, &QToolButton::clicked, this, [this] { guarded([&] { btn_ToTopClick(); }); });
    connect(btn_Up, &QToolButton::clicked, this, [this] { guarded([&] { btn_UpClick(); }); });
    connect(btn_Down, &QToolButton::clicked, this, [this] { guarded([&] { btn_DownClick(); }); });
    connect(btn_ToBottom, &QToolButton::clicked, this, [this] { guarded([&] { btn_ToBottomClick(); }); });
}

TFrmVolume::~TFrmVolume()
{
    // The boxes may lose the focus while the frame's children go; nothing of the frame may
    // handle that any more.
    disconnect(m_nameDone, nullptr, this, nullptr);
    disconnect(m_volumeDone, nullptr, this, nullptr);
    QuoteVolumes->viewport()->removeEventFilter(this);
}

void TFrmVolume::setUpLayout()
{
    setObjectName(QStringLiteral("FrmVolume"));
    setMinimumSize(750, 500);
    Help::setKeyword(this, QStringLiteral("html/VolumesAndPnLs.html"));

    ed_VolumeName = new QLineEdit(this);
    ed_VolumeName->setObjectName(QStringLiteral("ed_VolumeName"));
    ed_GenVolume = new NumberEdit(this);
    ed_GenVolume->setObjectName(QStringLiteral("ed_GenVolume"));
    ed_GenVolume->setNegativeAllowed(false);
    ed_GenVolume->setToolTip(QStringLiteral("Volume proposed for the quotes added to the scenario"));
    m_nameDone = watchEditingDone(ed_VolumeName);
    m_volumeDone = watchEditingDone(ed_GenVolume);

    QuoteList = new QListWidget(this);
    QuoteList->setObjectName(QStringLiteral("QuoteList"));
    QuoteList->setSelectionMode(QAbstractItemView::SingleSelection);

    QuoteVolumes = new QTableWidget(0, 2, this);
    QuoteVolumes->setObjectName(QStringLiteral("QuoteVolumes"));
    QuoteVolumes->setHorizontalHeaderLabels({QStringLiteral("Quote Name"), QStringLiteral("Volume")});
    QuoteVolumes->verticalHeader()->hide();
    QuoteVolumes->horizontalHeader()->setStretchLastSection(true);
    QuoteVolumes->setSelectionBehavior(QAbstractItemView::SelectRows);
    QuoteVolumes->setSelectionMode(QAbstractItemView::SingleSelection);
    QuoteVolumes->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                  | QAbstractItemView::AnyKeyPressed);
    QuoteVolumes->setItemDelegateForColumn(1, new VolumeCellDelegate(this, QuoteVolumes));
    // The viewport, not the grid: the grid's own resize comes before its viewport has its size.
    QuoteVolumes->viewport()->installEventFilter(this);

    btn_AddAll = makeSpeedButton(this, "btn_AddAll", Pictures::allNext(),
                                 QStringLiteral("Add all quotes to the scenario"));
    btn_Add = makeSpeedButton(this, "btn_Add", Pictures::next(),
                              QStringLiteral("Add the selected quote to the scenario"));
    btn_Remove = makeSpeedButton(this, "btn_Remove", Pictures::previous(),
                                 QStringLiteral("Remove the selected quote from the scenario"));
    btn_RemoveAll = makeSpeedButton(this, "btn_RemoveAll", Pictures::allPrevious(),
                                    QStringLiteral("Remove all quotes from the scenario"));
    btn_ToTop = makeSpeedButton(this, "btn_ToTop", Pictures::top(), QStringLiteral("Move the quote to the top"));
    btn_Up = makeSpeedButton(this, "btn_Up", Pictures::up(), QStringLiteral("Move the quote up"));
    btn_Down = makeSpeedButton(this, "btn_Down", Pictures::down(), QStringLiteral("Move the quote down"));
    btn_ToBottom = makeSpeedButton(this, "btn_ToBottom", Pictures::bottom(),
                                   QStringLiteral("Move the quote to the bottom"));

    auto *top = new QHBoxLayout;
    top->addWidget(makeLabel(this, "lbl_VolumeName", QStringLiteral("Volume Name:"), ed_VolumeName));
    top->addWidget(ed_VolumeName, 3);
    top->addSpacing(24);
    top->addWidget(makeLabel(this, "lbl_Volume", QStringLiteral("Volume Scenario:"), ed_GenVolume));
    top->addWidget(ed_GenVolume, 1);

    auto *buttons = new QVBoxLayout;
    buttons->addStretch(1);
    for (QToolButton *b : {btn_AddAll, btn_Add, btn_Remove, btn_RemoveAll})
        buttons->addWidget(b);
    buttons->addSpacing(24);
    for (QToolButton *b : {btn_ToTop, btn_Up, btn_Down, btn_ToBottom})
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto *lists = new QGridLayout;
    lists->addWidget(makeLabel(this, "lbl_quotes", QStringLiteral("Quotes in Package:"), QuoteList), 0, 0);
    lists->addWidget(makeLabel(this, "lbl_quotesinscenario", QStringLiteral("Quotes in Scenario:"), QuoteVolumes),
                     0, 2);
    lists->addWidget(QuoteList, 1, 0);
    lists->addLayout(buttons, 1, 1);
    lists->addWidget(QuoteVolumes, 1, 2);
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(2, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(lists, 1);

    setTabOrder(ed_VolumeName, ed_GenVolume);
    setTabOrder(ed_GenVolume, QuoteList);
    setTabOrder(QuoteList, QuoteVolumes);
}

void TFrmVolume::Init(TFrmDelegate *delegate, qint32 volumeId, const QString &name, qint32 packageId,
                      qint32 scenarioNumber, double genVolume)
{
    Delegate = delegate;
    VolumeID = volumeId;
    PackageID = packageId;
    ScenarioNumber = scenarioNumber;
    ed_VolumeName->setText(name);
    if (VolumeID == -1)
        VolumeID = VS::createScenario(*m_db, name, PackageID, genVolume, ScenarioNumber);
    m_storedName = name;
    m_storedGenVolume = genVolume;
    ed_GenVolume->setText(Numbers::general(genVolume));
    reload(0);
}

QString TFrmVolume::scenarioName() const { return ed_VolumeName->text(); }

void TFrmVolume::reload(int row)
{
    // A volume typed and not stored stays in the cell of its quote, wherever the rows go, until
    // it is stored or let go.
    QHash<qint32, QString> kept;
    for (int r = 0; r < InScenarioQuotes.size() && r < QuoteVolumes->rowCount(); ++r)
        if (const QTableWidgetItem *cell = QuoteVolumes->item(r, 1); cell && unstoredVolume(r, cell->text()))
            kept.insert(InScenarioQuotes.at(r).QuoteSetupID, cell->text());
    NotInScenario = VS::quotesNotInScenario(*m_db, PackageID, VolumeID);
    InScenarioQuotes = VS::quotesInScenario(*m_db, VolumeID);
    FillUpList();
    FillUpVolumeList();
    for (int r = 0; r < InScenarioQuotes.size(); ++r) {
        const auto it = kept.constFind(InScenarioQuotes.at(r).QuoteSetupID);
        if (it != kept.cend() && unstoredVolume(r, *it))
            QuoteVolumes->item(r, 1)->setText(*it);
    }
    if (!InScenarioQuotes.isEmpty())
        QuoteVolumes->setCurrentCell(qBound(0, row, int(InScenarioQuotes.size()) - 1), 0);
    CheckButtons();
}

void TFrmVolume::FillUpList()
{
    QuoteList->clear();
    for (const VS::TQuotesData &q : NotInScenario)
        QuoteList->addItem(q.QuoteName);
}

void TFrmVolume::FillUpVolumeList()
{
    const QSignalBlocker block(QuoteVolumes);
    QuoteVolumes->setRowCount(0);
    QuoteVolumes->setRowCount(int(InScenarioQuotes.size()));
    for (int i = 0; i < InScenarioQuotes.size(); ++i) {
        auto *name = new QTableWidgetItem(InScenarioQuotes.at(i).QuoteName);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        QuoteVolumes->setItem(i, 0, name);
        QuoteVolumes->setItem(i, 1, new QTableWidgetItem(Numbers::general(InScenarioQuotes.at(i).Volume)));
    }
    sizeColumns();
}

void TFrmVolume::sizeColumns()
{
    QuoteVolumes->setColumnWidth(0, QuoteVolumes->viewport()->width() / 10 * 7);
}

bool TFrmVolume::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QuoteVolumes->viewport() && event->type() == QEvent::Resize)
        sizeColumns();
    return QWidget::eventFilter(watched, event);
}

int TFrmVolume::currentRow() const
{
    const int row = QuoteVolumes->currentRow();
    return row >= 0 && row < InScenarioQuotes.size() ? row : -1;
}

void TFrmVolume::CheckButtons()
{
    btn_AddAll->setEnabled(QuoteList->count() > 0);
    btn_Add->setEnabled(!QuoteList->selectedItems().isEmpty());
    const bool any = !InScenarioQuotes.isEmpty();
    btn_Remove->setEnabled(any);
    btn_RemoveAll->setEnabled(any);
    const int row = currentRow();
    btn_ToTop->setEnabled(row >= 1);
    btn_Up->setEnabled(row >= 1);
    // The list is what the database held at the last reload, so its end is the last order.
    const bool notLast = row >= 0 && row < InScenarioQuotes.size() - 1;
    btn_Down->setEnabled(notLast);
    btn_ToBottom->setEnabled(notLast);
}

double TFrmVolume::generalVolume() const
{
    const QString text = ed_GenVolume->text();
    // Shown with 15 digits, the stored volume need not read back as itself: quotes added are
    // given the stored number, not the rounded one.
    if (Numbers::standsFor(text, m_storedGenVolume))
        return m_storedGenVolume;
    if (const std::optional<double> v = Numbers::parse(text); v && *v >= 0)
        return *v;
    // Empty or a lone separator: nothing typed yet, which counts as 0. Anything else (the box's
    // guard does not let it stay) stands for the last accepted number, 0 if there is none.
    if (text.isEmpty() || isLoneSeparator(text))
        return 0;
    const std::optional<double> last = Numbers::parse(ed_GenVolume->lastValid());
    return last && *last >= 0 ? *last : 0;
}

void TFrmVolume::volumeEntered(int row, const QString &text)
{
    if (row < 0 || row >= InScenarioQuotes.size())
        return;
    // The cell holds what was typed, as any table's cell does once its editor closes; the store
    // follows from the event loop, by the quote, wherever a reload meanwhile puts its row.
    QuoteVolumes->item(row, 1)->setText(text);
    m_enteredQuote = InScenarioQuotes.at(row).QuoteSetupID;
    QMetaObject::invokeMethod(this, [this] { guarded([&] { storeEnteredVolume(); }); }, Qt::QueuedConnection);
}

int TFrmVolume::rowOfQuote(qint32 quoteId) const
{
    for (int row = 0; row < InScenarioQuotes.size(); ++row)
        if (InScenarioQuotes.at(row).QuoteSetupID == quoteId)
            return row;
    return -1;
}

void TFrmVolume::storeEnteredVolume()
{
    if (!m_enteredQuote)
        return;
    const int row = rowOfQuote(*std::exchange(m_enteredQuote, std::nullopt));
    if (row >= 0)
        QuoteVolumesEditingDone(row, QuoteVolumes->item(row, 1)->text());
}

void TFrmVolume::stopTrying()
{
    const int row = m_enteredQuote ? rowOfQuote(*std::exchange(m_enteredQuote, std::nullopt)) : -1;
    // A handed-over text that is no volume would only be refused: the cell shows the stored one.
    if (row >= 0 && !unstoredVolume(row, QuoteVolumes->item(row, 1)->text()))
        QuoteVolumes->item(row, 1)->setText(Numbers::general(InScenarioQuotes.at(row).Volume));
}

void TFrmVolume::finishVolumeEdit()
{
    // A button that takes the focus (Close) closes the cell's editor before its click arrives:
    // the entry handed over then is stored here, not after the window has gone.
    storeEnteredVolume();
    // The speed buttons take no focus, so a volume cell can still be open when one is pressed:
    // its entry is stored before the list changes under it.
    if (const auto entry = closeVolumeEditor())
        QuoteVolumesEditingDone(entry->first, entry->second);
    // Volumes that could not be stored before are still in their cells.
    for (int row = 0; row < InScenarioQuotes.size(); ++row) {
        const QString text = QuoteVolumes->item(row, 1)->text();
        if (unstoredVolume(row, text))
            QuoteVolumesEditingDone(row, text);
    }
}

NumberEdit *TFrmVolume::openVolumeEditor() const
{
    return qobject_cast<NumberEdit *>(QuoteVolumes->indexWidget(QuoteVolumes->currentIndex()));
}

std::optional<std::pair<int, QString>> TFrmVolume::closeVolumeEditor()
{
    NumberEdit *editor = openVolumeEditor();
    if (!editor)
        return std::nullopt;
    std::pair<int, QString> entry{QuoteVolumes->currentRow(), editor->text()};
    QMetaObject::invokeMethod(QuoteVolumes, "closeEditor", Q_ARG(QWidget *, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    return entry;
}

std::optional<double> TFrmVolume::unstoredVolume(int row, const QString &text) const
{
    if (row < 0 || row >= InScenarioQuotes.size() || Numbers::standsFor(text, InScenarioQuotes.at(row).Volume))
        return std::nullopt;
    const std::optional<double> v = Numbers::parse(text);
    if (!v || *v < 0)
        return std::nullopt;
    return v;
}

void TFrmVolume::btn_AddClick()
{
    finishVolumeEdit();
    const int row = QuoteList->currentRow();
    if (row < 0 || row >= NotInScenario.size() || QuoteList->selectedItems().isEmpty())
        return;
    writeThenReload([&] { VS::addQuotes(*m_db, VolumeID, {NotInScenario.at(row).QuoteSetupID}, generalVolume()); },
                    [&] { reload(currentRow()); });
}

void TFrmVolume::btn_AddAllClick()
{
    finishVolumeEdit();
    QVector<qint32> ids;
    ids.reserve(NotInScenario.size());
    for (const VS::TQuotesData &q : NotInScenario)
        ids << q.QuoteSetupID;
    if (ids.isEmpty())
        return;
    writeThenReload([&] { VS::addQuotes(*m_db, VolumeID, ids, generalVolume()); },
                    [&] { reload(currentRow()); });
}

void TFrmVolume::btn_RemoveClick()
{
    finishVolumeEdit();
    const int row = currentRow();
    if (row < 0)
        return;
    if (!askNoYes(QStringLiteral("Remove Quote"),
                  QStringLiteral("Do you really want to remove the selected quote from the list?"),
                  IDialogs::Icon::Warning))
        return;
    writeThenReload([&] { VS::removeQuote(*m_db, VolumeID, InScenarioQuotes.at(row).QuoteSetupID, row); },
                    [&] { reload(row); });
}

void TFrmVolume::btn_RemoveAllClick()
{
    finishVolumeEdit();
    if (!askNoYes(QStringLiteral("Remove All"),
                  QStringLiteral("Do you really want to remove all quotes from the list?"),
                  IDialogs::Icon::Warning))
        return;
    writeThenReload([&] { VS::removeAllQuotes(*m_db, VolumeID); }, [&] { reload(0); });
}

void TFrmVolume::move(VS::Move how)
{
    finishVolumeEdit();
    const int row = currentRow();
    if (row < 0)
        return;
    int target = row;
    writeThenReload([&] { target = VS::moveQuote(*m_db, VolumeID, row, how); }, [&] { reload(target); });
}

void TFrmVolume::QuoteVolumesEditingDone(int row, const QString &text)
{
    if (row < 0 || row >= InScenarioQuotes.size())
        return;
    QTableWidgetItem *cell = QuoteVolumes->item(row, 1);
    // A cell that still shows the stored volume's own text is no change: nothing is written,
    // so neither a rounded number nor an error for a volume never typed.
    if (Numbers::standsFor(text, InScenarioQuotes.at(row).Volume)) {
        cell->setText(Numbers::general(InScenarioQuotes.at(row).Volume));
        return;
    }
    const std::optional<double> v = Numbers::parse(text);
    if (!v || *v < 0) {
        cell->setText(Numbers::general(InScenarioQuotes.at(row).Volume));
        if (text.trimmed().isEmpty())
            throw Failure(QStringLiteral("The volume cell is empty: type a number of 0 or more."));
        throw Failure(QStringLiteral("The volume \"%1\" is not a number of 0 or more.").arg(text));
    }
    // When the volume cannot be stored the lists show what the file holds, and the typed volume
    // stays in its cell, to be tried again or let go.
    reloadOnFailure([&] { VS::setQuoteVolume(*m_db, VolumeID, row, *v); }, [&] {
        cell->setText(text);
        reload(row);
    });
    // Only this row changed. Reading the lists again would drop the quote just chosen in the
    // package's list by the very click that ended the edit.
    InScenarioQuotes[row].Volume = *v;
    cell->setText(Numbers::general(*v));
}

void TFrmVolume::normalizeGenVolume()
{
    const QString text = ed_GenVolume->text();
    if (text.isEmpty() || isLoneSeparator(text))
        ed_GenVolume->setText(QStringLiteral("0"));
    else if (!Numbers::parse(text))
        ed_GenVolume->setText(Numbers::general(generalVolume()));
}

void TFrmVolume::retitleTab()
{
    if (Delegate)
        Delegate->UpdateTabCaption(ed_VolumeName->text(), ScenarioNumber);
}

void TFrmVolume::ed_GenVolumeEditingDone()
{
    normalizeGenVolume();
    UpdateScenario();
}

void TFrmVolume::ed_VolumeNameEditingDone()
{
    retitleTab();
    UpdateScenario();
}

void TFrmVolume::finishEditing()
{
    finishVolumeEdit();
    normalizeGenVolume();
    retitleTab();
    UpdateScenario();
}

QStringList TFrmVolume::unstored() const
{
    QStringList parts;
    if (ed_VolumeName->text() != m_storedName)
        parts << QStringLiteral("the name \"%1\"").arg(ed_VolumeName->text());
    if (genVolumeChanged())
        parts << QStringLiteral("the general volume %1").arg(Numbers::general(generalVolume()));
    const NumberEdit *editor = openVolumeEditor();
    for (int row = 0; row < InScenarioQuotes.size(); ++row) {
        QString text = QuoteVolumes->item(row, 1)->text();
        if (editor && QuoteVolumes->currentRow() == row)
            text = editor->text();
        if (const std::optional<double> v = unstoredVolume(row, text))
            parts << QStringLiteral("the volume %1 for the quote \"%2\"")
                         .arg(Numbers::general(*v), InScenarioQuotes.at(row).QuoteName);
    }
    return parts;
}

void TFrmVolume::letGo()
{
    closeVolumeEditor();
    m_enteredQuote.reset();
    ed_VolumeName->setText(m_storedName);
    if (genVolumeChanged())
        ed_GenVolume->setText(Numbers::general(m_storedGenVolume));
    retitleTab();
    for (int row = 0; row < InScenarioQuotes.size(); ++row)
        QuoteVolumes->item(row, 1)->setText(Numbers::general(InScenarioQuotes.at(row).Volume));
}

bool TFrmVolume::genVolumeChanged() const
{
    // The box's stored number, shown with 15 digits, reads back as itself (generalVolume).
    return generalVolume() != m_storedGenVolume;
}

void TFrmVolume::UpdateScenario()
{
    const QString name = ed_VolumeName->text();
    const bool volumeChanged = genVolumeChanged();
    if (name == m_storedName && !volumeChanged)
        return;
    const double volume = volumeChanged ? generalVolume() : m_storedGenVolume;
    VS::updateScenario(*m_db, VolumeID, name, volume);
    m_storedName = name;
    m_storedGenVolume = volume;
}

void TFrmVolume::UpdateScenarioNumber(qint32 n)
{
    ScenarioNumber = n;
    retitleTab();
}
