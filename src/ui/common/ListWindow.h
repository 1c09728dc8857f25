#pragma once
// The list window of the base-data editors: name and description boxes, "Add As New",
// "Save Edited", "Delete Selected", a read-only grid over one query and "Close", with the key
// EditedID of the row loaded by a double click. The calculation centres window is the plain
// form; every other member configures it and overrides only what differs.
//
// A member window, in its constructor:
//   setObjectName(...); setWindowTitle(...); Help::setKeyword(this, ...);
//   setRows(WorkCenters::table(), WorkCenters::references()); // the table and what refers to it
//   m_texts.exists = ...;                       // captions and texts of its boxes
//   grid->setObjectName(...); model->setColumns(...); setColumnWidths({...});
//   (optional) add input rows, buttons beside the move slot, widgets under the grid
//   finishSetup(WorkCenters::listQuery());      // lays the window out, opens the list
// The hooks (nameExists, nameExistsElsewhere, saveNew, overwrite, deleteUnlessUsed) follow the
// shared named-rows rules of that table; a member overrides only those its rules change.
//
// Every write goes through writeAndReset(): whatever happens the list is read again (so an
// error never leaves it empty or stale), and only a write that succeeded clears the inputs. The
// core checks, in the write's own transaction, what the window showed (another copy of the
// program may have changed the file since); a write it refuses is said in plain words, the list
// shows what is stored, and the inputs keep what the user typed.

#include "core/common/QueryModel.h"
#include "core/model/NamedRows.h"

#include <QDialog>
#include <QTableView>
#include <functional>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The grid: whole rows, no editing, a cell's full text as tooltip when it is cut off, the
// grid's own hint elsewhere. The current row is framed whether or not the grid has the focus
// and whether or not it is selected: double clicks and the models window's memo follow it,
// so the user must see which row it is.
class ListGrid : public QTableView
{
    Q_OBJECT
public:
    explicit ListGrid(QWidget *parent = nullptr);

protected:
    bool viewportEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
};

class ListWindow : public QDialog
{
    Q_OBJECT
public:
    // `nameEdit` replaces the plain name box (the variables window guards its names).
    explicit ListWindow(Sql::Database db, QWidget *parent = nullptr, QLineEdit *nameEdit = nullptr);

    // The routines of the calculation centres window that every member shares: they run the
    // member's hooks.
    bool isNameExists(const QString &Name) { return nameExists(Name); }
    void OverWriteAt(qint64 ID) { overwrite(ID); }
    // Deletes the row unless it is in use as stored when the delete runs.
    void Delete(qint64 ID) { deleteUnlessUsed(ID); }

    qint32 editedId() const { return EditedID; }
    QueryModel *listModel() const { return model; }
    ListGrid *listGrid() const { return grid; }

    // The pattern's steps; public so that a test can drive them the way the controls do.
    virtual void FormActivate();
    virtual void GridTitleClick(int column);
    virtual void GridDblClick();
    virtual void btn_addClick();
    virtual void btn_saveditedClick();
    virtual void btn_deleteClick();

protected:
    struct Texts
    {
        QString existsCaption;   // "Calc Center Exists"
        QString exists;          // on "Add As New"
        QString renameClash;     // on "Save Edited"; empty: no name test on that path, and a
                                 // rename may take another row's name
        QString overwrite;       // question "Overwrite"; empty: no question
        QString deleteQuestion;  // question "Delete"
        QString deleteFailure;   // information "Delete failure"
    };

    // ---- the hooks; by default the named-rows rules of the table set by setRows ----------
    // A row has exactly this name.
    virtual bool nameExists(const QString &name);
    // Another row than `id` has exactly this name (the rename test of "Save Edited").
    virtual bool nameExistsElsewhere(const QString &name, qint64 id);
    // Writes name and description as a new row, through writeAndReset.
    virtual void saveNew();
    // Writes name and description into row `id`, through writeAndReset.
    virtual void overwrite(qint64 id);
    // Deletes row `id` unless it is in use (by the references of setRows); false when in use.
    // The test and the delete run in one transaction.
    virtual bool deleteUnlessUsed(qint64 id);
    // The rows "Delete Selected" acts on: the selected rows, or the current one.
    virtual QVector<int> rowsToDelete() const;
    // Fills the inputs from a row (the double click).
    virtual void loadRow(int row);
    // Empties the inputs after a write.
    virtual void clearInputs();
    // After a refused write the list was read again and the loaded row is still stored at
    // `row`: what was loaded is taken from what is stored, the inputs keep what the user typed.
    virtual void loadedRowStored(int row);
    // Runs whenever the grid's current row may have changed, also after every reload.
    virtual void currentRowChanged() {}
    // The query for a click on the title of `field`; empty leaves the order as it is.
    virtual Sql::Query sortQuery(const QString &field) const;

    // ---- services -------------------------------------------------------------------------
    // The table the window lists and edits, and the columns of other tables that refer to it.
    void setRows(const NamedRows::Table &table, const QVector<NamedRows::Reference> &references = {});
    void finishSetup(const Sql::Query &openingQuery);
    // Runs `write`, then reloads the list whatever happened; on success resets the inputs,
    // EditedID, "Save Edited" and the selection and returns true. A write the core refused as
    // stale is said, and the list shows what is stored with the loaded row current (none loaded
    // once it is gone); the inputs stay. Any other error is passed on after the reload.
    bool writeAndReset(const std::function<void()> &write);
    // As writeAndReset, without touching the inputs or the loaded row on success.
    bool storeAndReload(const std::function<void()> &write);
    // The rename rule of "Save Edited".
    NamedRows::Rename renameRule() const;
    // Reloads the list, keeping the query; afterwards the first row is current, none selected.
    void reload();
    void reloadWith(const Sql::Query &query);
    void setEdited(qint64 id);
    void setColumnWidths(const QVector<int> &widths);
    int currentRow() const;
    // Makes `row` current (-1: the first row, if any), without selecting it unless asked to or
    // unless the window acts on the current row only.
    void setCurrentRow(int row, bool select = false);
    // Clears the selection of a multi-selection grid; where only the current row counts it
    // stays selected, since that is the row the buttons act on.
    void clearSelection();
    // Adds a labelled input row under the existing ones (before finishSetup).
    void addInputRow(QLabel *label, QWidget *field, int position = -1);

    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

    // ---- configuration --------------------------------------------------------------------
    Sql::Database m_db;
    NamedRows::Table m_rows; // its description column empty: the window has no description box
    QVector<NamedRows::Reference> m_references;
    Texts m_texts;
    bool m_resortOnTitleClick = true;
    bool m_multiSelect = true;
    bool m_closeIsDefault = true;      // Enter and Escape close the window
    bool m_focusNameOnActivate = true;
    bool m_gridFirst = false;          // the grid above the inputs (and first in tab order)

    // ---- controls and state ---------------------------------------------------------------
    qint32 EditedID = -1;
    QString LoadedName; // the name of the loaded row, as the list showed it
    QLineEdit *ed_name;
    QLineEdit *ed_description;
    QLabel *lbl_Calc_Center;
    QLabel *lbl_description;
    QPushButton *btn_add;
    QPushButton *btn_savedited;
    QPushButton *btn_delete;
    QPushButton *btn_close;
    ListGrid *grid;
    QueryModel *model;
    // Widgets that stand between "Save Edited" and "Delete Selected" (the move buttons).
    QHBoxLayout *moveSlot;
    // Widgets under the grid.
    QVBoxLayout *belowGrid;

private:
    void runQuery(const std::function<void()> &query);
    void showStored();

    QVector<QPair<QLabel *, QWidget *>> m_inputRows;
};
