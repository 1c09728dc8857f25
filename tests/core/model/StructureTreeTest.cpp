/*
 * Tests walkStructure, which turns a flat list of centre and cost-element entries into display
 * nodes. describe() writes each node as one string of centre marker, text, positions, ids and
 * error mark, so a whole walk compares as one list.
 */
#include "core/model/StructureTree.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {
struct Entry
{
    bool IsError;
    QString WCName;
    qint32 WCID;
    QString CEName;
    qint32 CEID;
};

QStringList describe(const QVector<StructureNode> &nodes)
{
    QStringList out;
    for (const StructureNode &n : nodes)
        out << QStringLiteral("%1%2 %3/%4 %5:%6%7")
                   .arg(n.isCentre ? "C " : "  ", n.text)
                   .arg(n.data.WCPos)
                   .arg(n.data.CEPos)
                   .arg(n.data.WCID)
                   .arg(n.data.CEID)
                   .arg(n.isError ? " x" : "");
    return out;
}
} // namespace

// Centres get positions 1, 2, 3 and their elements 1, 2 within them, even when an element repeats.
// Paint's empty entry becomes an error node (2/1) only when the second argument is true.
TEST(StructureTreeTest, WalkGivesPositionsInDisplayOrder)
{
    const QVector<Entry> list = {
        {false, "Mill", 7, "Labour", 3},
        {true, "Mill", 7, "Energy", 4},
        {true, "Paint", 2, "", 0},           // centre without cost elements
        {false, "Assembly", 5, "Labour", 3},
        {false, "Assembly", 5, "Labour", 3}, // the same element twice
    };
    EXPECT_EQ(describe(walkStructure(list, false)),
              (QStringList{"C Mill.. 1/0 7:0", "  Labour 1/1 7:3", "  Energy 1/2 7:4 x",
                           "C Paint.. 2/0 2:0", "C Assembly.. 3/0 5:0", "  Labour 3/1 5:3",
                           "  Labour 3/2 5:3"}));
    EXPECT_EQ(describe(walkStructure(list, true)),
              (QStringList{"C Mill.. 1/0 7:0", "  Labour 1/1 7:3", "  Energy 1/2 7:4 x",
                           "C Paint.. 2/0 2:0", "   2/1 2:0 x", "C Assembly.. 3/0 5:0",
                           "  Labour 3/1 5:3", "  Labour 3/2 5:3"}));
    // An empty list gives no nodes.
    EXPECT_TRUE(walkStructure(QVector<Entry>{}, true).isEmpty());
}
