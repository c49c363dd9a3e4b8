/*
 * Turns an organisation or person input into a search expression, runs it through a supplied
 * SimilarSearch, and reads the candidate names out of the reply. ExpandOrgNames ties the
 * expression, the search and the reply parsing together for both modes, and keeps the input as the
 * result when nothing is found. ShowSimilarDialog, SimilarDialogEntries and JoinTicked decide
 * whether a dialog is shown, what it lists, and how the ticked rows become one "+"-joined string.
 * ExpandMakeOrganisation drives a caller-supplied chooser for one kind tab: it tries the
 * organisation expansion first, falls back to the person's organisations, and passes a cancel on
 * as nullopt.
 */
#include "client/SimilarOrgs.h"

#include "common/expr/QueryLanguage.h"
#include "common/mainwindow/MainWindow.h"
#include "common/mainwindow/ReportInputs.h"
#include "common/service/MyFunIISBase.h"
#include "common/service/Replies.h"
#include "common/service/SearchPaging.h"
#include "common/settings/Settings.h"
#include "platform/StringList.h"
#include "platform/Text.h"

#include <algorithm>

namespace korim {

namespace {

// A name without the brackets and quotes the make handler or the user put
// round it; a quote left inside would end the quoted group early.
std::string BareName(std::string_view piece) {
    // Runs of "(", quote and blank are stripped from both ends, then any quote left inside is
    // dropped; e.g. ( "Acme Co" ) gives Acme Co, and A"B gives AB.
    std::string name = Trim(piece);
    size_t begin = 0;
    size_t end = name.size();
    while (begin < end && (name[begin] == '(' || name[begin] == '"' || name[begin] == ' '))
        ++begin;
    while (end > begin && (name[end - 1] == ')' || name[end - 1] == '"' || name[end - 1] == ' '))
        --end;
    return Trim(ReplaceAll(name.substr(begin, end - begin), "\"", ""));
}

std::string NameGroup(const std::string& name) {
    // Acme becomes (NAME:"Acme").
    return "(NAME:\"" + name + "\")";
}

// Characters that would split or escape an organisation name in the run's
// expressions.
std::string BlankSpecials(std::string text) {
    // Each of the five characters becomes a blank, so "A&B" turns into "A B" rather than losing
    // the gap between words.
    for (const char* special : {"!", "@", "#", "%", "&"})
        text = ReplaceAll(text, special, " ");
    return text;
}

bool IsDigits(std::string_view text) {
    // An empty text is not digits, so only a value made wholly of digits is skipped as a count.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::string OrgSearchExpression(std::string_view input) {
    const std::string text = Trim(input);
    // Without a "+" the whole text is one name.
    if (text.find('+') == std::string::npos) {
        const std::string name = BareName(text);
        return name.empty() ? std::string() : NameGroup(name);
    }
    std::string expression;
    // For ("A"+"B") the pieces ("A" and "B") bare to A and B, giving " OR (NAME:"A") OR
    // (NAME:"B")" before the cut; empty pieces such as the middle of A++B add no group.
    for (const std::string& piece : Split(text, "+")) {
        const std::string name = BareName(piece);
        if (!name.empty())
            expression += " OR " + NameGroup(name);
    }
    // " OR " before the first group gives way to a single blank.
    return expression.empty() ? std::string() : expression.substr(3);
}

std::vector<std::string> OrgCandidates(std::string_view reply) {
    // The trimmed values go into a sorted list, so the candidates follow that list's order, not
    // the reply's.
    const TStringList values = CDataValues(reply);
    TStringList sorted;
    sorted.SetSorted(true);
    for (int i = 0; i < values.Count(); ++i)
        sorted.Add(Trim(values[i]));
    std::vector<std::string> candidates;
    for (int i = 0; i < sorted.Count(); ++i) {
        if (IsDigits(sorted[i])) // the hit count of the reply's head
            continue;
        // "@@" is folded to "@" before the split, so B@@A@C yields B, A and C, sorted to A, B, C.
        std::vector<std::string> names = Split(ReplaceAll(sorted[i], "@@", "@"), "@");
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            std::string trimmed = Trim(name);
            if (!trimmed.empty())
                candidates.push_back(std::move(trimmed));
        }
    }
    return candidates;
}

SimilarExpansion ExpandOrgNames(int mode, const std::string& input, const SimilarSearch& search) {
    SimilarExpansion expansion;
    // The result starts as the input, so the chooser can tell "nothing found" by comparing its
    // answer with what it passed in.
    expansion.Result = input;
    if (Trim(input).empty() || !search)
        return expansion;
    if (mode == SimilarModePerson) {
        // Person mode drops quotes and qualifies the terms with NAME; its result stays the input
        // and only the sorted unit names are returned as candidates.
        const TStringList units =
            UnitNameValues(search(QualifyTerms(ReplaceAll(input, "\"", ""), "NAME")));
        for (int i = 0; i < units.Count(); ++i)
            expansion.Candidates.push_back(units[i]);
        std::sort(expansion.Candidates.begin(), expansion.Candidates.end());
        return expansion;
    }
    const std::string expression = OrgSearchExpression(input);
    if (expression.empty())
        return expansion;
    // With candidates the result becomes, e.g., "A+B"; with none it stays the input.
    expansion.Candidates = OrgCandidates(search(expression));
    if (!expansion.Candidates.empty())
        expansion.Result = Join(expansion.Candidates, "+");
    return expansion;
}

SimilarSearch ServiceSimilarSearch(int mode) {
    if (mode == SimilarModePerson) {
        return [](const std::string& expression) {
            return PostSearch("1", "19", expression, "", 0, 200, "2", false);
        };
    }
    return [](const std::string& expression) {
        // The format marker is read from AutoEnOrgExt at each search, not when the search is made.
        return FetchAllPages("mds_org", expression, AutoEnOrgExt == 1 ? "@-JGEXT" : "@-JG", false,
                             {}, CurrentMainWindow()->IsReportBusy())
            .Records;
    };
}

bool ShowSimilarDialog(int mode, int autoOrgExt, int candidateCount) {
    if (mode == SimilarModePerson)
        return candidateCount > 0;
    // With autoOrgExt 1 and a single candidate no dialog is shown for mode 1; mode 3 shows one for
    // any candidate.
    return autoOrgExt == 1 && candidateCount > 1;
}

std::vector<std::string> SimilarDialogEntries(int mode,
                                              const std::vector<std::string>& candidates) {
    std::vector<std::string> entries;
    for (const std::string& candidate : candidates) {
        if (mode == SimilarModePerson) {
            // Person candidates may hold several names joined by "@@"; each becomes its own
            // trimmed entry.
            for (const std::string& piece : Split(ReplaceAll(candidate, "@@", "~"), "~"))
                entries.push_back(Trim(piece));
        } else if (!Trim(candidate).empty() &&
                   std::find(entries.begin(), entries.end(), candidate) == entries.end()) {
            // Organisation entries are deduplicated by exact text, keeping first-seen order.
            entries.push_back(candidate);
        }
    }
    return entries;
}

std::string JoinTicked(const std::vector<std::string>& entries, const std::vector<bool>& ticked) {
    std::vector<std::string> chosen;
    // Only indices present in both vectors count; entries A, B, C ticked true, false, true give
    // "A+C".
    for (size_t i = 0; i < entries.size() && i < ticked.size(); ++i)
        if (ticked[i])
            chosen.push_back(entries[i]);
    return Join(chosen, "+");
}

std::optional<std::string> ExpandMakeOrganisation(int kindTab, const std::string& organisation,
                                                  const std::string& person, int autoOrgExt,
                                                  int autoRwOrgExt, const SimilarChooser& choose) {
    const bool organisationTab = kindTab == KindTabOrganisation;
    const bool personTab = kindTab == KindTabPerson;
    // Tabs of any other kind keep the organisation as given and never call the chooser.
    if (!organisationTab && !personTab && kindTab != KindTabCombined)
        return organisation;

    std::string result = organisation;
    // autoOrgExt 2 turns the organisation expansion off.
    if (!organisation.empty() && autoOrgExt != 2) {
        // The organisation kind's input comes bare; the others come quoted.
        const std::string input = organisationTab ? "(\"" + organisation + "\")" : organisation;
        const std::optional<std::string> chosen = choose(SimilarModeOrg, input);
        // A cancelled dialog cancels the whole report.
        if (!chosen)
            return std::nullopt;
        // Nothing found: the input stays as typed, never with the wrapping
        // that would split badly at a "+".
        if (*chosen != input)
            result = personTab ? MergeNames(organisation, *chosen) : *chosen;
        if (organisationTab)
            result = BlankSpecials(ReplaceAll(ReplaceAll(result, "(", "（"), ")", "）"));
    } else if (organisation.empty() && !organisationTab && !person.empty() && autoRwOrgExt == 1) {
        const std::optional<std::string> chosen = choose(SimilarModePerson, person);
        if (!chosen)
            return std::nullopt;
        // An unchanged answer means nothing was proposed, so the organisation stays empty.
        result = *chosen == person ? std::string() : *chosen;
    }
    // The person tab blanks special characters on whatever result it ends with, including an empty
    // one.
    return personTab ? BlankSpecials(result) : result;
}

} // namespace korim
