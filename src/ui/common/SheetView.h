#pragma once
// Shows a Sheet in a table view: the sheet's fixed title row becomes the (non-scrolling) column
// header, merged ranges become spans, and the window decides through three hooks which cells
// get an editor, what a finished entry does and what hint a cell shows.

#include "core/sheet/Sheet.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <optional>

class SheetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit SheetModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}
    void setSheet(Sheet *sheet);
    Sheet *sheet() const { return m_sheet; }

    // Sheet row of a model row and back: the fixed rows live in the header.
    int sheetRow(int modelRow) const;
    int fixedRows() const { return m_sheet ? m_sheet->fixedRows() : 0; }

    std::function<bool(int row, int col)> canEdit;
    std::function<bool(int row, int col, const QString &text)> validateEntry;
    std::function<std::optional<QString>(int row, int col)> editText;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    QVariant cellData(int sheetRow, int col, int role) const;

private:
    void syncSize();
    void onCellChanged(int row, int col);

    QPointer<Sheet> m_sheet;
    int m_rows = 0;
    int m_cols = 0;
};

class SheetHeader : public QHeaderView
{
public:
    explicit SheetHeader(SheetModel *model, QWidget *parent = nullptr);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sizeHint() const override;

private:
    SheetModel *m_model;
};

class SheetView : public QTableView
{
    Q_OBJECT
public:
    explicit SheetView(QWidget *parent = nullptr);

    void setSheet(Sheet *sheet);
    Sheet *sheet() const { return m_model->sheet(); }
    SheetModel *sheetModel() const { return m_model; }

    // Which cells get an editor; none when unset.
    void setCanEdit(std::function<bool(int row, int col)> f) { m_model->canEdit = std::move(f); }
    // A finished entry: true keeps the typed text in the cell, false restores the previous one.
    void setValidateEntry(std::function<bool(int row, int col, const QString &text)> f)
    {
        m_model->validateEntry = std::move(f);
    }
    // The text an editor opens with, where it is not the cell's own (a value shown rounded
    // opens on the value itself); nothing for the cell's text.
    void setEditText(std::function<std::optional<QString>(int row, int col)> f)
    {
        m_model->editText = std::move(f);
    }
    // The hint of a cell, or nothing to keep the previous hint.
    void setHintFor(std::function<std::optional<QString>(int row, int col)> f)
    {
        m_hintFor = std::move(f);
    }
    void setNumericEditor(bool on) { m_numericEditor = on; }
    bool numericEditor() const { return m_numericEditor; }

    QString hint() const { return m_hint; }
    // The sheet cell at a viewport position, or (-1, -1).
    QPoint cellAt(const QPoint &viewportPos) const;
    // Updates the hint for the cell under a viewport position (what a mouse move does).
    void updateHintAt(const QPoint &viewportPos);
    // The model index of a sheet cell (invalid for the fixed rows).
    QModelIndex indexOf(int sheetRow, int col) const;
    // Ends an open cell editor as leaving the cell does: its text goes through the entry
    // validation. For a window that closes while the user is still typing.
    void commitOpenEditor();

protected:
    void mouseMoveEvent(QMouseEvent *e) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void applyStructure();

    SheetModel *m_model;
    std::function<std::optional<QString>(int, int)> m_hintFor;
    QString m_hint;
    bool m_numericEditor = true;
    bool m_applying = false;
};
