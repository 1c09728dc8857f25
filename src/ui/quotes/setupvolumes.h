#pragma once
// The volume scenarios "Setup Volumes": one tab per scenario of the chosen package, each with
// its scenario frame; scenarios are added, deleted, reordered by dragging their tabs, and their
// P&L simulation is opened from here. The tabs always mirror the stored scenarios: positions
// 0, 1, ... in tab order.

#include "core/app/Sql.h"
#include "ui/quotes/VolumeFrame.h"

#include <QDialog>
#include <QPoint>
#include <functional>

class LookupCombo;
class QPushButton;
class QTabWidget;

class TVolumeSetup : public QDialog
{
    Q_OBJECT
public:
    explicit TVolumeSetup(Sql::Database db, QWidget *parent = nullptr);
    ~TVolumeSetup() override;

    void PackageSelCloseUp();
    void btn_AddVolumeClick();
    void btn_DeleteVolumeClick();
    void btn_ViewVolumePnLClick();
    void btn_CloseClick();

    // Reordering by dragging a tab; points in the page control's coordinates. A drag begins
    // after a press on a tab and a move of more than 8 pixels in X or Y, then once the pointer
    // passes the desktop's drag distance.
    void VolTabsMouseDown(Qt::MouseButton button, const QPoint &pos);
    void VolTabsMouseMove(Qt::MouseButtons buttons, const QPoint &pos);
    void VolTabsMouseUp();
    bool VolTabsDragOver(const QObject *source) const;
    // Moves the active tab to the tab under `pos`, or to the last place when `pos` is on no tab.
    void VolTabsDragDrop(const QObject *source, const QPoint &pos);

    TFrmVolume *GetTabFrame(int index) const;
    QTabWidget *tabs() const { return VolTabs; }
    bool dragPending() const { return DragPending; }

    // Runs the drag; tests replace it.
    std::function<void()> startDrag;
    // Opens the P&L simulation of a scenario; tests replace it.
    std::function<void(qint32 volumeId, const QString &name)> openPnL;

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUpLayout();
    void CheckButtons();
    // Shows the scenarios of `packageId` in new tabs; what the old ones hold is stored or let go.
    void SetupTabs(qint32 packageId);
    // Stores what is still typed in every frame, before the frames go or the window closes.
    // Throws at the first frame that cannot store it, with its tab brought to the front.
    void finishEdits();
    enum class Stored { All, Refused, Failed };
    // finishEdits, with its failure said: Refused when another copy of the program changed the
    // scenarios (the words say what was not stored, and the stored scenarios are shown).
    Stored storeAll();
    enum class Leaving { Close, Package };
    // Before the frames go: stores what they hold typed. When that fails, the error box says
    // why, and a question names all that is not stored; the frames let it go when the user
    // chooses to go on without it. True when nothing typed is left unstored.
    bool storeOrLetGo(Leaving leaving);
    // The tabs show the package's scenarios as stored, in their stored order: tabs of
    // scenarios deleted meanwhile go (nothing typed in them can be stored any more), scenarios
    // added meanwhile get a tab, and what is typed in the other tabs stays.
    void showStoredScenarios();
    TFrmVolume *CreateTab(const QString &caption);
    void dropTab(TFrmVolume *frame);
    // The scenarios of the tabs, in tab order.
    QVector<qint32> scenarioIds() const;
    // Every frame takes its tab's position as its scenario's number.
    void RefreshScenarios();
    int tabAt(const QPoint &pos) const;

    Sql::Database m_db;
    qint32 PackageID = -1;
    bool DragPending = false;
    QPoint DragStart;
    // Handed to the desktop's drag: starts once the pointer is far enough from here.
    bool m_dragArmed = false;
    QPoint m_dragArmedAt;

    LookupCombo *PackageSel;
    QPushButton *btn_AddVolume;
    QPushButton *btn_DeleteVolume;
    QTabWidget *VolTabs;
    QPushButton *btn_Close;
    QPushButton *btn_ViewVolumePnL;
};
