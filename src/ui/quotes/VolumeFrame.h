#pragma once
// The frame of one volume scenario: its name, its general volume, and the package's quotes it
// holds in their order, each with its own volume. Every change is written at once; a write that
// fails is reported and the frame shows what the database holds, but for what is typed in the
// boxes, or in a volume cell as the frame goes: that stays for another try or to be let go.
// The frame tells its window what happened by signals; it knows nothing of the window.

#include "core/app/Sql.h"
#include "core/quotes/VolumeScenarios.h"

#include <QWidget>

#include <optional>
#include <utility>

class EditingDone;
class NumberEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QTableView;
class QToolButton;
class VolumeListModel;

class TFrmVolume : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmVolume(Sql::Database db, QWidget *parent = nullptr);
    ~TFrmVolume() override;

    // Shows scenario `volumeId`; -1 creates it with `name` and `genVolume` at position
    // `scenarioNumber`, and throws when that fails (nothing was stored then).
    void Init(qint32 volumeId, const QString &name, qint32 packageId, qint32 scenarioNumber, double genVolume);
    qint32 GetVolID() const { return VolumeID; }
    QString scenarioName() const;
    // The tab moved to position n (its order is stored by the window): retitles the tab.
    void UpdateScenarioNumber(qint32 n);

    // The user's actions, as the controls run them.
    void btn_AddClick();
    void btn_AddAllClick();
    void btn_RemoveClick();
    void btn_RemoveAllClick();
    void btn_ToTopClick() { move(VolumeScenarios::Move::ToTop); }
    void btn_UpClick() { move(VolumeScenarios::Move::Up); }
    void btn_DownClick() { move(VolumeScenarios::Move::Down); }
    void btn_ToBottomClick() { move(VolumeScenarios::Move::ToBottom); }
    void ed_GenVolumeEditingDone();
    void ed_VolumeNameEditingDone();
    // Editing of the volume cell of list row `row` (0-based) ended with `text`. A text that is
    // no volume throws, and the cell shows the stored one; a volume that cannot be stored
    // throws and stays in its cell, while the rest of the lists show what the file holds.
    void QuoteVolumesEditingDone(int row, const QString &text);

    // Stores what is still typed and not stored (an open volume cell, the volumes kept in their
    // cells, the name, the general volume), before the frame goes. Throws when that fails
    // (StaleWrite when another copy of the program changed the scenario); what was typed then
    // stays in its box or cell, to be tried again or let go.
    void finishEditing();
    // What is typed and not stored, in the words of a question about losing it: "the name
    // "Peak"", "the general volume 2500", "the volume 42 for the quote "A : d"". Empty when
    // the frame shows what is stored.
    QStringList unstored() const;
    // Gives up what is typed and not stored: the boxes, the tab and the cells show the stored
    // scenario again, and nothing of it is written any more.
    void letGo();
    // While holding, an entry a closing cell editor hands over stays typed in its cell and is
    // not stored: the window is storing or asking about what is typed.
    void setHolding(bool holding);
    // Reads the lists again as stored; what is typed stays with its quote.
    void showStored();
    QString storedName() const { return m_stored.VolumeName; }

    // The number the general volume box stands for.
    double generalVolume() const;

signals:
    // The tab's caption: the name as typed.
    void captionChanged(const QString &caption);
    // A write was refused because another copy of the program changed the file meanwhile (the
    // words have been shown and the lists show what is stored): the package's scenarios may no
    // longer be those the window shows.
    void refused();

private:
    void setUpLayout();
    // Reads both lists, shows them and sets the buttons (the current row stays where it can).
    void reload(int currentRow = -1);
    void FillUpList();
    void CheckButtons();
    // Runs a write of the scenario: a refusal as stale is said in plain words, the lists show
    // what is stored and the window is told; another failure reloads the lists and passes on.
    // True when stored.
    template<class Write>
    bool write(Write &&w);
    // Stores the name and general volume when they differ from what is stored.
    void UpdateScenario();
    // An empty or unconvertible general volume box shows the number it stands for.
    void normalizeGenVolume();
    void retitleTab();
    // Stores an open volume cell and the volumes kept in their cells, before the list changes
    // under them or the frame goes.
    void finishVolumeEdit();
    void storeVolume(int row, const QString &text);
    VolumeScenarios::ScenarioRef scenario() const;
    // The open volume cell's editor, if any.
    NumberEdit *openVolumeEditor() const;
    // Closes the open volume cell's editor, if any, without handing its text over; its row and
    // text.
    std::optional<std::pair<int, QString>> closeVolumeEditor();
    // The general volume box holds a number other than the stored one.
    bool genVolumeChanged() const;
    void move(VolumeScenarios::Move how);
    int currentRow() const;
    void sizeColumns();

    bool eventFilter(QObject *watched, QEvent *event) override;

    Sql::Database m_db;
    qint32 PackageID = -1;
    qint32 ScenarioNumber = 0;
    qint32 VolumeID = -1;
    // The scenario's name and general volume as stored: a box is unsaved while it differs from
    // this, so a save that failed is tried again at the next leaving of a box or closing.
    VolumeScenarios::Scenario m_stored;
    QVector<VolumeScenarios::TQuotesData> NotInScenario;
    // The scenario's quotes with their stored and typed volumes.
    VolumeListModel *m_volumes;

    QLineEdit *ed_VolumeName;
    NumberEdit *ed_GenVolume;
    EditingDone *m_nameDone;
    EditingDone *m_volumeDone;
    QListWidget *QuoteList;
    QTableView *QuoteVolumes;
    QToolButton *btn_AddAll;
    QToolButton *btn_Add;
    QToolButton *btn_Remove;
    QToolButton *btn_RemoveAll;
    QToolButton *btn_ToTop;
    QToolButton *btn_Up;
    QToolButton *btn_Down;
    QToolButton *btn_ToBottom;
};
