/*
 * Keeps the rows of one scenario's quotes and stores the volumes typed in their cells. load
 * rebuilds the rows from the stored quotes and carries each unstored text over by QuoteSetupID.
 * setData, store and storeTyped all run accept, which yields no change, a volume, or a thrown
 * Failure, and then write, which keeps the text typed until setQuoteVolume returns. m_typed holds
 * exactly one entry per row of m_quotes, so every loop indexes both the same way.
 */
#include "ui/quotes/VolumeListModel.h"

#include "core/app/Failure.h"
#include "core/common/Numbers.h"
#include "ui/common/ErrorGuard.h"

#include <QHash>

namespace VS = VolumeScenarios;

VolumeListModel::VolumeListModel(Sql::Database db, QObject *parent)
    : QAbstractTableModel(parent)
    , m_db(std::move(db))
{
}

void VolumeListModel::load(const QVector<VS::TQuotesData> &quotes)
{
    // Texts are collected by QuoteSetupID, not by row, so a quote that moved keeps its text, and a
    // quote that left has nothing to match and loses it.
    QHash<qint32, QString> kept;
    for (int row = 0; row < m_quotes.size(); ++row)
        if (m_typed.at(row))
            kept.insert(m_quotes.at(row).QuoteSetupID, *m_typed.at(row));
    beginResetModel();
    m_quotes = quotes;
    m_typed = QVector<std::optional<QString>>(m_quotes.size());
    for (int row = 0; row < m_quotes.size(); ++row) {
        const auto it = kept.constFind(m_quotes.at(row).QuoteSetupID);
        // A kept text comes back only while it still stands for a volume other than the newly
        // stored one. For example, "42" typed on a quote now stored as 42 is dropped.
        if (it != kept.cend() && unstoredVolume(row, *it))
            m_typed[row] = *it;
    }
    endResetModel();
}

std::optional<double> VolumeListModel::unstoredVolume(int row, const QString &text) const
{
    // Rows out of range and texts standing for the stored volume give nothing; so do texts that do
    // not parse and negative numbers.
    if (row < 0 || row >= m_quotes.size() || Numbers::standsFor(text, m_quotes.at(row).Volume))
        return std::nullopt;
    const std::optional<double> v = Numbers::parse(text);
    if (!v || *v < 0)
        return std::nullopt;
    return v;
}

QString VolumeListModel::shownText(int row) const
{
    return m_typed.at(row).value_or(Numbers::general(m_quotes.at(row).Volume));
}

void VolumeListModel::setTyped(int row, std::optional<QString> text)
{
    m_typed[row] = std::move(text);
    // Only the volume cell of that row is reported changed, so views repaint just that cell.
    const QModelIndex cell = index(row, Volume);
    emit dataChanged(cell, cell);
}

std::optional<double> VolumeListModel::accept(int row, const QString &text)
{
    // A cell that still shows the stored volume's own text is no change: nothing is written,
    // so neither a rounded number nor an error for a volume never typed.
    if (Numbers::standsFor(text, m_quotes.at(row).Volume)) {
        // The cell had shown the stored volume, so any typed text is cleared and nothing is
        // written.
        setTyped(row, std::nullopt);
        return std::nullopt;
    }
    const std::optional<double> v = Numbers::parse(text);
    if (!v || *v < 0) {
        // Clearing comes before the throw, so the cell shows the stored volume again once the
        // error is shown.
        setTyped(row, std::nullopt);
        // An empty or blank entry gets its own message instead of quoting an empty text.
        if (text.trimmed().isEmpty())
            throw Failure(QStringLiteral("The volume cell is empty: type a number of 0 or more."));
        throw Failure(QStringLiteral("The volume \"%1\" is not a number of 0 or more.").arg(text));
    }
    return v;
}

void VolumeListModel::write(int row, const QString &text, double volume)
{
    // Typed until stored: a write that fails leaves it in its cell, to be tried again or let go.
    setTyped(row, text);
    // The text was set as typed just above, so if this throws it stays in its cell and the stored
    // volume in m_quotes is unchanged.
    VS::setQuoteVolume(*m_db, m_scenario, m_quotes.at(row).QuoteSetupID, volume);
    // The stored volume changes only after the write returned; only then is the typed text
    // cleared.
    m_quotes[row].Volume = volume;
    setTyped(row, std::nullopt);
}

void VolumeListModel::store(int row, const QString &text)
{
    // A row outside the list is ignored without any error.
    if (row < 0 || row >= m_quotes.size())
        return;
    if (const std::optional<double> v = accept(row, text))
        write(row, text, *v);
}

void VolumeListModel::storeTyped()
{
    // Rows are stored in order; the first throw stops the loop and leaves later rows still typed.
    for (int row = 0; row < m_quotes.size(); ++row)
        if (const std::optional<QString> text = m_typed.at(row))
            store(row, *text);
}

void VolumeListModel::letGo()
{
    for (int row = 0; row < m_quotes.size(); ++row)
        if (m_typed.at(row))
            setTyped(row, std::nullopt);
}

int VolumeListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_quotes.size());
}

int VolumeListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant VolumeListModel::data(const QModelIndex &index, int role) const
{
    // Display and edit roles give the same text, so an editor opens on the typed text when there
    // is one.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    if (index.column() == QuoteName)
        return m_quotes.at(index.row()).QuoteName;
    return shownText(index.row());
}

QVariant VolumeListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == QuoteName ? QStringLiteral("Quote Name") : QStringLiteral("Volume");
}

Qt::ItemFlags VolumeListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only the volume column is editable; quote names are read-only.
    if (index.isValid() && index.column() == Volume)
        f |= Qt::ItemIsEditable;
    return f;
}

bool VolumeListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid) || index.column() != Volume)
        return false;
    const int row = index.row();
    const QString text = value.toString();
    // While holding, nothing is written: the text is only kept when it names a volume the scenario
    // does not hold.
    if (m_holding) {
        // A text that is no volume would only be refused: the cell shows the stored one.
        setTyped(row, unstoredVolume(row, text) ? std::optional<QString>(text) : std::nullopt);
        return true;
    }
    guarded([&] {
        const std::optional<double> v = accept(row, text);
        if (!v)
            return;
        try {
            // The second callable emits showStored(true), the case where the write was refused; a
            // false result ends the body without any further step.
            if (!storeOrShowStored([&] { write(row, text, *v); }, [&] { emit showStored(true); }))
                return;
        } catch (...) {
            // Any other failure also asks for the stored lists, then rethrows so guarded can show
            // it.
            emit showStored(false);
            throw;
        }
    });
    // True is returned even when storing failed, since the cell's state has already been set by
    // setTyped.
    return true;
}
