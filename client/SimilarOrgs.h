#pragma once
// The expansion of an organisation input into the names the organisation
// database knows for it, and the choices of the dialog that shows them. No
// window here: the dialog (SimilarOrgDialog.h) only renders this.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

// 1: similar organisations of an organisation text; 3: organisations linked
// to a person (author).
inline constexpr int SimilarModeOrg = 1;
inline constexpr int SimilarModePerson = 3;

// The search expression of an organisation input: every name (the input is
// split at "+", also inside the make handler's "(" + quote + ... + quote + ")")
// as its own (NAME:"...") group, several joined by " OR " after one blank.
std::string OrgSearchExpression(std::string_view input);

// The candidate names in an organisation-database reply: the CDATA values
// sorted, each once; the hit-count header the service wraps in CDATA is not
// a name. Each value's "@"-joined names ("@@" for "@"), sorted, non-blank,
// trimmed, in the order of the values.
std::vector<std::string> OrgCandidates(std::string_view reply);

// A search that answers one expression with the service's reply text.
using SimilarSearch = std::function<std::string(const std::string& expression)>;

struct SimilarExpansion {
    std::vector<std::string> Candidates;
    std::string Result; // names joined by "+", or the input when none
    int CandidateCount() const { return static_cast<int>(Candidates.size()); }
};
// ExpandOrgNames of both modes over the given search.
SimilarExpansion ExpandOrgNames(int mode, const std::string& input, const SimilarSearch& search);
// The service's searches: the organisation database (mode 1, the record
// format by autoEnOrgExt) and the author database (mode 3).
SimilarSearch ServiceSimilarSearch(int mode);

// Whether the caller shows the dialog: mode 1 when asked to (autoOrgExt 1)
// and there is more than one candidate; mode 3 when there is any.
bool ShowSimilarDialog(int mode, int autoOrgExt, int candidateCount);

// The entries the dialog lists: mode 1 the non-blank candidates each once;
// mode 3 each candidate split at "~" ("@@" read as "~"), trimmed.
std::vector<std::string> SimilarDialogEntries(int mode, const std::vector<std::string>& candidates);
// Up to ten entries start ticked (and "全选" with them); more start unticked.
inline bool TickAllAtStart(int entries) {
    return entries <= 10;
}
// The ticked entries joined by "+".
std::string JoinTicked(const std::vector<std::string>& entries, const std::vector<bool>& ticked);

// --- the make handlers' organisation step ---
// Asks for the names of one expansion: the input itself when there is
// nothing to choose, the chosen names, or nothing when the user cancelled.
using SimilarChooser =
    std::function<std::optional<std::string>(int mode, const std::string& input)>;
// The organisation a kind tab's report runs with, from the plan's quoted
// organisation and person: expanded (autoOrgExt 0 or 1) on the kinds with an
// organisation input, or proposed from the person's organisations when it is
// empty (autoRwOrgExt 1). Nothing when a dialog was cancelled: no report.
std::optional<std::string> ExpandMakeOrganisation(int kindTab, const std::string& organisation,
                                                  const std::string& person, int autoOrgExt,
                                                  int autoRwOrgExt, const SimilarChooser& choose);

} // namespace korim
