/*
 * Runs the variable list on the ListWindow base with a type combo next to the name and
 * description. The combo's index is the stored VariableType: 0 for "Rate Table", 1 for "Manual
 * Entry". loadRow and loadedRowStored keep LoadedType and m_storedType in step with the row in the
 * editors. An edit that changes the name or type is refused while the loaded name is still used.
 * saveNew and overwrite write the type along with the texts, and deletion goes through
 * Variables::removeUnused.
 */
#include "ui/model/variablelist.h"

#include "ui/common/BracketFreeEdit.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Help.h"
#include "core/model/VariableData.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>


TVarsList::TVarsList(Sql::Database db, QWidget *parent)
    : ListWindow(std::move(db), parent, new BracketFreeEdit)
{
    setObjectName(QStringLiteral("VarsList"));
    setWindowTitle(QStringLiteral("Variables"));
    Help::setKeyword(this, QStringLiteral("html/Variables.html"));
    resize(991, 800);
    setMinimumSize(800, 600);
    setMaximumSize(1200, 800);

    setRows(Variables::table());
    // Three behaviours of the base are switched off for this window: resorting on a header click,
    // Close as the default button and focusing the name on activation.
    m_resortOnTitleClick = false;
    m_closeIsDefault = false;
    m_focusNameOnActivate = false;
    m_texts.existsCaption = QStringLiteral("Variable Exists");
    m_texts.exists = QStringLiteral("This name already exists!");
    m_texts.deleteQuestion = QStringLiteral(
        "Do you realy want to delete the selected calculation center(s)? Data cannot be restored!");
    m_texts.deleteFailure = QStringLiteral(
        "One or more selected line is used in quote models or quotes and cannot be deleted!");

    ed_type = new QComboBox(this);
    ed_type->setObjectName(QStringLiteral("ed_type"));
    ed_type->addItems({QStringLiteral("Rate Table"), QStringLiteral("Manual Entry")});
    // New entries start as "Manual Entry"; clearInputs sets the same index again.
    ed_type->setCurrentIndex(1);
    ed_type->setMinimumWidth(200);
    ed_type->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *lbl_VarType = new QLabel(QStringLiteral("Type:"), this);
    lbl_VarType->setObjectName(QStringLiteral("lbl_VarType"));
    lbl_VarType->setBuddy(ed_type);
    addInputRow(lbl_VarType, ed_type, 1);


    grid->setObjectName(QStringLiteral("VarsGrid"));
    grid->setToolTip(QStringLiteral("Double click on a row to edit the variable information!"));
    model->setColumns({{QStringLiteral("VariableName"), QStringLiteral("Variable")},
                       {QStringLiteral("VariableType"), QStringLiteral("Variable Type"), Qt::AlignCenter},
                       {QStringLiteral("VariableDescription"), QStringLiteral("Variable Description")}});
    // The stored type is shown through Variables::typeText rather than as its raw value.
    model->setDisplay(QStringLiteral("VariableType"), &Variables::typeText);
    setColumnWidths({318, 120, 500});

    finishSetup(Variables::listQuery());
}

int TVarsList::typeIndex(int row) const
{
    const QVariant type = model->value(row, QStringLiteral("VariableType"));
    // Only the texts "0" and "1" map to combo entries. "2", an empty text or a null value all give
    // -1.
    const bool listed = type.toString() == QLatin1String("0") || type.toString() == QLatin1String("1");
    return listed ? type.toInt() : -1;
}

void TVarsList::loadRow(int row)
{
    ListWindow::loadRow(row);
    // A stored type that the combo does not offer shows no entry.
    ed_type->setCurrentIndex(typeIndex(row));
    // Taken from the combo after it is set, so it equals typeIndex(row).
    LoadedType = ed_type->currentIndex();
    // The raw stored value is kept so that overwrite can write it back when the combo shows no
    // entry.
    m_storedType = model->value(row, QStringLiteral("VariableType"));
}

void TVarsList::loadedRowStored(int row)
{
    ListWindow::loadedRowStored(row);
    // Once the base has stored the loaded row, the comparison values are refreshed from the row as
    // now held, so the next save compares against what was just written.
    LoadedType = typeIndex(row);
    m_storedType = model->value(row, QStringLiteral("VariableType"));
}

void TVarsList::clearInputs()
{
    ListWindow::clearInputs();
    ed_type->setCurrentIndex(1);
}

void TVarsList::btn_saveditedClick()
{
    // With no row loaded, a save through this button adds a new variable.
    if (EditedID < 0) {
        btn_addClick();
        return;
    }
    // Formulas name a variable by its text; a new name or type would leave them dangling. The
    // write tests the stored name again, which another copy may have changed and used meanwhile.
    const bool changed = ed_name->text() != LoadedName || ed_type->currentIndex() != LoadedType;
    // The usage test runs only when the name or type differs; a description-only edit skips it. It
    // tests the name as loaded, not the new one.
    if (changed && isVariableNameUsed(LoadedName)) {
        dialogs().message(QStringLiteral("Variable exist"),
                          QStringLiteral("Variable name already used in models so change cannot be saved"),
                          IDialogs::Icon::Error);
        return;
    }
    OverWriteAt(EditedID);
}

bool TVarsList::deleteUnlessUsed(qint64 id)
{
    // Whether the delete happened is decided by Variables::removeUnused.
    return Variables::removeUnused(*m_db, id);
}

bool TVarsList::isVariableNameUsed(const QString &name)
{
    return Variables::isVariableNameUsed(*m_db, name);
}

void TVarsList::saveNew()
{
    writeAndReset([this] {
        Variables::insert(*m_db, ed_name->text(), ed_description->text(), ed_type->currentIndex());
    });
}

void TVarsList::overwrite(qint64 key)
{
    // With no entry chosen the stored type stays: saving a description must not retype.
    const QVariant type = ed_type->currentIndex() < 0 ? m_storedType : QVariant(ed_type->currentIndex());
    // The key and the chosen type are captured by value. LoadedName goes with them as the name the
    // row had when it was loaded.
    writeAndReset([this, key, type] {
        Variables::update(*m_db, key, LoadedName, ed_name->text(), ed_description->text(), type);
    });
}
