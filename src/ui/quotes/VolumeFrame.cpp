/*
 * Edits one volume scenario of a package: its name, its general volume, the package's quotes not
 * in the scenario (QuoteList), and those in it with their own volumes (QuoteVolumes over
 * VolumeListModel). Init must come first: it creates the scenario when given the id -1 and records
 * what is stored in m_stored. reload reads both lists again from the database. Each list button
 * first stores an open volume cell through finishVolumeEdit, then writes through write(), which
 * reads the lists again and may emit refused when the store is refused. UpdateScenario writes the
 * name and general volume only when they differ from m_stored, and unstored and letGo report or
 * drop edits not yet stored.
 */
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
#include "ui/quotes/VolumeListModel.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace VS = VolumeScenarios;

namespace {

// The volume cells are typed into a number box without negatives; the model stores what the
// editor hands over.
class VolumeCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The editor is frameless so it fits inside the cell, and it refuses a minus sign.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *e = new NumberEdit(parent);
        e->setObjectName(QStringLiteral("VolumeCellEditor"));
        e->setNegativeAllowed(false);
        e->setFrame(false);
        return e;
    }
};

bool isLoneSeparator(const QString &text)
{
    // Either a dot or the locale's own decimal separator on its own, such as "," in a locale that
    // writes decimals with a comma.
    return text == QLatin1String(".") || text == QString(Numbers::decimalSeparator());
}

} // namespace

TFrmVolume::TFrmVolume(Sql::Database db, QWidget *parent)
    : QWidget(parent)
    , m_db(std::move(db))
    , m_volumes(new VolumeListModel(m_db, this))
{
    setUpLayout();

    connect(m_nameDone, &EditingDone::editingDone, this, [this] { guarded([&] { ed_VolumeNameEditingDone(); }); });
    connect(m_volumeDone, &EditingDone::editingDone, this, [this] { guarded([&] { ed_GenVolumeEditingDone(); }); });
    // Any change of selection in either list recomputes which buttons are enabled.
    connect(QuoteList, &QListWidget::itemSelectionChanged, this, [this] { CheckButtons(); });
    connect(QuoteVolumes->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { CheckButtons(); });
    // The lists are read again once the editor that handed the volume over has closed.
    connect(m_volumes, &VolumeListModel::showStored, this, [this](bool refusedAsStale) {
        guarded([&] {
            // The current row is kept; reload clamps it to the new length.
            reload(currentRow());
            if (refusedAsStale)
                emit refused();
        });
    }, Qt::QueuedConnection);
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
    // eventFilter reaches QuoteVolumes, so the filter is removed before the view is destroyed with
    // the other children.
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
    // Each box gets an EditingDone watcher whose editingDone signal is connected in the
    // constructor.
    m_nameDone = watchEditingDone(ed_VolumeName);
    m_volumeDone = watchEditingDone(ed_GenVolume);

    QuoteList = new QListWidget(this);
    QuoteList->setObjectName(QStringLiteral("QuoteList"));
    QuoteList->setSelectionMode(QAbstractItemView::SingleSelection);

    QuoteVolumes = new QTableView(this);
    QuoteVolumes->setObjectName(QStringLiteral("QuoteVolumes"));
    QuoteVolumes->setModel(m_volumes);
    QuoteVolumes->verticalHeader()->hide();
    QuoteVolumes->horizontalHeader()->setStretchLastSection(true);
    QuoteVolumes->setSelectionBehavior(QAbstractItemView::SelectRows);
    QuoteVolumes->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing a volume cell starts on a double click, on the edit key or on any typed key.
    QuoteVolumes->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                  | QAbstractItemView::AnyKeyPressed);
    // Only the Volume column gets the number editor; other columns keep the view's default
    // delegate.
    QuoteVolumes->setItemDelegateForColumn(VolumeListModel::Volume, new VolumeCellDelegate(QuoteVolumes));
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

void TFrmVolume::Init(qint32 volumeId, const QString &name, qint32 packageId, qint32 scenarioNumber,
                      double genVolume)
{
    VolumeID = volumeId;
    PackageID = packageId;
    ScenarioNumber = scenarioNumber;
    ed_VolumeName->setText(name);
    // -1 stands for a new scenario: it is created now and VolumeID becomes the new id.
    if (VolumeID == -1)
        VolumeID = VS::createScenario(*m_db, name, PackageID, genVolume, ScenarioNumber);
    // From here m_stored holds what the database holds: the id, the name and the general volume.
    m_stored = {VolumeID, name, genVolume};
    // The model is given the scenario before it is loaded.
    m_volumes->setScenario(scenario());
    ed_GenVolume->setText(Numbers::general(genVolume));
    reload(0);
}

QString TFrmVolume::scenarioName() const { return ed_VolumeName->text(); }

// The reference carries the stored name, not the box's text, so writes made before UpdateScenario
// name the scenario as stored.
VS::ScenarioRef TFrmVolume::scenario() const { return {VolumeID, m_stored.VolumeName}; }

void TFrmVolume::reload(int row)
{
    NotInScenario = VS::quotesNotInScenario(*m_db, PackageID, VolumeID);
    FillUpList();
    m_volumes->load(VS::quotesInScenario(*m_db, VolumeID));
    sizeColumns();
    if (m_volumes->rowCount() > 0)
        QuoteVolumes->setCurrentIndex(m_volumes->index(qBound(0, row, m_volumes->rowCount() - 1), 0));
    CheckButtons();
}

void TFrmVolume::showStored() { reload(currentRow()); }

void TFrmVolume::FillUpList()
{
    QuoteList->clear();
    for (const VS::TQuotesData &q : NotInScenario)
        QuoteList->addItem(q.QuoteName);
}

void TFrmVolume::sizeColumns()
{
    // The name column takes 7/10 of the viewport width, with integer division: a width of 503
    // gives 50 * 7 = 350. The last column stretches over the rest.
    QuoteVolumes->setColumnWidth(VolumeListModel::QuoteName, QuoteVolumes->viewport()->width() / 10 * 7);
}

bool TFrmVolume::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QuoteVolumes->viewport() && event->type() == QEvent::Resize)
        sizeColumns();
    // The event is never consumed; the column is resized and the viewport still handles its
    // resize.
    return QWidget::eventFilter(watched, event);
}

int TFrmVolume::currentRow() const
{
    const int row = QuoteVolumes->currentIndex().row();
    // -1 when no cell is current or the current row lies outside the model.
    return row >= 0 && row < m_volumes->rowCount() ? row : -1;
}

void TFrmVolume::CheckButtons()
{
    btn_AddAll->setEnabled(QuoteList->count() > 0);
    btn_Add->setEnabled(!QuoteList->selectedItems().isEmpty());
    const int count = m_volumes->rowCount();
    btn_Remove->setEnabled(count > 0);
    btn_RemoveAll->setEnabled(count > 0);
    const int row = currentRow();
    // Moving up or to the top needs a row above the current one.
    btn_ToTop->setEnabled(row >= 1);
    btn_Up->setEnabled(row >= 1);
    // The list is what the database held at the last reload, so its end is the last order.
    const bool notLast = row >= 0 && row < count - 1;
    // With 3 rows, row 2 disables both downward moves and row 1 enables them.
    btn_Down->setEnabled(notLast);
    btn_ToBottom->setEnabled(notLast);
}

double TFrmVolume::generalVolume() const
{
    const QString text = ed_GenVolume->text();
    // Shown with 15 digits, the stored volume need not read back as itself: quotes added are
    // given the stored number, not the rounded one.
    if (Numbers::standsFor(text, m_stored.VolumeGenVolume))
        return m_stored.VolumeGenVolume;
    // A negative number is not accepted here and falls through: "-5" parses, but it is neither
    // empty nor a lone separator, so the last valid text decides.
    if (const std::optional<double> v = Numbers::parse(text); v && *v >= 0)
        return *v;
    // Empty or a lone separator: nothing typed yet, which counts as 0. Anything else (the box's
    // guard does not let it stay) stands for the last accepted number, 0 if there is none.
    if (text.isEmpty() || isLoneSeparator(text))
        return 0;
    // The last valid text is parsed again; if it is no number or is negative, the volume is 0.
    const std::optional<double> last = Numbers::parse(ed_GenVolume->lastValid());
    return last && *last >= 0 ? *last : 0;
}

template<class Write>
bool TFrmVolume::write(Write &&w)
{
    // Stays false when the write was refused or failed.
    bool stored = false;
    reloadOnFailure(
        [&] {
            // On a refusal the lists show what is stored and refused is emitted. A failure caught
            // by reloadOnFailure only reads the lists again.
            stored = storeOrShowStored(std::forward<Write>(w), [&] {
                reload(currentRow());
                emit refused();
            });
        },
        [&] { reload(currentRow()); });
    // True only when the write was stored; callers then read the lists again and place the
    // selection themselves.
    return stored;
}

void TFrmVolume::storeVolume(int row, const QString &text)
{
    // When the volume cannot be stored the lists show what the file holds, and the typed volume
    // stays in its cell, to be tried again or let go.
    reloadOnFailure([&] { m_volumes->store(row, text); }, [&] { reload(row); });
}

void TFrmVolume::QuoteVolumesEditingDone(int row, const QString &text) { storeVolume(row, text); }

// The holding state is passed straight to the model.
void TFrmVolume::setHolding(bool holding) { m_volumes->setHolding(holding); }

void TFrmVolume::finishVolumeEdit()
{
    // The speed buttons take no focus, so a volume cell can still be open when one is pressed:
    // its entry is stored before the list changes under it.
    if (const auto entry = closeVolumeEditor())
        storeVolume(entry->first, entry->second);
    // Volumes that could not be stored before are still in their cells.
    reloadOnFailure([&] { m_volumes->storeTyped(); }, [&] { reload(currentRow()); });
}

NumberEdit *TFrmVolume::openVolumeEditor() const
{
    // The editor open on the current cell, or null when none is open there or it is not a number
    // box.
    return qobject_cast<NumberEdit *>(QuoteVolumes->indexWidget(QuoteVolumes->currentIndex()));
}

std::optional<std::pair<int, QString>> TFrmVolume::closeVolumeEditor()
{
    NumberEdit *editor = openVolumeEditor();
    if (!editor)
        return std::nullopt;
    // The row and text are taken before closing, since closing removes the editor.
    std::pair<int, QString> entry{QuoteVolumes->currentIndex().row(), editor->text()};
    // closeEditor is a protected slot of the view, so it is reached through the meta-object. It
    // commits nothing; the caller stores the returned text.
    QMetaObject::invokeMethod(QuoteVolumes, "closeEditor", Q_ARG(QWidget *, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    return entry;
}

void TFrmVolume::btn_AddClick()
{
    finishVolumeEdit();
    const int row = QuoteList->currentRow();
    // A quote must be selected, not just current.
    if (row < 0 || row >= NotInScenario.size() || QuoteList->selectedItems().isEmpty())
        return;
    // Only the chosen quote is added, with the general volume as its starting volume.
    if (write([&] { VS::addQuotes(*m_db, scenario(), {NotInScenario.at(row).QuoteSetupID}, generalVolume()); }))
        reload(currentRow());
}

void TFrmVolume::btn_AddAllClick()
{
    finishVolumeEdit();
    QVector<qint32> ids;
    ids.reserve(NotInScenario.size());
    for (const VS::TQuotesData &q : NotInScenario)
        ids << q.QuoteSetupID;
    // With nothing left to add, no write is made.
    if (ids.isEmpty())
        return;
    if (write([&] { VS::addQuotes(*m_db, scenario(), ids, generalVolume()); }))
        reload(currentRow());
}

void TFrmVolume::btn_RemoveClick()
{
    finishVolumeEdit();
    const int row = currentRow();
    if (row < 0)
        return;
    // Nothing is removed unless the question is answered yes.
    if (!askNoYes(QStringLiteral("Remove Quote"),
                  QStringLiteral("Do you really want to remove the selected quote from the list?"),
                  IDialogs::Icon::Warning))
        return;
    // The same row is selected again, clamped by reload if it was the last.
    if (write([&] { VS::removeQuote(*m_db, scenario(), m_volumes->quotes().at(row).QuoteSetupID); }))
        reload(row);
}

void TFrmVolume::btn_RemoveAllClick()
{
    finishVolumeEdit();
    if (!askNoYes(QStringLiteral("Remove All"),
                  QStringLiteral("Do you really want to remove all quotes from the list?"),
                  IDialogs::Icon::Warning))
        return;
    // The ids passed are those shown at the click.
    QVector<qint32> shown;
    for (const VS::TQuotesData &q : m_volumes->quotes())
        shown << q.QuoteSetupID;
    if (write([&] { VS::removeAllQuotes(*m_db, scenario(), shown); }))
        reload(0);
}

void TFrmVolume::move(VS::Move how)
{
    finishVolumeEdit();
    const int row = currentRow();
    if (row < 0)
        return;
    int target = row;
    // moveQuote returns the quote's new row, which reload then selects; on a failed write target
    // stays the old row and is not used.
    if (write([&] { target = VS::moveQuote(*m_db, scenario(), m_volumes->quotes().at(row).QuoteSetupID, row, how); }))
        reload(target);
}

void TFrmVolume::normalizeGenVolume()
{
    const QString text = ed_GenVolume->text();
    // An empty box or a lone separator becomes "0". Text that does not parse becomes the value
    // generalVolume falls back on, so the box shows the number that would be stored.
    if (text.isEmpty() || isLoneSeparator(text))
        ed_GenVolume->setText(QStringLiteral("0"));
    else if (!Numbers::parse(text))
        ed_GenVolume->setText(Numbers::general(generalVolume()));
}

void TFrmVolume::retitleTab() { emit captionChanged(ed_VolumeName->text()); }

void TFrmVolume::ed_GenVolumeEditingDone()
{
    normalizeGenVolume();
    // Both editing-done handlers write through write(), so a refused or failed store reads the
    // lists again.
    write([&] { UpdateScenario(); });
}

void TFrmVolume::ed_VolumeNameEditingDone()
{
    retitleTab();
    write([&] { UpdateScenario(); });
}

// Unlike the editing-done handlers, UpdateScenario is not run through write here, so a failure
// reaches the caller.
void TFrmVolume::finishEditing()
{
    finishVolumeEdit();
    normalizeGenVolume();
    retitleTab();
    UpdateScenario();
}

// Describes each entry not yet stored; an empty list means everything shown is stored.
QStringList TFrmVolume::unstored() const
{
    QStringList parts;
    if (ed_VolumeName->text() != m_stored.VolumeName)
        parts << QStringLiteral("the name \"%1\"").arg(ed_VolumeName->text());
    if (genVolumeChanged())
        parts << QStringLiteral("the general volume %1").arg(Numbers::general(generalVolume()));
    const NumberEdit *editor = openVolumeEditor();
    for (int row = 0; row < m_volumes->rowCount(); ++row) {
        // For the row being edited, the open editor's text is used, since the model has not
        // received it yet.
        const QString text = editor && currentRow() == row ? editor->text() : m_volumes->shownText(row);
        if (const std::optional<double> v = m_volumes->unstoredVolume(row, text))
            parts << QStringLiteral("the volume %1 for the quote \"%2\"")
                         .arg(Numbers::general(*v), m_volumes->quotes().at(row).QuoteName);
    }
    return parts;
}

void TFrmVolume::letGo()
{
    // The editor is closed without storing its text, and the model drops its unstored volumes.
    closeVolumeEditor();
    m_volumes->letGo();
    ed_VolumeName->setText(m_stored.VolumeName);
    // The volume text is rewritten only when it reads as a different number, so text that stands
    // for the stored value stays as typed.
    if (genVolumeChanged())
        ed_GenVolume->setText(Numbers::general(m_stored.VolumeGenVolume));
    retitleTab();
}

bool TFrmVolume::genVolumeChanged() const
{
    // The box's stored number, shown with 15 digits, reads back as itself (generalVolume).
    return generalVolume() != m_stored.VolumeGenVolume;
}

void TFrmVolume::UpdateScenario()
{
    const QString name = ed_VolumeName->text();
    const bool volumeChanged = genVolumeChanged();
    // With neither the name nor the volume changed, nothing is written.
    if (name == m_stored.VolumeName && !volumeChanged)
        return;
    // An unchanged volume writes back the stored number itself, not the rounded text read from the
    // box.
    const double volume = volumeChanged ? generalVolume() : m_stored.VolumeGenVolume;
    VS::updateScenario(*m_db, scenario(), name, volume);
    m_stored.VolumeName = name;
    m_stored.VolumeGenVolume = volume;
    // The model is given the reference with the new name, so later writes use it.
    m_volumes->setScenario(scenario());
}

void TFrmVolume::UpdateScenarioNumber(qint32 n)
{
    ScenarioNumber = n;
    // Only the number is kept and the caption sent again; nothing is written to the database.
    retitleTab();
}
