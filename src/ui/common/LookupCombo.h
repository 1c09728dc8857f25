#pragma once
// The look-up combo box: a choice of one row of a table by its key.
//
// Usage:
//     auto *combo = new LookupCombo(this);
//     combo->setObjectName(QStringLiteral("ModelCombo"));
//     combo->setRows(QuoteModels::choices(db));      // rows from a core function
//     connect(combo, &LookupCombo::closeUp, this, [this] { guarded([&] { modelChosen(); }); });
//     ...
//     qint64 id = combo->key();        // -1: nothing chosen, or the empty entry
//     combo->setKey(id);               // programmatic: never emits closeUp
//
// The list is an empty entry with key -1 followed by the rows in their order, so item index n
// (n >= 1) is the n-th row and index 0 means "none". A fresh or refilled combo starts at index
// -1 (nothing shown) unless setRows() is told to keep the chosen key.
//
// closeUp fires every time the drop-down list closes: on a new choice, on the same choice,
// on Escape or a click outside; it is queued until the choice has settled, so key() already
// holds the new row. Changes made by the program (setKey, setCurrentIndex, setRows) never fire
// it.
// Tests act as the user with choose(index), which sets the index and fires closeUp at once.

#include "core/common/LookupRows.h"

#include <QComboBox>

class LookupCombo : public QComboBox
{
    Q_OBJECT
public:
    using Row = LookupRow;

    explicit LookupCombo(QWidget *parent = nullptr);

    // Refills the list. keepKey: stay on the row of the current key when the new list still
    // has it.
    void setRows(const LookupRows &rows, bool keepKey = false);
    // Only the empty entry is left, at index -1.
    void clearRows();

    // Number of table rows (the empty entry not counted).
    int rowCount() const;
    // Key of the current item; -1 for the empty entry or when nothing is chosen.
    qint64 key() const;
    qint64 keyAt(int index) const;
    // Goes to the item of `key` (the empty entry for -1); index -1 when the list lacks it.
    // Returns whether the key was found.
    bool setKey(qint64 key);

    // Typing a character while the box has focus opens the list (otherwise typing does
    // nothing: a closed box never changes its choice without a close-up).
    void setTypingOpensList(bool on) { m_typingOpensList = on; }

    // As if the user had chosen item `index` from the list and it had closed.
    void choose(int index);

    void showPopup() override;
    void hidePopup() override;

signals:
    void closeUp();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    bool m_popupOpen = false;
    bool m_typingOpensList = false;
};
