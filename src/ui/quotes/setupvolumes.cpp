#include "ui/quotes/setupvolumes.h"

#include "core/quotes/PackageData.h"
#include "core/quotes/VolumeScenarios.h"
#include "ui/common/Dialogs.h"
#include "ui/common/ErrorGuard.h"
#include "ui/common/Help.h"
#include "ui/common/LookupCombo.h"
#include "ui/common/Widgets.h"
#include "ui/quotes/viewpnl.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace VS = VolumeScenarios;

namespace {

const QString TabMimeType = QStringLiteral("application/x-quorvane-scenario-tab");

// A tab caption shows "&" as itself, not as a shortcut mark.
QString tabCaption(const QString &name)
{
    QString caption = name;
    return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// "a", "a and b", "a, b and c", with a capital first letter.
QString sentenceStart(const QStringList &parts)
{
    QString text = parts.size() < 2 ? parts.value(0)
                                    : parts.mid(0, parts.size() - 1).join(QStringLiteral(", "))
                                          + QStringLiteral(" and ") + parts.last();
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

} // namespace

TVolumeSetup::TVolumeSetup(Sql::Database db, QWidget *parent)
    : QDialog(parent)
    , m_db(std::move(db))
{
    setUpLayout();

    startDrag = [this] {
        auto *mime = new QMimeData;
        mime->setData(TabMimeType, {});
        auto *drag = new QDrag(VolTabs);
        drag->setMimeData(mime);
        QTabBar *bar = VolTabs->tabBar();
        drag->setPixmap(bar->grab(bar->tabRect(VolTabs->currentIndex())));
        drag->exec(Qt::MoveAction);
    };
    openPnL = [this](qint32 volumeId, const QString &name) {
        TViewPnLForm f(m_db);
        f.Init(volumeId, name);
        f.exec();
    };

    connect(PackageSel, &LookupCombo::closeUp, this, [this] { guarded([&] { PackageSelCloseUp(); }); });
    connect(btn_AddVolume, &QPushButton::clicked, this, [this] { guarded([&] { btn_AddVolumeClick(); }); });
    connect(btn_DeleteVolume, &QPushButton::clicked, this, [this] { guarded([&] { btn_DeleteVolumeClick(); }); });
    connect(btn_ViewVolumePnL, &QPushButton::clicked, this, [this] { guarded([&] { btn_ViewVolumePnLClick(); }); });
    connect(btn_Close, &QPushButton::clicked, this, [this] { btn_CloseClick(); });
    VolTabs->tabBar()->installEventFilter(this);
    VolTabs->installEventFilter(this);

    // FormCreate
    PackageSel->setRows(Packages::choices(*m_db));
    CheckButtons();
}

TVolumeSetup::~TVolumeSetup()
{
    VolTabs->tabBar()->removeEventFilter(this);
    VolTabs->removeEventFilter(this);
}

void TVolumeSetup::setUpLayout()
{
    setObjectName(QStringLiteral("VolumeSetup"));
    setWindowTitle(QStringLiteral("Setup Volumes"));
    setFixedSize(800, 700);
    Help::setKeyword(this, QStringLiteral("html/VolumesAndPnLs.html"));

    PackageSel = new LookupCombo(this);
    PackageSel->setObjectName(QStringLiteral("PackageSel"));
    btn_AddVolume = makeButton(this, "btn_AddVolume", QStringLiteral("Add Volume"));
    btn_DeleteVolume = makeButton(this, "btn_DeleteVolume", QStringLiteral("Delete Volume"));
    VolTabs = new QTabWidget(this);
    VolTabs->setObjectName(QStringLiteral("VolTabs"));
    VolTabs->setAcceptDrops(true);
    btn_Close = makeButton(this, "btn_Close", QStringLiteral("Close"));
    // Reached by Tab, not taken by a click: a volume cell still open is then stored once, by the
    // closing itself, and not a second time as its editor loses the focus to the button.
    btn_Close->setFocusPolicy(Qt::TabFocus);
    btn_ViewVolumePnL = makeButton(this, "btn_ViewVolumePnL", QStringLiteral("Show P&&L Sim For Volume"));

    auto *top = new QHBoxLayout;
    top->addWidget(makeLabel(this, "lbl_package", QStringLiteral("Volumes for package:"), PackageSel));
    top->addWidget(PackageSel, 1);
    top->addSpacing(12);
    top->addWidget(btn_AddVolume);
    top->addWidget(btn_DeleteVolume);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btn_ViewVolumePnL);
    bottom->addStretch(1);
    bottom->addWidget(btn_Close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(VolTabs, 1);
    layout->addLayout(bottom);

    setTabOrder(PackageSel, btn_AddVolume);
    setTabOrder(btn_AddVolume, btn_DeleteVolume);
    setTabOrder(btn_DeleteVolume, VolTabs);
    setTabOrder(VolTabs, btn_Close);
    setTabOrder(btn_Close, btn_ViewVolumePnL);
}

TFrmVolume *TVolumeSetup::GetTabFrame(int index) const
{
    return qobject_cast<TFrmVolume *>(VolTabs->widget(index));
}

void TVolumeSetup::CheckButtons()
{
    btn_AddVolume->setEnabled(PackageID != -1);
    btn_DeleteVolume->setEnabled(PackageID != -1);
    btn_ViewVolumePnL->setEnabled(VolTabs->count() > 0);
}

void TVolumeSetup::PackageSelCloseUp()
{
    const qint32 chosen = qint32(PackageSel->key());
    // The same package chosen again only shows the stored scenarios anew: when what the tabs
    // hold cannot be stored, they simply stay, and nothing needs letting go.
    const bool stored = chosen == PackageID ? storeAll() == Stored::All : storeOrLetGo(Leaving::Package);
    if (!stored) {
        // The tabs stay, and the list goes back to the package they show.
        if (PackageSel->key() != PackageID)
            PackageSel->setKey(PackageID);
        return;
    }
    SetupTabs(chosen);
}

void TVolumeSetup::finishEdits()
{
    for (int i = 0; i < VolTabs->count(); ++i) {
        try {
            GetTabFrame(i)->finishEditing();
        } catch (...) {
            // One failure ends the attempt in every tab: a cell editor that closes as its tab
            // goes to the back hands its entry over to stay typed, not to be tried again
            // behind the error box or the question that follows.
            for (int k = 0; k < VolTabs->count(); ++k)
                GetTabFrame(k)->setHolding(true);
            VolTabs->setCurrentIndex(i);
            for (int k = 0; k < VolTabs->count(); ++k)
                GetTabFrame(k)->setHolding(false);
            throw;
        }
    }
}

TVolumeSetup::Stored TVolumeSetup::storeAll()
{
    bool stored = false;
    if (!guarded([&] {
            stored = storeOrShowStored([&] { finishEdits(); }, [&] {
                // The tab that was refused shows its scenario as stored (or goes, when it is gone).
                if (TFrmVolume *frame = GetTabFrame(VolTabs->currentIndex()))
                    frame->showStored();
                showStoredScenarios();
            });
        }))
        return Stored::Failed;
    return stored ? Stored::All : Stored::Refused;
}

bool TVolumeSetup::storeOrLetGo(Leaving leaving)
{
    // Refused because another copy changed the scenarios: the words have said what was not
    // stored and the window shows what is, so the user stays to see it.
    if (const Stored stored = storeAll(); stored != Stored::Failed)
        return stored == Stored::All;
    // The tab that failed is in front. A text refused as no number is back to the stored
    // volume: staying then loses nothing, and the error box has said what to do.
    const int failed = VolTabs->currentIndex();
    const QStringList here = failed >= 0 ? GetTabFrame(failed)->unstored() : QStringList();
    if (here.isEmpty())
        return false;
    // The tabs not tried yet go as well on "yes": the question names what they hold too.
    QStringList sentences{sentenceStart(here) + QStringLiteral(" of this scenario could not be stored.")};
    qsizetype count = here.size();
    for (int i = 0; i < VolTabs->count(); ++i) {
        const QStringList parts = i == failed ? QStringList() : GetTabFrame(i)->unstored();
        if (parts.isEmpty())
            continue;
        count += parts.size();
        sentences << QStringLiteral("%1 of the scenario \"%2\" (tab %3) %4 not stored either.")
                         .arg(sentenceStart(parts), GetTabFrame(i)->storedName(), QString::number(i + 1),
                              parts.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    }
    const QString them = count == 1 ? QStringLiteral("it") : QStringLiteral("them");
    const bool closing = leaving == Leaving::Close;
    sentences << (closing ? QStringLiteral("Close without %1?") : QStringLiteral("Change the package without %1?"))
                     .arg(them);
    const QStringList buttons{QStringLiteral("Stay"), closing ? QStringLiteral("Close without storing")
                                                              : QStringLiteral("Change without storing")};
    if (dialogs().question(QStringLiteral("Not Stored"), sentences.join(QLatin1Char(' ')), IDialogs::Icon::Warning,
                           buttons, 0, 0)
        != 1)
        return false;
    // Let go before the frames go: a box that loses the focus then has nothing left to write.
    for (int i = 0; i < VolTabs->count(); ++i)
        GetTabFrame(i)->letGo();
    return true;
}

void TVolumeSetup::done(int result)
{
    // Every way of closing comes here. Nothing typed goes unstored unless the user lets it go:
    // when it cannot be stored, the error box says why and the window stays open with the text,
    // or closes without it if the user says so.
    if (storeOrLetGo(Leaving::Close))
        QDialog::done(result);
}

void TVolumeSetup::SetupTabs(qint32 packageId)
{
    PackageID = packageId;
    CheckButtons();
    while (VolTabs->count() > 0) {
        QWidget *page = VolTabs->widget(0);
        VolTabs->removeTab(0);
        delete page;
    }
    if (PackageID != -1) {
        for (const VS::Scenario &s : VS::scenariosOfPackage(*m_db, PackageID)) {
            TFrmVolume *frame = CreateTab(s.VolumeName);
            frame->Init(s.VolumeID, s.VolumeName, PackageID, VolTabs->indexOf(frame), s.VolumeGenVolume);
        }
    }
    VolTabs->setCurrentIndex(0);
    CheckButtons();
}

TFrmVolume *TVolumeSetup::CreateTab(const QString &caption)
{
    auto *frame = new TFrmVolume(m_db);
    VolTabs->addTab(frame, tabCaption(caption));
    connect(frame, &TFrmVolume::captionChanged, this, [this, frame](const QString &text) {
        if (const int index = VolTabs->indexOf(frame); index >= 0)
            VolTabs->setTabText(index, tabCaption(text));
    });
    // Once the refused write's handler is done: the frame may be the one that goes.
    connect(frame, &TFrmVolume::refused, this, [this] { guarded([&] { showStoredScenarios(); }); },
            Qt::QueuedConnection);
    return frame;
}

void TVolumeSetup::dropTab(TFrmVolume *frame)
{
    // What it holds typed is not written as its boxes lose the focus.
    frame->letGo();
    VolTabs->removeTab(VolTabs->indexOf(frame));
    delete frame;
}

void TVolumeSetup::showStoredScenarios()
{
    if (PackageID == -1)
        return;
    PackageSel->setRows(Packages::choices(*m_db), true);
    const QVector<VS::Scenario> stored = VS::scenariosOfPackage(*m_db, PackageID);
    const auto storedAt = [&](qint32 id) {
        for (int i = 0; i < stored.size(); ++i)
            if (stored.at(i).VolumeID == id)
                return i;
        return -1;
    };
    for (int i = VolTabs->count() - 1; i >= 0; --i)
        if (storedAt(GetTabFrame(i)->GetVolID()) < 0)
            dropTab(GetTabFrame(i));
    for (int pos = 0; pos < stored.size(); ++pos) {
        const VS::Scenario &s = stored.at(pos);
        int at = -1;
        for (int i = 0; i < VolTabs->count() && at < 0; ++i)
            if (GetTabFrame(i)->GetVolID() == s.VolumeID)
                at = i;
        if (at < 0) {
            TFrmVolume *frame = CreateTab(s.VolumeName);
            frame->Init(s.VolumeID, s.VolumeName, PackageID, pos, s.VolumeGenVolume);
            at = VolTabs->indexOf(frame);
        }
        if (at != pos)
            VolTabs->tabBar()->moveTab(at, pos);
    }
    RefreshScenarios();
    CheckButtons();
}

void TVolumeSetup::btn_AddVolumeClick()
{
    if (PackageID == -1)
        return;
    const int index = VolTabs->count();
    const QString caption = QStringLiteral("New Volume") + QString::number(index);
    TFrmVolume *frame = CreateTab(caption);
    bool created = false;
    try {
        // Nothing stored: no tab either, so the tabs stay the stored scenarios.
        created = storeOrShowStored([&] { frame->Init(-1, caption, PackageID, index, 0); }, [&] {
            dropTab(frame);
            showStoredScenarios();
        });
    } catch (...) {
        dropTab(frame);
        CheckButtons();
        throw;
    }
    if (!created)
        return;
    VolTabs->setCurrentIndex(index);
    CheckButtons();
}

void TVolumeSetup::btn_DeleteVolumeClick()
{
    TFrmVolume *frame = GetTabFrame(VolTabs->currentIndex());
    // No tab, nothing to delete: not even the question.
    if (!frame)
        return;
    const QStringList buttons{QStringLiteral("Cancel"), QStringLiteral("No"), QStringLiteral("Yes")};
    const int answer = dialogs().question(
        QStringLiteral("Delete Scenario"),
        QStringLiteral("Do you really want to delete the scenario? You will loose all scenario data with it!"),
        IDialogs::Icon::Warning, buttons, 0, 0);
    if (answer != 2)
        return;
    if (!storeOrShowStored([&] { VS::deleteScenario(*m_db, {frame->GetVolID(), frame->storedName()}); },
                           [&] { showStoredScenarios(); }))
        return;
    dropTab(frame);
    // The others closed the gap in their stored order, which another copy may have changed.
    showStoredScenarios();
}

QVector<qint32> TVolumeSetup::scenarioIds() const
{
    QVector<qint32> ids;
    for (int i = 0; i < VolTabs->count(); ++i)
        ids << GetTabFrame(i)->GetVolID();
    return ids;
}

void TVolumeSetup::RefreshScenarios()
{
    for (int i = 0; i < VolTabs->count(); ++i)
        GetTabFrame(i)->UpdateScenarioNumber(i);
}

void TVolumeSetup::btn_ViewVolumePnLClick()
{
    TFrmVolume *frame = GetTabFrame(VolTabs->currentIndex());
    if (!frame)
        return;
    openPnL(frame->GetVolID(), frame->scenarioName());
}

void TVolumeSetup::btn_CloseClick() { accept(); }

int TVolumeSetup::tabAt(const QPoint &pos) const
{
    QTabBar *bar = VolTabs->tabBar();
    return bar->tabAt(bar->mapFrom(VolTabs, pos));
}

void TVolumeSetup::VolTabsMouseDown(Qt::MouseButton button, const QPoint &pos)
{
    if (button != Qt::LeftButton || tabAt(pos) < 0)
        return;
    DragStart = pos;
    DragPending = true;
    m_dragArmed = false;
}

void TVolumeSetup::VolTabsMouseMove(Qt::MouseButtons buttons, const QPoint &pos)
{
    if (!(buttons & Qt::LeftButton))
        return;
    if (DragPending && (qAbs(pos.x() - DragStart.x()) > 8 || qAbs(pos.y() - DragStart.y()) > 8)) {
        DragPending = false;
        m_dragArmed = true;
        m_dragArmedAt = pos;
        return;
    }
    if (m_dragArmed && (pos - m_dragArmedAt).manhattanLength() >= QApplication::startDragDistance()) {
        m_dragArmed = false;
        startDrag();
    }
}

void TVolumeSetup::VolTabsMouseUp()
{
    DragPending = false;
    m_dragArmed = false;
}

bool TVolumeSetup::VolTabsDragOver(const QObject *source) const { return source == VolTabs; }

void TVolumeSetup::VolTabsDragDrop(const QObject *source, const QPoint &pos)
{
    if (source != VolTabs || VolTabs->count() == 0)
        return;
    int target = tabAt(pos);
    if (target < 0)
        target = VolTabs->count() - 1;
    const int from = VolTabs->currentIndex();
    const bool moves = from >= 0 && from != target;
    // The new order is stored before a tab moves: when it cannot be, the tabs still show the
    // stored order, and nothing typed in them has to be given up to rebuild them.
    if (!storeOrShowStored([&] { VS::moveScenario(*m_db, PackageID, scenarioIds(), from, moves ? target : from); },
                           [&] { showStoredScenarios(); }))
        return;
    if (moves)
        VolTabs->tabBar()->moveTab(from, target);
    RefreshScenarios();
}

bool TVolumeSetup::eventFilter(QObject *watched, QEvent *event)
{
    QTabBar *bar = VolTabs->tabBar();
    if (watched == bar) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto *m = static_cast<QMouseEvent *>(event);
            VolTabsMouseDown(m->button(), bar->mapTo(VolTabs, m->position().toPoint()));
            break;
        }
        case QEvent::MouseMove: {
            const auto *m = static_cast<QMouseEvent *>(event);
            guarded([&] { VolTabsMouseMove(m->buttons(), bar->mapTo(VolTabs, m->position().toPoint())); });
            break;
        }
        case QEvent::MouseButtonRelease:
            VolTabsMouseUp();
            break;
        default:
            break;
        }
    } else if (watched == VolTabs) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *d = static_cast<QDropEvent *>(event);
            if (VolTabsDragOver(d->source()))
                d->acceptProposedAction();
            else
                d->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto *d = static_cast<QDropEvent *>(event);
            if (!VolTabsDragOver(d->source())) {
                d->ignore();
                return true;
            }
            d->acceptProposedAction();
            const QPoint pos = d->position().toPoint();
            guarded([&] { VolTabsDragDrop(d->source(), pos); });
            return true;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
