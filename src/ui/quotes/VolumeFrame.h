#pragma once
// The frame of one volume scenario: its name, its general volume, and the package's quotes it
// holds in their order, each with its own volume. Every change is written at once; a write that
// fails is reported and the frame shows what the database holds, but for what is typed in the
// boxes, or in a volume cell as the frame goes: that stays for another try or to be let go.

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
class QTableWidget;
class QToolButton;

// What a frame asks of the window that holds it: retitle the frame's tab. The window outlives
// its frames; a frame holds it without owning it.
class TFrmDelegate
{
public:
    virtual void UpdateTabCaption(const QString &caption, qint32 index) = 0;

protected:
    ~TFrmDelegate() = default;
};

class TFrmVolume : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmVolume(Sql::Database db, QWidget *parent = nullptr);
    ~TFrmVolume() override;

    // Shows scenario `volumeId`; -1 creates it with `name` and `genVolume` at position
    // `scenarioNumber`, and throws when that fails (nothing was stored then).
    void Init(TFrmDelegate *delegate, qint32 volumeId, const QString &name, qint32 packageId,
              qint32 scenarioNumber, double genVolume);
    qint32 GetVolID() const { return VolumeID; }
    QString scenarioName() const;
    // The tab moved to position n (its order is stored by the window): retitles tab n.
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
    // What a cell's editor hands over as it closes: stored from the event loop once the editor
    // is gone, or by whatever needs it stored before that (finishVolumeEdit).
    void volumeEntered(int row, const QString &text);

    // Stores what is still typed and not stored (an open volume cell, the name, the general
    // volume), before the frame goes. Throws when that fails; what was typed then stays in its
    // box or cell, to be tried again or let go.
    void finishEditing();
    // What is typed and not stored, in the words of a question about losing it: "the name
    // "Peak"", "the general volume 2500", "the volume 42 for the quote "A : d"". Empty when
    // the frame shows what is stored.
    QStringList unstored() const;
    // Gives up what is typed and not stored: the boxes, the tab and the cells show the stored
    // scenario again, and nothing of it is written any more.
    void letGo();
    // A store has failed and the user stays: what was handed over by a closing cell editor is
    // not tried from the event loop any more. It stays in its cell, as the rest of what is
    // typed, for the user's next action.
    void stopTrying();
    QString storedName() const { return m_storedName; }

    // The number the general volume box stands for.
    double generalVolume() const;

private:
    void setUpLayout();
    // Reads both lists, shows them and sets the buttons (the current row stays where it can).
    void reload(int currentRow = -1);
    void FillUpList();
    void FillUpVolumeList();
    void CheckButtons();
    // Stores the name and general volume when they differ from what is stored.
    void UpdateScenario();
    // An empty or unconvertible general volume box shows the number it stands for.
    void normalizeGenVolume();
    void retitleTab();
    // Stores a volume cell that is still open, or whose entry is not stored yet, before the
    // list changes under it or the frame goes.
    void finishVolumeEdit();
    void storeEnteredVolume();
    int rowOfQuote(qint32 quoteId) const;
    // The number a volume cell's text stands for, when it is one the scenario does not hold.
    std::optional<double> unstoredVolume(int row, const QString &text) const;
    // The open volume cell's editor, if any.
    NumberEdit *openVolumeEditor() const;
    // Closes the open volume cell's editor, if any; its row and text.
    std::optional<std::pair<int, QString>> closeVolumeEditor();
    // The general volume box holds a number other than the stored one.
    bool genVolumeChanged() const;
    void move(VolumeScenarios::Move how);
    int currentRow() const;
    void sizeColumns();

    bool eventFilter(QObject *watched, QEvent *event) override;

    Sql::Database m_db;
    // The quote whose cell's editor handed over an entry that is not stored or tried yet.
    std::optional<qint32> m_enteredQuote;
    TFrmDelegate *Delegate = nullptr;
    qint32 PackageID = -1;
    qint32 ScenarioNumber = 0;
    qint32 VolumeID = -1;
    // What the database holds for the two boxes: a box is unsaved while it differs from this,
    // so a save that failed is tried again at the next leaving of a box or closing.
    QString m_storedName;
    double m_storedGenVolume = 0;
    QVector<VolumeScenarios::TQuotesData> NotInScenario;
    QVector<VolumeScenarios::TQuotesData> InScenarioQuotes;

    QLineEdit *ed_VolumeName;
    NumberEdit *ed_GenVolume;
    EditingDone *m_nameDone;
    EditingDone *m_volumeDone;
    QListWidget *QuoteList;
    QTableWidget *QuoteVolumes;
    QToolButton *btn_AddAll;
    QToolButton *btn_Add;
    QToolButton *btn_Remove;
    QToolButton *btn_RemoveAll;
    QToolButton *btn_ToTop;
    QToolButton *btn_Up;
    QToolButton *btn_Down;
    QToolButton *btn_ToBottom;
};
