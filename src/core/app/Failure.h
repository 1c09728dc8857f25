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

// A write refused because a fact it relies on is no longer as the window loaded it: another
// window, or another copy of the program on the same file, changed the database meanwhile. It
// carries what was refused and why, not words: the windows say it to the user (see
// staleWriteText) and then show what is stored. Nothing was written.
class StaleWrite : public Failure
{
public:
    // What the refused write was about.
    enum class Subject {
        CalcCenter,     // a calculation centre of the centres' list
        CostElement,    // a cost element of the elements' list
        Variable,       // a variable of the variables' list
        Rate,           // a rate-table variable whose periods were being set
        QuoteModel,     // a quote model (name and version)
        ModelStructure, // the order of a model's centres and cells as the structure window showed it
        ModelCenter,    // a calculation centre as a place of a model
        ModelCell,      // a calc element (centre and cost element) as a place of a model
        CenterSum,      // the named sum of a model's centre
        ElementSum,     // the named sum of a model's cell
        Formula,        // the formula of a model's cell
        Package,
        Quote,
        Scenario,       // a volume scenario of a package
        ScenarioQuote,  // a quote as a row of a scenario
        PackageScenarios, // the scenarios of a package, as many and in the order the tabs showed
        HeaderModel,    // the quote model a quote header is to name
        HeaderPackage,  // the package a quote header is to name
        QuoteValues,    // the values of a quote's lines, as its editor saves them
    };
    // Why it was refused.
    enum class Cause {
        Gone,         // no longer stored: deleted meanwhile
        ParentGone,   // what it belongs to (its model, package, scenario, list) is gone
        NameTaken,    // its name (with its version, for a model) is now another row's
        InUse,        // now used where the change would break what uses it
        Moved,        // no longer where the window showed it
        AlreadyThere, // the place already holds one, stored meanwhile
        Changed,      // a newer value was stored meanwhile
        KindChanged,  // no longer of the kind the window showed (a rate that became manual)
        Incomplete,   // a quote model that is no longer complete (a cell lost its formula)
    };

    StaleWrite(Subject subject, Cause cause, const QString &name = {}, const QString &stored = {},
               const QString &typed = {})
        : Failure(QStringLiteral("Refused a write through a stale picture of the database (%1/%2) %3")
                      .arg(int(subject))
                      .arg(int(cause))
                      .arg(name))
        , m_subject(subject)
        , m_cause(cause)
        , m_name(name)
        , m_stored(stored)
        , m_typed(typed)
    {
    }
    Subject subject() const { return m_subject; }
    Cause cause() const { return m_cause; }
    // The row as the window showed it or the user typed it (a name, a formula), where known.
    QString name() const { return m_name; }
    // What is stored instead, where that helps the user (the sum a place has now).
    QString stored() const { return m_stored; }
    // What the user typed for it, where that differs from name() (the new name of a rename).
    QString typed() const { return m_typed; }

private:
    Subject m_subject;
    Cause m_cause;
    QString m_name;
    QString m_stored;
    QString m_typed;
};

// A write meant to change one stored row that changed none: the row was removed meanwhile (in
// another window or program), and reporting success would drop what the user typed.
// `name` is the row as the window showed it, `typed` what the user typed for it.
inline void requireOneRowChanged(int changed, StaleWrite::Subject subject, const QString &name,
                                 const QString &typed = {})
{
    if (changed != 1)
        throw StaleWrite(subject, StaleWrite::Cause::Gone, name, {}, typed);
}
