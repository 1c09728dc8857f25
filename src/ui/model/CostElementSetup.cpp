#include "ui/model/CostElementSetup.h"

#include "ui/common/ErrorGuard.h"
#include "ui/common/Help.h"
#include "ui/common/Pictures.h"
#include "core/model/CostElementData.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

TCostElements::TCostElements(QWidget *parent)
    : ListWindow(parent)
{
    setObjectName(QStringLiteral("CostElements"));
    setWindowTitle(QStringLiteral("Cost Elements"));
    Help::setKeyword(this, QStringLiteral("html/CostElements.html"));
    resize(600, 517);
    setMinimumSize(600, 500);
    setMaximumWidth(700);

    m_table = QStringLiteral("CostElement");
    m_keyField = QStringLiteral("CostElementID");
    m_nameField = QStringLiteral("CostElementName");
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
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setIcon(icon);
        b->setIconSize(QSize(32, 32));
        b->setFixedSize(32, 32);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(tip);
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

    finishSetup(QStringLiteral("SELECT * FROM CostElement ORDER BY CostElementOrder"));
}

QString TCostElements::sortQuery(const QString &field) const
{
    if (field == QLatin1String("CostElementName"))
        return QStringLiteral("select * from CostElement order by CostElementName COLLATE NOCASE ASC");
    if (field == QLatin1String("CostElementOrder"))
        return QStringLiteral("select * from CostElement order by CostElementOrder ASC");
    return {};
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
    const int max = CostElements::maxOrder();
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
    const qint64 id = model->key(row);
    try {
        up ? CostElements::moveUp(id) : CostElements::moveDown(id);
    } catch (...) {
        try {
            reload();
        } catch (...) {
        }
        throw;
    }
    reload();
    // The moved element stays current, so repeated clicks move it further.
    setCurrentRow(model->rowOfKey(id), true);
}

bool TCostElements::isNameExists(const QString &Name) { return CostElements::isNameExists(Name); }
bool TCostElements::isCostExists(qint64 ID) { return CostElements::isCostExists(ID); }

void TCostElements::SaveNewElement()
{
    writeAndReset([this] { CostElements::append(ed_name->text()); });
}

void TCostElements::OverWriteAt(qint64 ID)
{
    writeAndReset([this, ID] { CostElements::rename(ID, ed_name->text()); });
}

void TCostElements::Delete(qint64 ID) { CostElements::remove(ID); }
