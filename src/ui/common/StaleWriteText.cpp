/*
 * Turns a refused write (a StaleWrite) into the message shown to the user. staleWriteText first
 * tries particular, which holds wording for subject and cause pairs met in a single window, and
 * the quote windows' pairs are delegated to quoteFamily. An empty result from either means "no
 * special wording", and staleWriteText then builds a general sentence from the cause. noun, named,
 * goneSo and typedOr are the shared pieces: the row's kind, its quoted name, the "no longer
 * exists" opening and the text the user typed.
 */
#include "ui/common/StaleWriteText.h"

namespace {

using Subject = StaleWrite::Subject;
using Cause = StaleWrite::Cause;

QString s(const char *text) { return QString::fromUtf8(text); }

// The row's kind as a list names it.
QString noun(Subject subject)
{
    switch (subject) {
    case Subject::CalcCenter:
    case Subject::ModelCenter:
        // Several subjects share a word, for example CalcCenter and ModelCenter both read "calc
        // center".
        return s("calc center");
    case Subject::CostElement:
        return s("cost element");
    case Subject::Variable:
        return s("variable");
    case Subject::Rate:
        return s("rate");
    case Subject::QuoteModel:
    case Subject::ModelStructure:
        return s("quote model");
    case Subject::ModelCell:
        return s("calc element");
    case Subject::CenterSum:
    case Subject::ElementSum:
        return s("sum");
    case Subject::Formula:
        return s("formula");
    case Subject::Package:
    case Subject::HeaderPackage:
        return s("package");
    case Subject::Quote:
    case Subject::ScenarioQuote:
    case Subject::QuoteValues:
        return s("quote");
    case Subject::HeaderModel:
        return s("quote model");
    case Subject::Scenario:
    case Subject::PackageScenarios:
        return s("scenario");
    }
    // Reached only for a subject value outside the listed cases.
    return s("row");
}

QString place(Subject subject)
{
    // Only CenterSum counts as a calc center; every other subject reads as a calc element.
    return subject == Subject::CenterSum ? s("This calc center") : s("This calc element");
}

// "The package "PackX"", or "The package" when the window had no name for it.
QString named(const StaleWrite &e)
{
    const QString n = noun(e.subject());
    // Example: subject Package with name "PackX" gives The package "PackX". With an empty name it
    // gives The package.
    return e.name().isEmpty() ? s("The ") + n : s("The %1 \"%2\"").arg(n, e.name());
}

// What the user typed, where the refusal carries it apart from the row's shown name.
QString typedOr(const StaleWrite &e)
{
    // An empty typed text falls back to the shown name.
    return e.typed().isEmpty() ? e.name() : e.typed();
}

// "The package "PackX" no longer exists (it was deleted in another window), so " + what followed.
QString goneSo(const StaleWrite &e, const QString &what)
{
    return named(e) + s(" no longer exists (it was deleted in another window), so ") + what;
}

// The quote windows' refusals: what became of what the user typed, and what to do next.
QString quoteFamily(const StaleWrite &e)
{
    // A pair that has no entry here returns an empty string, and staleWriteText then uses its
    // general wording for the cause.
    switch (e.subject()) {
    case Subject::HeaderModel:
        if (e.cause() == Cause::Gone)
            return goneSo(e, s("the quote was not stored. Choose another model."));
        if (e.cause() == Cause::Incomplete)
            return named(e) + s(" is no longer complete (it was changed in another window), so the "
                                "quote was not created. The model is shown as checked now: complete "
                                "it, or choose another.");
        return {};
    case Subject::HeaderPackage:
        if (e.cause() == Cause::Gone)
            return goneSo(e, s("the quote was not stored. Choose another package, or none."));
        return {};
    case Subject::Quote:
        if (e.cause() == Cause::Gone)
            return goneSo(e, s("nothing was stored. What you typed is kept: \"Create Quote\" creates "
                               "the quote anew from it, \"Cancel\" lets it go."));
        // Only when a stored name is known does the message say what the quote is stored as now.
        if (e.cause() == Cause::Changed)
            return named(e)
                   + (e.stored().isEmpty()
                          ? s(" was changed in another window")
                          : s(" was changed in another window (it is stored as \"%1\" now)").arg(e.stored()))
                   + s(", so nothing was stored. What you typed is kept: press the button again to "
                       "store it over that change, or \"Cancel\" to keep what is stored.");
        return {};
    case Subject::QuoteValues:
        if (e.cause() == Cause::Gone)
            return goneSo(e, s("its values were not stored. They stay on screen: export them to Excel "
                               "if you need them, then close with \"Cancel & Close\"."));
        if (e.cause() == Cause::Changed)
            return named(e) + s(" was changed in another window (its lines were generated again, or "
                                "values were stored there), so your values were not stored. The quote "
                                "is shown as stored now, with the values you typed put back on the "
                                "lines that are still there, over what was stored on them: check them "
                                "and save again, or close with \"Cancel & Close\" to keep what is "
                                "stored.");
        return {};
    case Subject::Package:
        if (e.cause() == Cause::InUse)
            return named(e) + s(" is now used by a quote (one was put into it in another window), so "
                                "it was not deleted. The packages are shown as stored now.");
        return {};
    default:
        return {};
    }
}

// Words for refusals that only one window meets, where the general ones would say less.
QString particular(const StaleWrite &e)
{
    switch (e.subject()) {
    case Subject::CenterSum:
    case Subject::ElementSum:
        switch (e.cause()) {
        case Cause::AlreadyThere:
            // In this message stored() holds the sum already there and name() holds the one that
            // was not added: %1 and %2 take them in that order.
            return place(e.subject())
                   + s(" already has the sum \"%1\" (stored in another window), so \"%2\" was not added. "
                       "The stored sum is shown now; type the new name over it to rename it.")
                         .arg(e.stored(), e.name());
        case Cause::ParentGone:
            return place(e.subject())
                   + s(" is no longer in the model (it was removed in another window), so the sum \"%1\" "
                       "was not added. Choose the model again to see its structure as stored.")
                         .arg(e.name());
        case Cause::Gone:
            // The sum's name can be missing, and the rename target then falls back through typedOr
            // to the name.
            return place(e.subject())
                   + (e.name().isEmpty() ? s(" no longer has the sum it showed")
                                         : s(" no longer has the sum \"%1\"").arg(e.name()))
                   + s(" (it was removed in another window), so it was not renamed to \"%1\". The stored "
                       "state is shown now; type the name again to add it as a new sum.")
                         .arg(typedOr(e));
        default:
            return {};
        }
    // ModelStructure messages never name the item, so they do not use named().
    case Subject::ModelStructure:
        switch (e.cause()) {
        case Cause::Moved:
            return s("The model's structure was changed in another window, so nothing was changed "
                     "here. The structure is shown as stored now; choose the item again.");
        case Cause::ParentGone:
            return s("This model no longer exists (it was deleted in another window), so nothing was "
                     "changed. Choose another model.");
        case Cause::InUse:
            return s("This model is now used in a quote, so its structure cannot be edited any more; "
                     "nothing was changed. The structure is shown as stored.");
        default:
            return {};
        }
    case Subject::ModelCenter:
        if (e.cause() == Cause::AlreadyThere)
            return s("This calc center is already in the model (it was added in another window), so it "
                     "was not added again. The structure is shown as stored now.");
        if (e.cause() == Cause::Gone)
            return named(e) + s(" no longer exists (it was deleted in another window), so it was not "
                                "added to the model. The lists are shown as stored now.");
        return {};
    case Subject::Variable:
        if (e.cause() == Cause::InUse)
            return (e.stored() == e.name()
                        ? named(e) + s(" is now used in model formulas (it was used in another window)")
                        : named(e) + s(" is now named \"%1\" and used in model formulas (it was changed "
                                       "in another window)")
                                         .arg(e.stored()))
                   + s(", so its name and type cannot be changed; nothing was stored. What is stored "
                       "is shown now.");
        return {};
    case Subject::QuoteModel:
        // Here stored() carries the version number and name() the model's name.
        if (e.cause() == Cause::NameTaken)
            return s("Version %1 of the quote model \"%2\" was stored in another window meanwhile, so "
                     "nothing was stored. The models are shown as stored now; add it again to be "
                     "offered the next version number.")
                .arg(e.stored(), e.name());
        return {};
    case Subject::Rate:
        // A kind change and a deletion get the same message, since either way the row is no longer
        // a rate-table variable.
        if (e.cause() == Cause::KindChanged || e.cause() == Cause::Gone)
            return s("The rate \"%1\" is no longer a rate-table variable (it was changed or deleted in "
                     "another window), so the value was not stored. The rates are shown as stored now.")
                .arg(e.name());
        return {};
    case Subject::Quote:
    case Subject::HeaderModel:
    case Subject::HeaderPackage:
    case Subject::QuoteValues:
    case Subject::Package:
        return quoteFamily(e);
    case Subject::Formula:
        // For a formula, name() carries the formula text itself, appended after a blank line so
        // the user can copy it.
        if (e.cause() == Cause::ParentGone)
            return s("This calc element is no longer in the model (it was removed in another window), "
                     "so its formula was not stored. The formula was:\n\n")
                   + e.name();
        if (e.cause() == Cause::Changed)
            return s("The formula of this calc element was changed in another window meanwhile, so "
                     "yours was not stored. The stored formula is:\n\n")
                   + e.stored()
                   + s("\n\nYours stays in the editor: leave the calc element again to store it over "
                       "the stored one, or change it first.");
        return {};
    case Subject::Scenario:
        switch (e.cause()) {
        case Cause::Gone:
            return named(e) + s(" no longer exists (it was deleted in another window), so what was typed or "
                                "chosen for it was not stored. The package's scenarios are shown as stored now.");
        case Cause::ParentGone:
            return s("The package no longer exists (it was deleted in another window), so the scenario \"%1\" "
                     "was not added. Choose another package.")
                .arg(e.name());
        case Cause::Changed:
            return named(e) + s(" was changed in another window (a quote was added to it or removed from it), "
                                "so no quote was removed. Its quotes are shown as stored now; remove them again "
                                "if you still want to.");
        default:
            return {};
        }
    // Every cause gives this text for PackageScenarios, so this subject never reaches the general
    // wording.
    case Subject::PackageScenarios:
        return s("The package's scenarios were changed in another window (one was added, deleted or moved), "
                 "so nothing was changed here. The scenarios are shown as stored now; try again.");
    case Subject::ScenarioQuote:
        switch (e.cause()) {
        case Cause::Gone:
            return named(e) + s(" is no longer in this scenario (it was removed in another window), so nothing "
                                "was stored for it. The scenario's quotes are shown as stored now; add the quote "
                                "again if it belongs there.");
        case Cause::AlreadyThere:
            return named(e) + s(" is already in this scenario (it was added in another window), so nothing was "
                                "added. The scenario's quotes are shown as stored now.");
        case Cause::Moved:
            return named(e) + s(" was moved in another window, so it was not moved here. The scenario's quotes "
                                "are shown as stored now; choose the quote again.");
        default:
            return {};
        }
    default:
        return {};
    }
}

} // namespace

// Example: cause Gone, name "A", typed "B" with no special wording gives: The <noun> "A" no longer
// exists (it was deleted in another window), so it was not renamed to "B". What is stored is shown
// now.
QString staleWriteText(const StaleWrite &e)
{
    const QString words = particular(e);
    if (!words.isEmpty())
        return words;
    const QString shown = s(" What is stored is shown now.");
    switch (e.cause()) {
    case Cause::Gone:
        // Typed text that is empty or equal to the name means nothing was being renamed.
        return goneSo(e, e.typed().isEmpty() || e.typed() == e.name()
                             ? s("nothing was changed.")
                             : s("it was not renamed to \"%1\".").arg(e.typed()))
               + shown;
    case Cause::ParentGone:
        return named(e) + s(" was not stored: what it belongs to was deleted in another window.") + shown;
    case Cause::NameTaken:
        // NameTaken builds its own opening from noun and name instead of named(), and adds advice
        // after the "shown" sentence.
        return s("Another %1 named \"%2\" was stored in another window meanwhile, so nothing was "
                 "stored.")
                   .arg(noun(e.subject()), e.name())
               + shown + s(" Choose another name.");
    case Cause::InUse:
        return named(e) + s(" is now in use (it was used in another window), so nothing was changed.")
               + shown;
    case Cause::Moved:
        return named(e) + s(" was moved in another window, so nothing was changed here.") + shown
               + s(" Choose it again.");
    case Cause::AlreadyThere:
        return named(e) + s(" is already there (it was added in another window), so it was not added "
                            "again.")
               + shown;
    case Cause::Changed:
        return named(e) + s(" was changed in another window, so nothing was changed here.") + shown;
    case Cause::KindChanged:
    case Cause::Incomplete:
        return named(e) + s(" was changed in another window, so nothing was stored.") + shown;
    }
    // Reached only for a cause value outside the listed cases, and it gives the same text as
    // KindChanged.
    return named(e) + s(" was changed in another window, so nothing was stored.") + shown;
}
