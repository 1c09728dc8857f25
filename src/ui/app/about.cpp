/*
 * Builds the fixed-size About dialog: an icon, a bold title, the maker line, the version at the
 * top right, a centred Close button and the legal line at the bottom. The maker, legal and version
 * texts come from build macros, and each has a built-in fallback. The widgets are laid out first
 * and the dialog size is then frozen from that layout. The version text is filled in last, from
 * GetAppVersion.
 */
#include "ui/app/about.h"

#include "ui/common/Help.h"
#include "ui/common/Pictures.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#ifndef QUORVANE_VERSION
// With no version from the build this is empty, so GetAppVersion returns an empty string and the
// label shows only "Version: ".
#define QUORVANE_VERSION ""
#endif
#ifndef QUORVANE_MAKER
#define QUORVANE_MAKER "Made by the Quorvane developers"
#endif
#ifndef QUORVANE_LEGAL
#define QUORVANE_LEGAL "Copyright \u00A9 2026 the Quorvane developers. All rights reserved."
#endif

TAboutForm::TAboutForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About"));
    Help::setKeyword(this, QStringLiteral("html/MainPage.html"));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(Pictures::appIcon(48));
    Image1->setFixedSize(48, 48);
    Label1 = new QLabel(QStringLiteral("Quorvane"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The title uses the label's own font, made bold and a quarter larger; for example, 10 pt
    // becomes 12.5 pt.
    QFont f = Label1->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.25);
    Label1->setFont(f);
    Label3 = new QLabel(QString::fromUtf8(QUORVANE_MAKER), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    lbl_version = new QLabel(this);
    lbl_version->setObjectName(QStringLiteral("lbl_version"));
    lbl_version->setAlignment(Qt::AlignRight | Qt::AlignTop);
    btn_close = new QPushButton(QStringLiteral("Close"), this);
    btn_close->setObjectName(QStringLiteral("btn_close"));
    Label2 = new QLabel(QString::fromUtf8(QUORVANE_LEGAL), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setFixedHeight(26);

    auto *grid = new QGridLayout(this);
    // The icon spans rows 0 and 1 of column 0. The title and version share row 0, and the maker
    // text spans columns 1 and 2 of row 1. Column 1 alone stretches, which pushes the version to
    // the right edge.
    grid->addWidget(Image1, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(Label1, 0, 1);
    grid->addWidget(lbl_version, 0, 2);
    grid->addWidget(Label3, 1, 1, 1, 2);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btn_close);
    row->addStretch();
    grid->addLayout(row, 2, 0, 1, 3);
    grid->addWidget(Label2, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    connect(btn_close, &QPushButton::clicked, this, &QDialog::accept);

    setFixedWidth(550);
    // The width is fixed first, so the size hint's height is for 550 pixels; with both sizes
    // fixed, the dialog cannot be resized.
    setFixedHeight(sizeHint().height());

    lbl_version->setText(QStringLiteral("Version: ") + GetAppVersion());
}

QString TAboutForm::GetAppVersion() { return QString::fromUtf8(QUORVANE_VERSION); }
