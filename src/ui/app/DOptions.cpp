#include "ui/app/DOptions.h"

#include "ui/app/DatabaseChoice.h"

#include "core/app/Globals.h"
#include "core/app/Schema.h"
#include "ui/common/Dialogs.h"
#include "ui/common/ErrorGuard.h"
#include "ui/common/Help.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TOptions::TOptions(const QString &inUse, QWidget *parent)
    : QDialog(parent)
    , m_inUse(inUse)
{
    setObjectName(QStringLiteral("Options"));
    setWindowTitle(QStringLiteral("Open database"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint);
    Help::setKeyword(this, QStringLiteral("html/OpenDatabase.html"));

    FileLabel = new QLabel(QStringLiteral("Database File:"), this);
    FileLabel->setObjectName(QStringLiteral("FileLabel"));
    FileLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ed_FileName = new QLineEdit(this);
    ed_FileName->setObjectName(QStringLiteral("ed_FileName"));
    btn_file = new QPushButton(QStringLiteral("Select"), this);
    btn_file->setObjectName(QStringLiteral("btn_file"));
    SaveChanges = new QPushButton(QStringLiteral("Save Changes"), this);
    SaveChanges->setObjectName(QStringLiteral("SaveChanges"));
    CancelChanges = new QPushButton(QStringLiteral("Cancel Changes"), this);
    CancelChanges->setObjectName(QStringLiteral("CancelChanges"));
    for (QPushButton *b : {btn_file, SaveChanges, CancelChanges})
        b->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(FileLabel, 0, 0);
    grid->addWidget(ed_FileName, 0, 1);
    grid->addWidget(btn_file, 0, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SaveChanges);
    buttons->addWidget(CancelChanges);
    grid->addLayout(buttons, 1, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    setTabOrder(SaveChanges, CancelChanges);
    setTabOrder(CancelChanges, ed_FileName);
    setTabOrder(ed_FileName, btn_file);

    setFixedWidth(608);
    setFixedHeight(sizeHint().height());

    connect(btn_file, &QPushButton::clicked, this, [this] { guarded([this] { btn_fileClick(); }); });
    connect(SaveChanges, &QPushButton::clicked, this, [this] { guarded([this] { SaveChangesClick(); }); });
    connect(CancelChanges, &QPushButton::clicked, this, [this] { guarded([this] { CancelChangesClick(); }); });

    // FormCreate
    if (QFileInfo(Glob.DataBaseDir).isFile())
        ed_FileName->setText(Glob.DataBaseDir);
    else
        ed_FileName->setText(QDir::homePath() + QLatin1Char('/'));
}

void TOptions::btn_fileClick()
{
    QString file;
    try {
        file = dialogs().openFile(this, {});
    } catch (...) {
        showMessage(QStringLiteral("Opendialog failed"));
        return;
    }
    if (file.isEmpty())
        return;
    // A file that is no database is refused before the settings name it: the current
    // database and the edit box stay as they were.
    if (const QString refusal = Schema::chosenDatabaseRefusal(file); !refusal.isEmpty()) {
        showErrorBox(DatabaseChoice::refused(refusal, m_inUse));
        return;
    }
    // Shown before it is stored: when the settings cannot be written, the choice stays in the
    // box for "Save Changes" to store once there is room.
    ed_FileName->setText(file);
    DatabaseChoice::store(file, m_inUse);
}

void TOptions::SaveChangesClick()
{
    // Refused or not saved: the window stays open with the typed name, to be corrected, stored
    // again or cancelled.
    const QString file = ed_FileName->text();
    if (const QString refusal = Schema::chosenDatabaseRefusal(file); !refusal.isEmpty()) {
        showErrorBox(DatabaseChoice::refused(refusal, m_inUse));
        return;
    }
    DatabaseChoice::store(file, m_inUse);
    accept();
}

void TOptions::CancelChangesClick() { reject(); }
