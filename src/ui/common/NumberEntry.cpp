#include "ui/common/NumberEntry.h"

#include "core/common/Numbers.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

namespace NumberEntry {

bool allows(QChar c, Minus minus)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return true;
    if (c == QLatin1Char('-'))
        return minus != Minus::None;
    return c == Numbers::decimalSeparator();
}

bool allowsAll(const QString &text, Minus minus)
{
    for (const QChar c : text)
        if (!allows(c, minus))
            return false;
    return true;
}

bool keyAccepted(const QString &typed, const QString &staying, bool caretAtStart, Minus minus)
{
    if (typed.isEmpty())
        return true;
    const QChar c = typed.at(0);
    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
        return true;
    // A key that writes several characters at once is held to the characters alone.
    if (typed.size() > 1)
        return allowsAll(typed, minus);
    if (!allows(c, minus))
        return false;
    if (c == Numbers::decimalSeparator())
        return !staying.contains(c);
    if (c == QLatin1Char('-') && minus == Minus::Leading)
        return caretAtStart && !staying.contains(c);
    return true;
}

Filter::Filter(QLineEdit *edit, Minus minus)
    : QObject(edit)
    , m_edit(edit)
    , m_minus(minus)
{
    edit->installEventFilter(this);
}

bool Filter::filterKey(QKeyEvent *e) const
{
    if (e->matches(QKeySequence::Paste))
        return refuses(QGuiApplication::clipboard()->text());
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    QString staying = m_edit->text();
    if (m_edit->hasSelectedText())
        staying.remove(m_edit->selectionStart(), m_edit->selectedText().size());
    const bool caretAtStart = m_edit->cursorPosition() == 0 && !m_edit->hasSelectedText();
    return !keyAccepted(e->text(), staying, caretAtStart, m_minus);
}

void Filter::showContextMenu(const QPoint &globalPos)
{
    // The edit's own menu, with its paste held to the rule. Its paste action is the one wired to
    // the edit's paste slot.
    QMenu *menu = m_edit->createStandardContextMenu();
    for (QAction *a : menu->actions()) {
        if (!disconnect(a, SIGNAL(triggered()), m_edit, SLOT(paste()))
            && !disconnect(a, &QAction::triggered, m_edit, &QLineEdit::paste))
            continue;
        a->setEnabled(a->isEnabled() && !refuses(QGuiApplication::clipboard()->text()));
        connect(a, &QAction::triggered, m_edit, [this] {
            if (!refuses(QGuiApplication::clipboard()->text()))
                m_edit->paste();
        });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

static bool bringsText(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

bool Filter::eventFilter(QObject *watched, QEvent *event)
{
    // The edit still sends events (hide, focus out) from its base destructor, when it is no
    // longer a line edit: it is looked at only for the events that bring text.
    if (watched != m_edit || !bringsText(event->type()) || m_edit->isReadOnly())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return filterKey(static_cast<QKeyEvent *>(event));
    case QEvent::MouseButtonRelease: {
        // A middle click pastes the selection clipboard where there is one.
        const QClipboard *clipboard = QGuiApplication::clipboard();
        return static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton
            && clipboard->supportsSelection() && refuses(clipboard->text(QClipboard::Selection));
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        if (!e->mimeData()->hasText() || !refuses(e->mimeData()->text()))
            return false;
        e->ignore();
        return true;
    }
    case QEvent::InputMethod: {
        auto *e = static_cast<QInputMethodEvent *>(event);
        if (refuses(e->commitString()))
            e->setCommitString(QString());
        return false;
    }
    case QEvent::ContextMenu:
        if (m_edit->contextMenuPolicy() != Qt::DefaultContextMenu)
            return false;
        showContextMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    default:
        return false;
    }
}

} // namespace NumberEntry
