/*
 * Shows the P&L simulation of one volume scenario as a read-only sheet. Init records the scenario
 * and reads its quotes and volumes into the view. The sheet is opened only on the first activation
 * of the window, deferred by a zero timer, so the window is on screen before the loading starts.
 * The buttons hide or show the info columns and export the sheet, each handler running inside
 * guarded.
 */
#include "ui/quotes/viewpnl.h"

#include "core/quotes/VolumeScenarios.h"
#include "ui/common/Dialogs.h"
#include "ui/common/ErrorGuard.h"
#include "ui/common/Help.h"
#include "ui/common/LoadingHold.h"
#include "ui/common/SheetView.h"
#include "ui/common/Widgets.h"
#include "ui/quotes/QuoteSheetExport.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TViewPnLForm::TViewPnLForm(Sql::Database db, QWidget *parent)
    : QDialog(parent), m_db(std::move(db)), m_view(*m_db, QuoteSheet::Kind::Scenario)
{
    setObjectName(QStringLiteral("ViewPnLForm"));
    setWindowTitle(QStringLiteral("Volume Scenarios"));
    Help::setKeyword(this, QStringLiteral("html/VolumesAndPnLs.html"));
    resize(1171, 726);
    setMinimumSize(600, 500);
    // Fits the design size to 90% of the primary screen without going below the minimum. For
    // example, a 1280x720 available area gives max(600, min(1171, 1152)) = 1152 by max(500,
    // min(726, 648)) = 648, and the window is then centred.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        resize(std::max(600, std::min(width(), avail.width() * 9 / 10)),
               std::max(500, std::min(height(), avail.height() * 9 / 10)));
        move(avail.center() - rect().center());
    }

    QuoteGrid = new SheetView(this);
    QuoteGrid->setObjectName(QStringLiteral("QuoteGrid"));
    QuoteGrid->setSheet(&m_view.sheet());
    // Every cell refuses editing, whatever its row and column.
    QuoteGrid->setCanEdit([](int, int) { return false; });
    btn_hide = makeButton(this, "btn_hide", QStringLiteral("Hide Info Columns"));
    btn_showhidden = makeButton(this, "btn_showhidden", QStringLiteral("Show Info Columns"));
    btn_Export = makeButton(this, "btn_Export", QStringLiteral("Export to Excel"));
    btn_cancel = makeButton(this, "btn_cancel", QStringLiteral("Close"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btn_hide);
    buttons->addWidget(btn_showhidden);
    buttons->addStretch(1);
    buttons->addWidget(btn_Export);
    buttons->addWidget(btn_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(QuoteGrid, 1);
    layout->addLayout(buttons);

    auto wire = [this](QPushButton *b, void (TViewPnLForm::*h)()) {
        // The member pointer is captured by value, so each button keeps its own handler after wire
        // returns.
        connect(b, &QPushButton::clicked, this, [this, h] { guarded([&] { (this->*h)(); }); });
    };
    wire(btn_hide, &TViewPnLForm::btn_hideClick);
    wire(btn_showhidden, &TViewPnLForm::btn_showhiddenClick);
    wire(btn_Export, &TViewPnLForm::btn_ExportClick);
    connect(btn_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TViewPnLForm::~TViewPnLForm() = default;

void TViewPnLForm::Init(qint32 volumeId, const QString &scenarioName)
{
    VolumeID = volumeId;
    ScenarioName = scenarioName;
    // Must run before the window is activated, because FormActivate opens the QuoteIDs filled
    // here.
    GetQuoteNumbers();
}

void TViewPnLForm::GetQuoteNumbers()
{
    QuoteIDs.clear();
    QuoteVolumes.clear();
    // The two lists stay parallel: index i holds a quote and its volume, in the order
    // quotesOfScenario returns them.
    for (const VolumeScenarios::ScenarioQuote &q :
         VolumeScenarios::quotesOfScenario(*m_db, VolumeID)) {
        QuoteIDs.append(q.QuoteID);
        QuoteVolumes.append(q.Volume);
    }
    m_view.setScenario(ScenarioName, QuoteVolumes);
}

bool TViewPnLForm::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate && !DataLoaded)
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    return QDialog::event(e);
}

void TViewPnLForm::FormActivate()
{
    if (DataLoaded)
        return;
    // Set first: neither a missing quote nor a failed read may come back at every activation.
    DataLoaded = true;
    guarded([&] {
        bool opened = false;
        {
            // The hold is scoped to the open call, so it has ended before the warning box appears.
            LoadingHold hold(this);
            opened = m_view.open(QuoteIDs);
        }
        // A quote that is gone leaves the blocks before it and nothing calculated.
        if (!opened) {
            dialogs().message(QStringLiteral("Quote missing"),
                              QStringLiteral("Quote data is missing. Recreate the quote!"),
                              IDialogs::Icon::Warning);
        }
    });
}

void TViewPnLForm::btn_hideClick() { m_view.setInfoColumnsHidden(true); }

void TViewPnLForm::btn_showhiddenClick() { m_view.setInfoColumnsHidden(false); }

// Exports without asking before overwriting an existing file.
void TViewPnLForm::btn_ExportClick() { exportQuoteSheet(this, m_view, /*confirmOverwrite*/ false); }
