#pragma once
// The quotes of one volume scenario with their volumes, as the scenario frame lists them: one
// row per quote, holding its key, its stored volume and the text typed for it that is not
// stored yet. A volume entered in a cell is stored at once, on the quote it was typed for
// (never by the row it happens to show on), and what happened is said by a signal.

#include "core/app/Sql.h"
#include "core/quotes/VolumeScenarios.h"

#include <QAbstractTableModel>
#include <QVector>

#include <optional>

class VolumeListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { QuoteName, Volume, ColumnCount };

    explicit VolumeListModel(Sql::Database db, QObject *parent = nullptr);

    // The scenario whose volumes are stored, as the frame shows it.
    void setScenario(const VolumeScenarios::ScenarioRef &scenario) { m_scenario = scenario; }

    // The quotes as stored. A text typed and not stored stays with its quote, wherever the quote
    // now is, as long as it still differs from the stored volume; it goes with a quote that left.
    void load(const QVector<VolumeScenarios::TQuotesData> &quotes);
    const QVector<VolumeScenarios::TQuotesData> &quotes() const { return m_quotes; }

    // Stores `text` as the volume of the quote on `row`. A text that stands for the stored
    // volume is no change and writes nothing; one that is no volume of 0 or more throws, and
    // the row shows the stored volume. A volume that cannot be stored throws and stays typed.
    void store(int row, const QString &text);
    // Stores every volume typed and not stored; throws at the first that cannot be.
    void storeTyped();
    // The number `text` stands for on `row`, when it is a volume the scenario does not hold.
    std::optional<double> unstoredVolume(int row, const QString &text) const;
    // The text the row shows: what is typed, else the stored volume.
    QString shownText(int row) const;
    // Gives up every volume typed and not stored.
    void letGo();
    // While holding, an entry only stays typed: it is not stored (the window is busy storing or
    // asking about what is typed, and has said what failed).
    void setHolding(bool holding) { m_holding = holding; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // An entry from a cell's editor: stored at once (see store). A failure is shown in the error
    // box, and showStored asks for the lists as the file holds them.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // A volume could not be stored: the lists should show what is stored. `refused`: because
    // another copy of the program changed the scenario meanwhile (the words have been shown).
    void showStored(bool refused);

private:
    // What `text` asks for on `row`: nothing (no change) or a volume; throws for no volume.
    std::optional<double> accept(int row, const QString &text);
    void write(int row, const QString &text, double volume);
    void setTyped(int row, std::optional<QString> text);

    Sql::Database m_db;
    VolumeScenarios::ScenarioRef m_scenario{-1};
    QVector<VolumeScenarios::TQuotesData> m_quotes;
    // Beside each quote: the text typed for it and not stored, if any.
    QVector<std::optional<QString>> m_typed;
    bool m_holding = false;
};
