/*
 * Checks how SheetView shows a Sheet through its SheetModel. The sheet's fixed row 0 becomes the
 * horizontal header, merged ranges become spans and a zero width hides a column. Column widths are
 * kept in step in both directions. The model is wrapped in a QAbstractItemModelTester before the
 * sheet is attached, so the model's signals are checked from the start. Editing rules and hover
 * hints come from callbacks installed on the view, and those callbacks take sheet coordinates.
 */
#include "ui/common/SheetView.h"
#include "support/QtPrinters.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

TEST(SheetViewTest, ShowsTitleRowAsHeaderSpansWidthsAndEditsOnlyAllowedCells)
{
    Sheet sheet;
    sheet.setFixedRows(1);
    sheet.setText(0, 0, QStringLiteral(" Data title "));
    sheet.addRowFill(0, 600, Sheet::Silver);
    // The span checks below show this range covering 4 rows and 5 columns, starting at model row 0
    // because sheet row 0 is the header.
    sheet.merge({1, 0, 4, 4});
    sheet.setText(1, 0, QStringLiteral("Title"));
    sheet.setText(5, 0, QStringLiteral("Hours"));
    sheet.setText(5, 1, QStringLiteral("3"));
    // A width of zero hides column 4 in the view until a nonzero width is set.
    sheet.setColumnWidth(4, 0);

    SheetView view;
    QAbstractItemModelTester tester(view.sheetModel(), QAbstractItemModelTester::FailureReportingMode::Warning);
    view.setSheet(&sheet);
    view.resize(600, 400);
    view.show();
    SheetModel *m = view.sheetModel();
    EXPECT_EQ(m->rowCount(), 5); // rows 1..5 of the sheet
    EXPECT_EQ(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral(" Data title "));
    EXPECT_EQ(m->headerData(3, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(view.rowSpan(0, 0), 4);
    EXPECT_EQ(view.columnSpan(0, 0), 5);
    EXPECT_TRUE(view.isColumnHidden(4));
    sheet.setColumnWidth(4, 90);
    EXPECT_FALSE(view.isColumnHidden(4));
    EXPECT_EQ(view.columnWidth(4), 90);
    view.setColumnWidth(2, 77); // the user resizes: the sheet follows, for the export
    EXPECT_EQ(sheet.columnWidth(2), 77);

    // Growth after the view is attached shows up.
    sheet.setText(9, 6, QStringLiteral("late"));
    // Writing at sheet row 9, column 6 grows the model to 9 rows (sheet rows 1..9) and 7 columns
    // (0..6), with no new setSheet call.
    EXPECT_EQ(m->rowCount(), 9);
    EXPECT_EQ(m->columnCount(), 7);

    QString previousSeen;
    // indexOf takes sheet coordinates, so indexOf(5, 1) is the cell holding "3", shown in model
    // row 4.
    view.setCanEdit([](int r, int c) { return r == 5 && c == 1; });
    view.setValidateEntry([&](int, int, const QString &t) {
        // Records the stored text while validation runs; the final check proves the validator sees
        // the old value, so it runs before the new text is written.
        previousSeen = sheet.text(5, 1);
        return t != QLatin1String("bad");
    });
    EXPECT_FALSE(m->flags(view.indexOf(5, 0)) & Qt::ItemIsEditable);
    ASSERT_TRUE(m->flags(view.indexOf(5, 1)) & Qt::ItemIsEditable);
    // canEdit refuses column 0, so setData fails and the sheet keeps its text.
    EXPECT_FALSE(m->setData(view.indexOf(5, 0), QStringLiteral("9"), Qt::EditRole));
    EXPECT_FALSE(m->setData(view.indexOf(5, 1), QStringLiteral("bad"), Qt::EditRole));
    EXPECT_EQ(sheet.text(5, 1), QStringLiteral("3"));
    EXPECT_TRUE(m->setData(view.indexOf(5, 1), QStringLiteral("4"), Qt::EditRole));
    EXPECT_EQ(sheet.text(5, 1), QStringLiteral("4"));
    EXPECT_EQ(previousSeen, QStringLiteral("3"));

    // Hints: a cell with a hint sets it, others keep the last one.
    view.setHintFor([](int r, int) -> std::optional<QString> {
        if (r == 5)
            return QStringLiteral("[a]*2");
        return std::nullopt;
    });
    // Hovering over the centre of sheet row 5 takes the hint that hintFor gives for that row.
    view.updateHintAt(view.visualRect(view.indexOf(5, 0)).center());
    EXPECT_EQ(view.hint(), QStringLiteral("[a]*2"));
    view.updateHintAt(view.visualRect(view.indexOf(1, 0)).center());
    EXPECT_EQ(view.hint(), QStringLiteral("[a]*2"));
}
