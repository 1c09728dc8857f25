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
    explicit TOptions(QWidget *parent = nullptr);

    QLineEdit *ed_FileName;
    QPushButton *btn_file;
    QPushButton *SaveChanges;
    QPushButton *CancelChanges;

    void btn_fileClick();
    void SaveChangesClick();
    void CancelChangesClick();

private:
    QLabel *FileLabel;
};
