/*
 * Lists quote model headers on top of ListWindow. It adds a currency combo to the input rows and a
 * read-only description memo under the grid, and it overrides the hooks that load a row, clear the
 * inputs and store. Adding a name that already exists asks whether to store it as a new version,
 * numbered by what isNameExists reports. Overwriting passes the name loaded into the edit box
 * along with the edited values.
 */
#include "ui/model/QuoteModelForm.h"

#include "ui/common/Dialogs.h"
#include "ui/common/Help.h"
#include "core/common/Numbers.h"
#include "core/model/QuoteModelData.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TModelForm::TModelForm(Sql::Database db, QWidget *parent)
    : ListWindow(std::move(db), parent)
{
    setObjectName(QStringLiteral("ModelForm"));
    setWindowTitle(QStringLiteral("Quote Models"));
    Help::setKeyword(this, QStringLiteral("html/QuoteModels.html"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    resize(1000, 700);
    setMinimumSize(1000, 700);
    setMaximumSize(1500, 900);

    setRows(QuoteModels::table(), QuoteModels::references());
    m_resortOnTitleClick = false;
    m_closeIsDefault = false;
    m_texts.overwrite = QStringLiteral("Do you realy want to owerwrite this model name or description?");
    m_texts.deleteQuestion = QStringLiteral(
        "Do you realy want to delete the selected calculation center(s)? Data cannot be restored!");
    m_texts.deleteFailure = QStringLiteral(
        "One or more selected line is used in quote models or model setups and cannot be deleted!");

    cb_currency = new QComboBox(this);
    cb_currency->setObjectName(QStringLiteral("cb_currency"));
    cb_currency->addItems(QuoteModels::currencyCodes());
    // Index -1 means no currency is chosen, and btn_addClick stores nothing while it stays below
    // 0.
    cb_currency->setCurrentIndex(-1);
    cb_currency->setMaxVisibleItems(20);
    cb_currency->setMinimumWidth(120);
    cb_currency->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *lbl_currency = new QLabel(QStringLiteral("Currency:"), this);
    lbl_currency->setObjectName(QStringLiteral("lbl_currency"));
    lbl_currency->setBuddy(cb_currency);
    addInputRow(lbl_currency, cb_currency);
    // The window itself filters the combo's key presses; see eventFilter.
    cb_currency->installEventFilter(this);

    grid->setObjectName(QStringLiteral("ModelGrid"));
    grid->setToolTip(QStringLiteral("Double click to edit a line!"));
    model->setColumns({{QStringLiteral("ModelName"), QStringLiteral("ModelName")},
                       {QStringLiteral("ModelVersion"), QStringLiteral("ModelVersion"), Qt::AlignCenter}});
    setColumnWidths({600, 120});

    auto *Label1 = new QLabel(QStringLiteral("Model Description"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Shows the current row's description; changes go through the edit box and "Save Edited",
    // so the memo takes no typing that would silently be lost.
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setReadOnly(true);
    DBMemo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DBMemo1->setFixedHeight(110);
    Label1->setBuddy(DBMemo1);
    belowGrid->addWidget(Label1);
    belowGrid->addWidget(DBMemo1);

    finishSetup(QuoteModels::listQuery());
    QWidget::setTabOrder(btn_close, cb_currency);
    btn_savedited->setEnabled(true);
}

void TModelForm::currentRowChanged()
{
    // This guard covers a row change reported while DBMemo1 is still null, before the constructor
    // has created it.
    if (!DBMemo1)
        return;
    DBMemo1->setPlainText(model->value(currentRow(), QStringLiteral("ModelDescription")).toString());
}

bool TModelForm::eventFilter(QObject *o, QEvent *e)
{
    // Typing a letter picks the first matching code and opens the list there.
    if (o == cb_currency && e->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(e);
        // Only unmodified letters are handled. Example: typing E selects the first code starting
        // with E; with no match the current entry stays. Either way the popup opens and the key is
        // consumed.
        if (!k->text().isEmpty() && k->text().at(0).isLetter() && k->modifiers() == Qt::NoModifier) {
            const int i = cb_currency->findText(k->text(), Qt::MatchStartsWith);
            if (i >= 0)
                cb_currency->setCurrentIndex(i);
            cb_currency->showPopup();
            return true;
        }
    }
    return ListWindow::eventFilter(o, e);
}

void TModelForm::loadRow(int row)
{
    ListWindow::loadRow(row);
    // A stored code missing from the list gives findText -1, so the combo shows no entry.
    cb_currency->setCurrentIndex(
        cb_currency->findText(model->value(row, QStringLiteral("ModelCurrency")).toString()));
}

void TModelForm::clearInputs()
{
    ListWindow::clearInputs();
    cb_currency->setCurrentIndex(-1);
}

bool TModelForm::nameExists(const QString &name)
{
    // The version found is not needed here; existing in any version counts.
    int version = 0;
    return isNameExists(name, version);
}

void TModelForm::btn_addClick()
{
    const QString name = ed_name->text();
    // Without a name or a currency, the click does nothing.
    if (name.isEmpty() || cb_currency->currentIndex() < 0)
        return;
    // isNameExists writes the version through the reference; the question offers that number and
    // SaveNewModel stores it.
    int version = 1;
    if (!isNameExists(name, version)) {
        setEdited(-1);
        SaveNewModel(1);
        return;
    }
    // Answering No stores nothing and keeps the inputs.
    if (askNoYes(QStringLiteral("Model Exists"),
                 QStringLiteral("This model already exists! Should I add a new version with version number: ")
                     + Numbers::general(version) + QStringLiteral(" ?")))
        SaveNewModel(version);
}

bool TModelForm::isNameExists(const QString &Name, int &Version)
{
    return QuoteModels::isNameExists(*m_db, Name, Version);
}

bool TModelForm::isModelUsed(qint64 ID) { return QuoteModels::isModelUsed(*m_db, ID); }

void TModelForm::SaveNewModel(int Version)
{
    writeAndReset([this, Version] {
        QuoteModels::insert(*m_db, ed_name->text(), ed_description->text(), Version,
                            cb_currency->currentText());
    });
}

void TModelForm::overwrite(qint64 ID)
{
    // A stored code that the list does not offer shows no entry; it is kept, not blanked.
    const QString currency = cb_currency->currentIndex() < 0 ? QString() : cb_currency->currentText();
    writeAndReset([this, ID, currency] {
        // LoadedName, the name as it was loaded, goes in ahead of the edited name.
        QuoteModels::update(*m_db, ID, LoadedName, ed_name->text(), ed_description->text(), currency);
    });
}
