#include "ui/model/CostElementSetup.h"

#include "ui/common/ErrorGuard.h"
#include "ui/common/Help.h"
#include "ui/common/Pictures.h"
#include "ui/common/Widgets.h"
#include "core/model/CostElementData.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

TCostElements::TCostElements(Sql::Database db, QWidget *parent)
    : ListWindow(std::move(db), parent)
{
    setObjectName(QStringLiteral("CostElements"));
    setWindowTitle(QStringLiteral("Cost Elements"));
    Help::setKeyword(this, QStringLiteral("html/CostElements.html"));
    resize(600, 517);
    setMinimumSize(600, 500);
    setMaximumWidth(700);

    setRows(CostElements::table(), CostElements::references());
    m_multiSelect = false;
    m_gridFirst = true;
    m_texts.existsCaption = QStringLiteral("Cost Name Exists");
    m_texts.exists = QStringLiteral("This cost element name already exists!");
    // Renaming makes no name test: two elements may share a name.
    m_texts.overwrite = QStringLiteral(
        "Do you realy want to owerwrite this cost name? The action is not reversible and will "
        "change all effected quote models and quotes.");
    m_texts.deleteQuestion = QStringLiteral(
        "Do you realy want to delete the selected cost element(s)? Data cannot be restored!");
    m_texts.deleteFailure = QStringLiteral(
        "One or more selected line is used in quote models or quotes and cannot be deleted!");

    auto moveButton = [this](const char *name, const QIcon &icon, const QString &tip) {
        QToolButton *b = makeSpeedButton(this, name, icon, tip);
        b->setFixedSize(32, 32);
        moveSlot->addWidget(b);
        return b;
    };
    btn_up = moveButton("btn_up", Pictures::up(), QStringLiteral("Move up"));
    btn_down = moveButton("btn_down", Pictures::down(), QStringLiteral("Move down"));
    connect(btn_up, &QToolButton::clicked, this, [this] { guarded([this] { btn_upClick(); }); });
    connect(btn_down, &QToolButton::clicked, this, [this] { guarded([this] { btn_downClick(); }); });

    grid->setObjectName(QStringLiteral("CostGrid"));
    model->setColumns({{QStringLiteral("CostElementOrder"), QStringLiteral("No."), Qt::AlignCenter},
                       {QStringLiteral("CostElementName"), QStringLiteral("Cost Element")}});
    setColumnWidths({48, 520});

    finishSetup(CostElements::listQuery());
}

Sql::Query TCostElements::sortQuery(const QString &field) const
{
    return CostElements::sortedList(field);
}

void TCostElements::currentRowChanged()
{
    // Whenever the current row changes (click, keyboard, reload after any write or re-sort),
    // so that the buttons never offer a move out of 1..N.
    btn_delete->setEnabled(model->rowCount() > 0);
    CheckMoveButtons();
}

void TCostElements::CheckMoveButtons()
{
    const int row = currentRow();
    if (row < 0) {
        btn_up->setEnabled(false);
        btn_down->setEnabled(false);
        return;
    }
    const int order = model->value(row, QStringLiteral("CostElementOrder")).toInt();
    const int max = CostElements::maxOrder(*m_db);
    btn_up->setEnabled(order > 1);
    btn_down->setEnabled(order < max);
}

void TCostElements::btn_upClick() { move(true); }
void TCostElements::btn_downClick() { move(false); }

void TCostElements::move(bool up)
{
    const int row = currentRow();
    if (row < 0)
        return;
    // The move starts from where the list showed the element: the core refuses it when the
    // element is stored elsewhere by now.
    const CostElements::Shown shown{model->key(row),
                                    model->value(row, QStringLiteral("CostElementOrder")).toInt(),
                                    model->value(row, QStringLiteral("CostElementName")).toString()};
    storeAndReload([&] { up ? CostElements::moveUp(*m_db, shown) : CostElements::moveDown(*m_db, shown); });
    // The moved element stays current, so repeated clicks move it further; after a refusal it
    // is current where it is stored.
    setCurrentRow(model->rowOfKey(shown.id), true);
}

bool TCostElements::isCostExists(qint64 ID) { return CostElements::isCostExists(*m_db, ID); }

void TCostElements::saveNew()
{
    writeAndReset([this] { CostElements::append(*m_db, ed_name->text()); });
}

bool TCostElements::deleteUnlessUsed(qint64 id) { return CostElements::removeUnused(*m_db, id); }
