#pragma once
// Drives a list window through its named controls the way a user does: typing, clicking
// buttons, clicking and double clicking grid rows, Ctrl-clicking for a multiple selection.

#include "core/common/QueryModel.h"
#include "support/QtPrinters.h"
#include "support/ScriptedDialogs.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

class ListWindowDriver
{
public:
    ListWindowDriver(QWidget *window, const QString &gridName)
        : w(window)
    {
        w->show();
        grid = w->findChild<QTableView *>(gridName);
        EXPECT_NE(grid, nullptr) << gridName.toStdString();
    }

    template<class T = QWidget>
    T *child(const QString &name) const
    {
        T *c = w->findChild<T *>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    QLineEdit *edit(const QString &name) const { return child<QLineEdit>(name); }
    QString text(const QString &name) const { return edit(name)->text(); }
    void type(const QString &name, const QString &text) const { edit(name)->setText(text); }
    void click(const QString &name) const
    {
        if (auto *b = w->findChild<QAbstractButton *>(name))
            b->click();
        else
            ADD_FAILURE() << "no button " << name.toStdString();
    }
    bool enabled(const QString &name) const { return child<QWidget>(name)->isEnabled(); }

    QueryModel *model() const { return qobject_cast<QueryModel *>(grid->model()); }
    int rows() const { return grid->model()->rowCount(); }
    QString cell(int row, int column) const
    {
        return grid->model()->index(row, column).data().toString();
    }
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 0; r < rows(); ++r)
            out << cell(r, c);
        return out;
    }
    // The row whose column 0 shows `text`; fails the test when none does.
    int rowOf(const QString &text, int c = 0) const
    {
        const int r = int(column(c).indexOf(text));
        EXPECT_GE(r, 0) << "no row " << text.toStdString();
        return r;
    }
    QPoint centre(int row) const
    {
        const QModelIndex idx = grid->model()->index(row, 0);
        grid->scrollTo(idx);
        return grid->visualRect(idx).center();
    }
    void clickRow(int row, Qt::KeyboardModifiers mods = {}) const
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, centre(row));
    }
    void doubleClickRow(int row) const
    {
        clickRow(row);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre(row));
    }
    // Ctrl-click each row in turn, so exactly these rows are selected.
    void selectRows(const QStringList &names) const
    {
        grid->clearSelection();
        for (const QString &n : names)
            clickRow(rowOf(n), Qt::ControlModifier);
    }
    int selectedCount() const { return int(grid->selectionModel()->selectedRows().size()); }
    // The rows drawn in the selection colour at their left edge, as the grid shows them now:
    // the current row's frame, or the fill of a selected row.
    QVector<int> markedRows() const
    {
        const QImage shown = grid->viewport()->grab().toImage();
        const QColor mark = grid->palette().color(QPalette::Highlight);
        QVector<int> out;
        for (int r = 0; r < rows(); ++r) {
            const int y = grid->rowViewportPosition(r) + grid->rowHeight(r) / 2;
            if (y >= 0 && y < shown.height() && shown.pixelColor(1, y) == mark)
                out << r;
        }
        return out;
    }
    int currentRow() const { return grid->currentIndex().row(); }
    void clickTitle(int column) const
    {
        QHeaderView *h = grid->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2,
                                 h->height() / 2));
    }

    QWidget *w;
    QTableView *grid = nullptr;
};

// "caption: text" of every question asked so far.
inline QStringList questionTexts(const ScriptedDialogs &d)
{
    QStringList out;
    for (const auto &a : d.asked)
        if (a.kind == ScriptedDialogs::Asked::Question)
            out << a.caption + QStringLiteral(": ") + a.text;
    return out;
}
