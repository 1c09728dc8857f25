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

std::optional<QString> arriving(const QString &text, Minus minus)
{
    const auto blank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r')
            || c == QLatin1Char('\n');
    };
    qsizetype from = 0, to = text.size();
    while (from < to && blank(text.at(from)))
        ++from;
    while (to > from && blank(text.at(to - 1)))
        --to;
    QString kept = text.sliced(from, to - from);
    if (!allowsAll(kept, minus))
        return std::nullopt;
    return kept;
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

static std::function<std::optional<QString>()> &selectionSource()
{
    static std::function<std::optional<QString>()> source;
    return source;
}

std::optional<QString> selectionText()
{
    if (const auto &source = selectionSource())
        return source();
    const QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        return std::nullopt;
    return clipboard->text(QClipboard::Selection);
}

void setSelectionSource(std::function<std::optional<QString>()> source)
{
    selectionSource() = std::move(source);
}

Filter::Filter(QLineEdit *edit, Minus minus)
    : QObject(edit)
    , m_edit(edit)
    , m_minus(minus)
{
    edit->installEventFilter(this);
}

bool Filter::pasteHandled()
{
    const QString text = QGuiApplication::clipboard()->text();
    const std::optional<QString> kept = taken(text);
    if (kept && *kept == text)
        return false;
    if (kept)
        m_edit->insert(*kept);
    return true;
}

void Filter::pasteSelection(const QString &text)
{
    const std::optional<QString> kept = taken(text);
    if (!kept || kept->isEmpty())
        return;
    // A middle click pastes at the caret its press has put, not over the selection.
    m_edit->deselect();
    m_edit->insert(*kept);
}

bool Filter::filterKey(QKeyEvent *e)
{
    if (e->matches(QKeySequence::Paste))
        return pasteHandled();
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
        a->setEnabled(a->isEnabled() && taken(QGuiApplication::clipboard()->text()));
        connect(a, &QAction::triggered, m_edit, [this] {
            if (!pasteHandled())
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

// A greyed or read-only box takes no text by any route. The filter sees an event before a
// disabled widget drops it, so nothing of its own (its pastes, its menu, its trimmed drop) may
// run then. Drags and an input method's commit are refused here whatever the edit would do:
// Qt's line edit takes a commit even when it is disabled or read-only.
static bool refusedWhileClosed(QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
        event->ignore();
        return true;
    default:
        // Keys, mouse buttons and the context menu: a disabled widget drops them, and a
        // read-only edit pastes nothing and offers no Paste.
        return false;
    }
}

bool Filter::eventFilter(QObject *watched, QEvent *event)
{
    // The edit still sends events (hide, focus out) from its base destructor, when it is no
    // longer a line edit: it is looked at only for the events that bring text.
    if (watched != m_edit || !bringsText(event->type()))
        return false;
    if (!m_edit->isEnabled() || m_edit->isReadOnly())
        return refusedWhileClosed(event);
    switch (event->type()) {
    case QEvent::KeyPress:
        return filterKey(static_cast<QKeyEvent *>(event));
    case QEvent::MouseButtonRelease: {
        // A middle click pastes the selection clipboard where there is one; always here, so
        // that what lands is what the rule let through.
        if (static_cast<QMouseEvent *>(event)->button() != Qt::MiddleButton)
            return false;
        const std::optional<QString> selection = selectionText();
        if (!selection)
            return false;
        pasteSelection(*selection);
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        if (!e->mimeData()->hasText())
            return false;
        const QString text = e->mimeData()->text();
        const std::optional<QString> kept = taken(text);
        if (!kept) {
            e->ignore();
            return true;
        }
        if (event->type() != QEvent::Drop || *kept == text)
            return false;
        // The edit drops what the event carries: it gets the same drop with the kept text.
        QMimeData trimmed;
        trimmed.setText(*kept);
        QDropEvent drop(e->position(), e->possibleActions(), &trimmed, e->buttons(), e->modifiers());
        drop.setDropAction(e->dropAction());
        QCoreApplication::sendEvent(m_edit, &drop);
        e->setDropAction(drop.dropAction());
        e->setAccepted(drop.isAccepted());
        return true;
    }
    case QEvent::InputMethod: {
        auto *e = static_cast<QInputMethodEvent *>(event);
        const std::optional<QString> kept = taken(e->commitString());
        if (!kept)
            e->setCommitString(QString());
        else if (*kept != e->commitString())
            e->setCommitString(*kept, e->replacementStart(), e->replacementLength());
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
