/*
 * Shows the result of a model check as a tree and lets the user pick a cell by double-clicking its
 * text. setUpNodes fills the tree through fillStructureTree. For each node that is not a centre,
 * it sets a tick or cross icon and records the item with its data in NodeList. CheckTreeWidget
 * forwards the double click's viewport position. ModelTreeViewDblClick ignores hits outside the
 * item's text, finds the item in NodeList, copies its WCPos and CEPos into ChosenWCPos and
 * ChosenCEPos, then accepts. Centre rows are never in NodeList, so a double click on one leaves
 * the dialog open.
 */
#include "ui/model/formulatree.h"

#include "ui/common/ErrorGuard.h"
#include "ui/common/Help.h"
#include "ui/common/Pictures.h"
#include "ui/common/Widgets.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>

QRect CheckTreeWidget::textRect(const QTreeWidgetItem *item) const
{
    if (!item)
        return {};
    const QModelIndex index = indexFromItem(item, 0);
    QStyleOptionViewItem opt;
    // Fills the option with the view's own font, palette and state, the way painting would, so the
    // style computes the same text rectangle it draws.
    const_cast<CheckTreeWidget *>(this)->initViewItemOption(&opt);
    opt.rect = visualRect(index);
    opt.index = index;
    opt.text = item->text(0);
    opt.features |= QStyleOptionViewItem::HasDisplay;
    const QIcon icon = item->icon(0);
    if (!icon.isNull()) {
        opt.icon = icon;
        opt.features |= QStyleOptionViewItem::HasDecoration;
    }
    // The style's text rectangle runs to the right edge of the column. It is cut to the text's
    // width plus the focus margin on both sides. With a margin of 3 and text 80 pixels wide, the
    // width is at most 86.
    QRect r = style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, this);
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    r.setWidth(qMin(r.width(), opt.fontMetrics.horizontalAdvance(opt.text) + 2 * margin));
    return r;
}

void CheckTreeWidget::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The base handler runs first, so the tree's usual double-click handling happens before the
    // position is reported.
    QTreeWidget::mouseDoubleClickEvent(e);
    emit doubleClickedAt(e->position().toPoint());
}

TModelTree::TModelTree(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ModelTree"));
    setWindowTitle(QStringLiteral("Model Tree"));
    Help::setKeyword(this, QStringLiteral("html/QuoteCalculation.html#modeltree"));
    resize(681, 432);
    // Centred on the screen, not over the editor that opens it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    ModelTreeView = new CheckTreeWidget(this);
    ModelTreeView->setObjectName(QStringLiteral("ModelTreeView"));
    ModelTreeView->setHeaderHidden(true);
    ModelTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ModelTreeView->setIconSize(QSize(16, 16));
    {
        // With the Inactive highlight set to the base colour, the selected row shows no highlight
        // while the dialog is not the active window.
        QPalette p = ModelTreeView->palette();
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Inactive, QPalette::Base));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Inactive, QPalette::Text));
        ModelTreeView->setPalette(p);
    }
    btn_Cancel = makeButton(this, "btn_Cancel", QStringLiteral("Cancel"));

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btn_Cancel);
    bottom->addStretch();
    auto *v = new QVBoxLayout(this);
    v->addWidget(ModelTreeView, 1);
    v->addLayout(bottom);

    connect(ModelTreeView, &CheckTreeWidget::doubleClickedAt, this,
            [this](const QPoint &pos) { guarded([&] { ModelTreeViewDblClick(pos); }); });
    connect(btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TModelTree::setUpNodes(const QVector<StructureNode> &nodes)
{
    // Cleared first, so a second fill keeps no pointers to the items of the previous tree.
    NodeList.clear();
    const QVector<QTreeWidgetItem *> items = fillStructureTree(
        ModelTreeView, QStringLiteral("Quote Model Cost Element Formulas Check"), nodes);
    for (int i = 0; i < nodes.size(); ++i) {
        if (nodes[i].isCentre)
            continue;
        // The returned list starts with the top item that carries the caption, so node i's item is
        // at index i + 1.
        QTreeWidgetItem *item = items[i + 1];
        item->setIcon(0, nodes[i].isError ? Pictures::cross() : Pictures::tick());
        NodeList.append({item, nodes[i].data});
    }
}

void TModelTree::ModelTreeViewDblClick(const QPoint &pos)
{
    QTreeWidgetItem *item = ModelTreeView->itemAt(pos);
    // A double click on the indent, the branch marker, the icon or the blank space right of the
    // text is ignored.
    if (!item || !ModelTreeView->textRect(item).contains(pos))
        return;
    // A linear search by item pointer; a row that is not in the list, such as a centre, is simply
    // not chosen.
    for (const CellNode &n : NodeList) {
        if (n.Node == item) {
            ChosenWCPos = n.data.WCPos;
            ChosenCEPos = n.data.CEPos;
            accept();
            return;
        }
    }
}
