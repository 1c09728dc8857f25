#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "Open database": names the database file by typing a path or choosing a file.
class TOptions : public QDialog
{
    Q_OBJECT
public:
    // `inUse`: the database the program works on, which stays when a choice is refused or not
    // saved; empty when none is open yet (the database question of start-up).
    explicit TOptions(const QString &inUse, QWidget *parent = nullptr);

    QLineEdit *ed_FileName;
    QPushButton *btn_file;
    QPushButton *SaveChanges;
    QPushButton *CancelChanges;

    void btn_fileClick();
    void SaveChangesClick();
    void CancelChangesClick();

private:
    QLabel *FileLabel;
    QString m_inUse;
};
