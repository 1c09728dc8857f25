#include "ui/common/LookupCombo.h"

#include <QKeyEvent>
#include <QSignalBlocker>

LookupCombo::LookupCombo(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(false);
    setMaxVisibleItems(16);
    clearRows();
}

void LookupCombo::setRows(const LookupRows &rows, bool keepKey)
{
    const qint64 previous = key();
    const bool hadChoice = currentIndex() >= 0;
    const QSignalBlocker block(this);
    QComboBox::clear();
    addItem(QString(), qint64(-1));
    for (const Row &r : rows)
        addItem(r.text, r.key);
    // QComboBox selects the first item it gets; a look-up starts with nothing chosen.
    setCurrentIndex(-1);
    if (keepKey && hadChoice) {
        const int i = findData(previous);
        setCurrentIndex(i);
    }
}

void LookupCombo::clearRows()
{
    setRows({});
}

int LookupCombo::rowCount() const
{
    return qMax(0, count() - 1);
}

qint64 LookupCombo::key() const
{
    return keyAt(currentIndex());
}

qint64 LookupCombo::keyAt(int index) const
{
    if (index < 0 || index >= count())
        return -1;
    const QVariant v = itemData(index);
    return v.isValid() ? v.toLongLong() : -1;
}

bool LookupCombo::setKey(qint64 key)
{
    const QSignalBlocker block(this);
    const int i = findData(key);
    setCurrentIndex(i);
    return i >= 0;
}

void LookupCombo::choose(int index)
{
    setCurrentIndex(index);
    emit closeUp();
}

void LookupCombo::showPopup()
{
    m_popupOpen = true;
    QComboBox::showPopup();
}

void LookupCombo::hidePopup()
{
    QComboBox::hidePopup();
    if (!m_popupOpen)
        return;
    m_popupOpen = false;
    // The list hides before the chosen item becomes current; report once the choice settled.
    QMetaObject::invokeMethod(this, &LookupCombo::closeUp, Qt::QueuedConnection);
}

void LookupCombo::keyPressEvent(QKeyEvent *e)
{
    // Every choice goes through the list, so that each one ends in a close-up: keys that would
    // step through the rows of the closed box open the list instead.
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        showPopup();
        return;
    default:
        break;
    }
    if (!e->text().isEmpty() && e->text().at(0).isPrint()
        && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        if (m_typingOpensList)
            showPopup();
        return; // never a silent choice by the first letter
    }
    QComboBox::keyPressEvent(e);
}

void LookupCombo::wheelEvent(QWheelEvent *e)
{
    e->ignore();
}
