#pragma once
// The walk that turns a model check result (the generator's ErrorList: one entry per cell in
// model order, one entry without cost element for a centre that has none) into tree nodes.
// The structure editor and the model check tree both show their trees from it.

#include <QString>
#include <QVector>

// What a tree node stands for. WCPos and CEPos are 1-based positions in display order
// (0 for the root and, for CEPos, for a centre node).
struct nodeData
{
    qint32 WCID = 0;
    qint32 CEID = 0;
    qint32 WCPos = 0;
    qint32 CEPos = 0;
};

struct StructureNode
{
    bool isCentre = false;
    QString text;      // centre: its name + ".."; cell: the cost element's name
    bool isError = false;
    nodeData data;
};

// Walks `list` (entries with WCID, WCName, CEID, CEName and IsError). A new centre node starts
// whenever the centre id changes; a cell node follows its centre node. With
// `cellForEveryEntry` every entry gives a cell node, also the empty one of a centre without
// cost elements (the check tree marks it failed); otherwise such an entry gives none.
template<class List>
QVector<StructureNode> walkStructure(const List &list, bool cellForEveryEntry)
{
    QVector<StructureNode> nodes;
    qint32 lastCentre = 0;
    qint32 centrePos = 0;
    qint32 cellPos = 0;
    for (const auto &e : list) {
        if (qint32(e.WCID) != lastCentre) {
            lastCentre = qint32(e.WCID);
            ++centrePos;
            cellPos = 0;
            StructureNode c;
            c.isCentre = true;
            c.text = e.WCName + QStringLiteral("..");
            c.data = {qint32(e.WCID), 0, centrePos, 0};
            nodes.append(c);
        }
        if (cellForEveryEntry || !e.CEName.isEmpty()) {
            ++cellPos;
            StructureNode n;
            n.text = e.CEName;
            n.isError = e.IsError;
            n.data = {qint32(e.WCID), qint32(e.CEID), centrePos, cellPos};
            nodes.append(n);
        }
    }
    return nodes;
}
