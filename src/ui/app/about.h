#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TAboutForm : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutForm(QWidget *parent = nullptr);

    // The four-number version stamped into the build; empty when the build carries none.
    static QString GetAppVersion();

    QLabel *Image1;
    QLabel *Label1;
    QLabel *Label3;
    QLabel *lbl_version;
    QLabel *Label2;
    QPushButton *btn_close;
};
