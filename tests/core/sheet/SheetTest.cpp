/*
 * Checks Sheet, a grid of cell texts, per-cell formats, merges, row fills and column widths that
 * grows to fit every cell written. The tests call its setters and read the results back through
 * rowCount, format, mergeAt, effectiveBackground and columnWidth. Width fitting uses a measurer
 * set on each sheet, so every expected width is an exact number. Change notification is watched
 * with QSignalSpy, including how nested Batch scopes turn many writes into one structureChanged
 * when the outermost scope ends.
 */
#include "core/sheet/Sheet.h"
#include "support/QtPrinters.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(SheetTest, GrowsToEveryCellWrittenAndKeepsFormatsPerCell)
{
    Sheet s;
    EXPECT_EQ(s.rowCount(), 0);
    // Writing row 4, column 2 sizes the grid to that cell: 5 rows and 3 columns.
    s.setText(4, 2, QStringLiteral("x"));
    EXPECT_EQ(s.rowCount(), 5);
    EXPECT_EQ(s.columnCount(), 3);
    // A write that only sets a format grows the grid just as a text write does.
    s.setBold(9, 0);
    EXPECT_EQ(s.rowCount(), 10);
    s.setRowCount(3); // lowering drops the rows below
    EXPECT_EQ(s.rowCount(), 3);
    // Reading a cell outside the grid gives an empty text rather than failing.
    EXPECT_EQ(s.text(4, 2), QString());

    s.setPointSize(1, 1, 13);
    s.setHAlign(1, 1, SheetFmt::HAlign::Right);
    s.setItalic(1, 1);
    // Three setters on one cell combine in its format, while bold keeps its default and the
    // neighbouring cell keeps the default CellFormat.
    const CellFormat f = s.format(1, 1);
    EXPECT_EQ(f.pointSize, 13);
    EXPECT_TRUE(f.italic);
    EXPECT_FALSE(f.bold);
    EXPECT_EQ(f.hAlign, SheetFmt::HAlign::Right);
    EXPECT_EQ(s.format(1, 0), CellFormat());
}

TEST(SheetTest, MergesReplaceOverlapsAndRowFillDoesNotWiden)
{
    Sheet s;
    // A range reads as top row, left column, bottom row, right column, so {1,0,4,4} reaches row 4
    // and column 4 and the grid becomes 5 by 5; any covered cell, such as (3,2), reports the whole
    // range.
    s.merge({1, 0, 4, 4});
    EXPECT_EQ(s.rowCount(), 5);
    EXPECT_EQ(s.columnCount(), 5);
    ASSERT_TRUE(s.mergeAt(3, 2).has_value());
    EXPECT_EQ(*s.mergeAt(3, 2), (CellRange{1, 0, 4, 4}));
    s.merge({2, 3, 6, 6}); // overlaps: replaces the first
    EXPECT_EQ(s.merges().size(), 1);
    // The first range no longer covers its own top-left cell (1,0).
    EXPECT_FALSE(s.mergeAt(1, 0).has_value());

    // The fill runs to column 600, but columnCount stays at 7, set by the second merge's right
    // edge at column 6; effectiveBackground still reports the fill at (0,6), and only in row 0.
    s.addRowFill(0, 600, Sheet::Silver);
    EXPECT_EQ(s.columnCount(), 7);
    EXPECT_EQ(s.effectiveBackground(0, 6), std::optional<quint32>(Sheet::Silver));
    EXPECT_FALSE(s.effectiveBackground(1, 6).has_value());
    // A cell's own background wins over the row fill.
    s.setBackground(0, 2, 0xFF0000);
    EXPECT_EQ(s.effectiveBackground(0, 2), std::optional<quint32>(0xFF0000));
}

TEST(SheetTest, ColumnWidthsHideAndAutoSizeIgnoringWideMerges)
{
    Sheet s;
    // This measurer makes widths exact: 5 per character, or 10 when bold.
    s.setMeasurer([](const QString &t, const CellFormat &f) {
        return int(t.size()) * (f.bold ? 10 : 5);
    });
    EXPECT_EQ(s.columnWidth(3), Sheet::DefaultColumnWidth);
    s.setText(1, 0, QStringLiteral("a very long title over the merged range"));
    s.merge({1, 0, 2, 4});
    s.setText(3, 0, QStringLiteral("abcd"));
    s.setText(4, 0, QStringLiteral("ab\r\nabcdef")); // the widest line counts
    s.setBold(4, 0);
    // Trace: the merged title spans five columns and is skipped; "abcd" gives 4*5=20; the bold
    // cell's longest line, "abcdef", gives 6*10=60; adding 8 of padding makes 68.
    s.autoSizeColumn(0);
    EXPECT_EQ(s.columnWidth(0), 60 + 8);
    // A width of 0 is what hides a column.
    s.setColumnWidth(0, 0);
    EXPECT_TRUE(s.isColumnHidden(0));
    s.autoSizeColumn(7); // nothing in it: a usable default
    EXPECT_EQ(s.columnWidth(7), Sheet::DefaultColumnWidth);
    // The measurer belongs to the sheet: another one estimates from the characters.
    Sheet other;
    other.setText(0, 0, QStringLiteral("abcd"));
    other.setBold(0, 0);
    other.autoSizeColumn(0);
    // The first sheet's measurer would give bold "abcd" 40+8, so a different width shows that this
    // sheet does not use it.
    EXPECT_NE(other.columnWidth(0), 40 + 8);
}

TEST(SheetTest, FittingAColumnStopsAtAScreenFriendlyWidth)
{
    // One name of 10,000 characters must not push the rest of the grid off the screen.
    const int cap = 480;
    const QString longName(10000, QLatin1Char('n'));
    // Each case puts a long or short text under a short one in column 0 and may set a width by
    // hand first. It then fits the column at 7 per character plus 8 padding, capped at 480. For
    // example, "Labour" gives 6*7+8=50, and 67 characters give 477, just under the cap.
    const struct
    {
        const char *what;
        QString text;
        int before; // width set by hand first; -1: the default
        bool widenOnly;
        int expected;
    } cases[] = {
        {"a short text fits", QStringLiteral("Labour"), -1, false, 6 * 7 + 8},
        {"a long text is capped", longName, -1, false, cap},
        {"widening is capped too", longName, -1, true, cap},
        {"a hand-set wider column stays", longName, 900, true, 900},
        {"auto-size fits even a hand-widened column", longName, 900, false, cap},
        {"just under the cap", QString(67, QLatin1Char('n')), -1, false, 67 * 7 + 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Sheet s;
        s.setMeasurer([](const QString &t, const CellFormat &) { return int(t.size()) * 7; });
        s.setText(1, 0, QStringLiteral("x"));
        s.setText(2, 0, c.text);
        if (c.before >= 0)
            s.setColumnWidth(0, c.before);
        // widenColumnToFit only widens, so a hand-set 900 stays; autoSizeColumn sets the fitted
        // width even when that narrows 900 down to the cap.
        if (c.widenOnly)
            s.widenColumnToFit(0);
        else
            s.autoSizeColumn(0);
        EXPECT_EQ(s.columnWidth(0), c.expected);
        EXPECT_EQ(s.text(2, 0), c.text); // the text itself stays whole
    }
}

TEST(SheetTest, SignalsCellAndStructureChanges)
{
    Sheet s;
    QSignalSpy cells(&s, &Sheet::cellChanged);
    QSignalSpy structure(&s, &Sheet::structureChanged);
    // The first write to an empty sheet changes a cell and also grows the grid, so each signal
    // fires once.
    s.setText(0, 0, QStringLiteral("a"));
    EXPECT_EQ(cells.count(), 1);
    EXPECT_EQ(structure.count(), 1);
    s.setText(0, 0, QStringLiteral("a")); // same text: no signal
    EXPECT_EQ(cells.count(), 1);
    // Hiding a column counts as a structure change.
    s.setColumnWidth(0, 0);
    EXPECT_EQ(structure.count(), 2);

    // A batch of writes is one structure change at its end, and none when nothing changed.
    {
        // Inside the batch neither signal fires, not even cellChanged for the 100 writes. The
        // inner Batch also ends without a signal, because the outer one is still open.
        Sheet::Batch batch(s);
        for (int r = 0; r < 100; ++r)
            s.setText(r, 1, QStringLiteral("x"));
        {
            Sheet::Batch inner(s);
            s.setBold(5, 5);
        }
        EXPECT_EQ(structure.count(), 2);
        EXPECT_EQ(cells.count(), 1);
    }
    // Closing the outermost batch sends one structureChanged, and the grid now holds the 100 rows
    // written.
    EXPECT_EQ(structure.count(), 3);
    EXPECT_EQ(s.rowCount(), 100);
    {
        // A batch whose only write repeats the current text ends without a signal.
        Sheet::Batch batch(s);
        s.setText(0, 0, QStringLiteral("a"));
    }
    EXPECT_EQ(structure.count(), 3);
}

TEST(SheetTest, MergesStayApartAndEveryCellFindsItsOwn)
{
    // Each step merges a range; what stands after it, in the order they were made.
    const struct
    {
        const char *what;
        CellRange range;
        QVector<CellRange> after;
    } steps[] = {
        {"a title", {1, 0, 4, 4}, {{1, 0, 4, 4}}},
        {"the next block's title beside it", {1, 5, 4, 9}, {{1, 0, 4, 4}, {1, 5, 4, 9}}},
        {"a third, one column apart", {1, 11, 4, 12}, {{1, 0, 4, 4}, {1, 5, 4, 9}, {1, 11, 4, 12}}},
        {"below them, touching nothing", {5, 0, 5, 12},
         {{1, 0, 4, 4}, {1, 5, 4, 9}, {1, 11, 4, 12}, {5, 0, 5, 12}}},
        {"the same range again", {1, 5, 4, 9},
         {{1, 0, 4, 4}, {1, 11, 4, 12}, {5, 0, 5, 12}, {1, 5, 4, 9}}},
        {"one that meets the first only in its last row", {4, 4, 4, 5},
         {{1, 11, 4, 12}, {5, 0, 5, 12}, {4, 4, 4, 5}}},
        {"given backwards, over the gap and the third", {3, 12, 2, 10}, {{5, 0, 5, 12}, {4, 4, 4, 5}, {2, 10, 3, 12}}},
    };
    Sheet s;
    // A merge that overlaps standing ranges removes all of them, and the new range goes to the end
    // of the list; repeating a range moves it to the end. {4,4,4,5} touches the first range at
    // (4,4) and the second at (4,5), so both go. A range given with its corners swapped is stored
    // with its corners in order.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        s.merge(step.range);
        EXPECT_EQ(s.merges(), step.after);
        // Every cell finds the one merge that covers it, or none.
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 15; ++c) {
                // The expected merge is found by checking every range in the list; since stored
                // ranges never overlap, at most one matches.
                std::optional<CellRange> expected;
                for (const CellRange &m : step.after)
                    if (m.contains(r, c))
                        expected = m;
                EXPECT_EQ(s.mergeAt(r, c), expected) << r << "," << c;
            }
    }
    // After clear, no merges remain and no cell is covered.
    s.clear();
    EXPECT_TRUE(s.merges().isEmpty());
    EXPECT_FALSE(s.mergeAt(5, 0).has_value());
}
