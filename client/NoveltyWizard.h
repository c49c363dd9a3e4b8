#pragma once
// The quick novelty search and the five-step wizard without a window: the
// values the steps gather, the step checks, the strategy builder, the search
// addresses, the selection cookies of the service's result page and the
// checks before the Word report. NoveltyWizardPage shows them.
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

struct NoveltyValues;

inline constexpr int KjcxQuickMode = 0;
inline constexpr int KjcxProfessionalMode = 1;

// Placeholder tags of the wizard's inputs (common/settings/InputPrompts.h).
inline constexpr int CxTitleCnTag = 9;
inline constexpr int CxTitleEnTag = 10;
inline constexpr int QuickStrategyTag = 12;
inline constexpr int AutoKeyTag = 13;
inline constexpr int PurposeTag = 14;
inline constexpr int TechPointsTag = 15;
inline constexpr int RequirementsTag = 16;
inline constexpr int StrategyTag = 17;
inline constexpr int KeywordTag = 18;
inline constexpr int KeyPointsTag = 19;

// The result page's cookies and the folder that holds them.
inline constexpr const char* NoveltyCookieFolder = "/cx/";
inline constexpr const char* SelectionCookie = "selectDBMFN";
inline constexpr const char* HitTotalCookie = "AllMFN";

// The eight databases of the scope list (NoveltyDatabases), in list order.
inline constexpr int NoveltyDatabaseCount = 8;
inline constexpr const char* AllNoveltyDatabasesText =
    "中文期刊+学位论文+会议论文+科技成果+中国专利+外国专利+外文期刊+外文会议";
inline constexpr const char* QuickSearchCodes = "204,102,103,104,200,201,202,203";

// What the searches and steps gathered; the Word report takes a copy.
struct NoveltyWizardValues {
    int KjcxMode = KjcxQuickMode;
    std::string KjcxTitleCN; // the quick search keeps its strategy here
    std::string KjcxTitleEN;
    std::string KjcxPurpose;
    std::string KjcxTechPoints;
    std::string KjcxKeyPoints;
    std::string KjcxRequirements;
    int KjcxStartYear = 0; // 0: none
    int KjcxEndYear = 0;
    std::string KjcxStrategies;              // each strategy followed by CR LF
    std::set<std::string> KjcxDatabaseCodes; // ascending text order, each once
    std::string KjcxDatabaseText;
    std::string KjcxAllMfn;
    std::string KjcxWordFile;
};

// Empties the values a mode button starts afresh. The mode, the searched
// databases and the agency of the settings stay.
void ResetNoveltyGlobals(NoveltyWizardValues& values);
// The report's copy of the values.
NoveltyValues NoveltyReportValues(const NoveltyWizardValues& values);

// One caption line per known code, in the set's order, joined with CR LF:
// the database's name padded to 37 bytes, "(", its first year, "~", the
// current year and ")".
std::string BuildDatabaseListText(const std::set<std::string>& codes, int currentYear);

// The codes of the ticked items, in list order, joined with ",".
std::string TickedDatabaseCodes(const std::vector<bool>& ticked);
// The captions of the ticked items joined with "+".
std::string TickedDatabaseText(const std::vector<bool>& ticked);
// The ticks of the items whose caption is one of the "+"-separated parts of
// the text, added to the ticks given.
std::vector<bool> TicksOfText(std::string_view text, std::vector<bool> ticked);

// Adds a strategy unless the same strategy, in any ASCII letter case, is
// already one of the lines.
void AddNoveltyStrategy(std::string& strategies, std::string_view strategy);
// The professional strategy: "*", "+" and "^" written as AND, OR and NOT.
std::string ProfessionalStrategy(std::string_view text);

// Step 4: the scope and the years. A refusal names what the user must mend.
struct ScopeStepResult {
    std::string Refusal; // "" when the step passes
    int StartYear = 0;
    int EndYear = 0;
};
ScopeStepResult CheckScopeStep(std::string_view databaseText, std::string_view startYearText,
                               std::string_view endYearText);

// The strategy builder: adds a term in a field with an operator to the
// strategy. Fields: 0 all, 1 title, 2 keyword, 3 class number, 4 title and
// keyword, 5 title, keyword and class number. Operators: 0 AND, 1 OR, 2 NOT,
// -1 none (the strategy stays).
std::string NoveltyTermExpression(std::string_view term, int field);
struct StrategyEdit {
    enum class Focus { None, Term, Operator };
    std::string Strategy; // the new strategy when Refusal is ""
    std::string Refusal;
    Focus FocusOn = Focus::None;
};
StrategyEdit AddStrategyTerm(std::string_view current, std::string_view term, int field, int op);

// The result page's path and query on the service's site. The quick search
// covers every database, ten records a page, its letters upper-cased.
std::string QuickSearchPath(std::string_view expr);
std::string ProfessionalSearchPath(std::string_view codes, std::string_view expr);

// Builds the search expression until it is non-empty; from the eleventh empty
// result on retry() decides whether to go on. "" when the user gave up.
std::string NoveltyExpressionLoop(const std::function<std::string()>& build,
                                  const std::function<bool()>& retry);

// The value of a cookie in a cookie text ("a=1; b=2"); names match exactly.
std::string NoveltyCookieValue(std::string_view cookieText, std::string_view name);

// The progress of a result page's load: the percent to show, or -1 to hide.
int NoveltySearchProgress(int progress, int maximum);

// Why "输出报告" cannot start now, in the order the user is told; "" when it can.
std::string CheckReportOutput(bool searching, bool reportRunning, std::string_view selection,
                              std::string_view allMfn);

// The auxiliary keywords of a keyword-and-class answer: its "autokey" texts
// read as a "%"-delimited list.
std::vector<std::string> AutoKeywordItems(std::string_view reply);

} // namespace korim
