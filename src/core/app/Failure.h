#pragma once
// The error the core throws for anything the user must be told: a rule that refuses a write, a
// file that cannot be written, and (as Sql::Error) the database engine's own errors. Its text is
// what the default error box shows.

#include <QString>
#include <stdexcept>

class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A write refused because what it would change is no longer as the window loaded it (another
// window stored something else meanwhile). The window drops what was typed for the old state and
// shows the stored one, which the message names.
class StaleWrite : public Failure
{
public:
    using Failure::Failure;
};

// A write meant to change one stored row that changed none: the row was removed meanwhile (in
// another window or program), and reporting success would drop what the user typed.
inline Failure rowNoLongerExists()
{
    return Failure(QStringLiteral("The row to be changed no longer exists."));
}
inline void requireOneRowChanged(int changed)
{
    if (changed != 1)
        throw rowNoLongerExists();
}
