// Run in their own program, which counts what operator new hands out by replacing it: the other
// tests keep the library's operator new, which an address sanitizer watches for a delete that
// does not match its new.

#include "alloc/AllocationCounter.h"
#include "core/sheet/Sheet.h"

#include <gtest/gtest.h>

TEST(SheetTest, WritingAGridCostsInProportionToItsCellsInAnyOrder)
{
    // A package grid adds a block of five columns per quote. A row that grows to just the new
    // width moves all its cells again for every block: the square of the quotes in all.
    const int rows = 20, blocks = 400, width = 5;
    const int cols = blocks * width;
    using Write = void (*)(Sheet &, int rows, int cols);
    const struct
    {
        const char *order;
        Write write;
    } cases[] = {
        {"block by block, left to right",
         [](Sheet &s, int rows, int cols) {
             for (int b = 0; b < cols; b += 5)
                 for (int r = 0; r < rows; ++r)
                     for (int c = b; c < b + 5; ++c)
                         s.setBold(r, c);
         }},
        {"block by block, right to left",
         [](Sheet &s, int rows, int cols) {
             for (int b = cols - 5; b >= 0; b -= 5)
                 for (int r = 0; r < rows; ++r)
                     for (int c = b; c < b + 5; ++c)
                         s.setBold(r, c);
         }},
        {"column by column, top to bottom",
         [](Sheet &s, int rows, int cols) {
             for (int c = 0; c < cols; ++c)
                 for (int r = 0; r < rows; ++r)
                     s.setBold(r, c);
         }},
        {"row by row, bottom to top",
         [](Sheet &s, int rows, int cols) {
             for (int r = rows - 1; r >= 0; --r)
                 for (int c = 0; c < cols; ++c)
                     s.setBold(r, c);
         }},
    };
    // Room for a row's storage to grow by half of itself each time, and the list of rows.
    const std::size_t bound = 6 * std::size_t(rows) * cols * sizeof(SheetCell) + 64 * 1024;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.order);
        Sheet s;
        std::size_t bytes = 0;
        {
            AllocationCounter count;
            c.write(s, rows, cols);
            bytes = count.bytes();
        }
        EXPECT_LE(bytes, bound);
        EXPECT_EQ(s.rowCount(), rows);
        EXPECT_EQ(s.columnCount(), cols);
        EXPECT_TRUE(s.format(rows - 1, cols - 1).bold);
        EXPECT_TRUE(s.format(0, 0).bold);
    }
}
