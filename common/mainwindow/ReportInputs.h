#pragma once
// What the report page does with its inputs, apart from any window: the prompt
// that counts as empty, the checks and quoting of each kind's make button, the
// names of a run's files, the organisation names and discipline names a run
// starts with, the pickers' expressions and the subject-class tree.
#include "common/mainwindow/ReportRequest.h"
#include "common/settings/ReportCodes.h"
#include "common/settings/SharedRecords.h"
#include "platform/Clock.h"
#include "platform/StringList.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

// The window's name for the five inputs as a tab's fields give them.
using ReportInputs = TFiveElement;

// The kind tabs: organisation, person, topic, fund, discipline, combined.
inline constexpr int KindTabCount = 6;
inline constexpr int KindTabOrganisation = 0;
inline constexpr int KindTabPerson = 1;
inline constexpr int KindTabTopic = 2;
inline constexpr int KindTabFund = 3;
inline constexpr int KindTabDiscipline = 4;
inline constexpr int KindTabCombined = 5;

struct KindTabInfo {
    const char* caption;
    const char* prefix; // of the tab's control names ("JG" ...)
    ReportKind kind;
    ReportElement main; // the element of the tab's main field
    // The elements of the tab's fields: the main one, then the extension ones
    // in the order they stand.
    std::vector<ReportElement> fields;
    const char* wordLabel; // label of the proposed Word file; "" without one
};
// Tab 0..5; other numbers are clipped into that range.
const KindTabInfo& KindTab(int tab);
// "JG", "RW", "ZT", "JJ", "XK".
const char* ElementPrefix(ReportElement element);
// The prompt Tag (1..5) of an element's fields.
int PromptTagOf(ReportElement element);

// The text a field stands for: trimmed, and "" while it is its prompt.
std::string EffectiveText(std::string_view text, int promptTag);

// Two or more blanks or control characters in a row.
bool HasRepeatedBlanks(std::string_view text);
// Both "+"-lists' trimmed non-empty names, sorted, each once, joined by "+".
std::string MergeNames(std::string_view a, std::string_view b);

// The names of the class codes of an "OR"-expression, joined by "+"; a code
// the table does not know gives an empty name. The discipline check refuses
// an expression whose names come out empty.
std::string OrTermsToValues(std::string_view expression, const TStringList& table);

// What a make button does with its kind's inputs.
struct MakePlan {
    ReportKind Kind = ReportKind::Combined;
    int BusyIndex = 0;
    int SearchMode = 0;
    bool ProcessPaneFlag = false;
    // Not empty: shown to the user; nothing starts.
    std::string Refusal;
    bool RefusalAsPopup = false; // the corner pop-up instead of a box
    // The trimmed texts of the tab's fields as they were typed.
    TFiveElement Typed;
    // Quoted and cleaned; elements the tab has no field of stay "".
    TFiveElement Inputs;
    // The current-report expressions the launch sets; "" keeps the previous.
    TFiveElement CurrentQueries;
};
// inputs: the effective texts of the tab's fields (other elements ignored).
MakePlan PlanMakeReport(int kindTab, const TFiveElement& inputs);

// What StartReport derives from a plan's inputs.
struct RunPreparation {
    std::string Refusal; // not empty: shown; nothing starts
    std::string DisciplineText;
    // The inputs the run gets: the plan's, with the organisation's names
    // cleaned, sorted, each once, "+"-joined, and the discipline between
    // double quotes when given.
    TFiveElement Inputs;
    std::string OrgRestriction; // the searches' restriction text
    std::string OrgNames;       // every name as given, "+"-joined
    std::string OrgQuery;       // "(" organisation ")"
};
// classTable: lines of class code "=" name. dropContaining: a name that
// contains another of the names goes.
RunPreparation PrepareRun(const TFiveElement& inputs, const TStringList& classTable,
                          bool dropContaining);

// The current-report expressions a run of the plan starts with: the plan's
// where it has one, the earlier ones otherwise; the organisation's query and
// names are the preparation's once it passed.
ReportQueries RunQueries(const MakePlan& plan, const RunPreparation& prep,
                         const ReportQueries& earlier);

// Each given input (trimmed, not empty) in brackets as its query, the
// earlier query for the others; the organisation names stay the earlier.
ReportQueries BracketedQueries(const TFiveElement& inputs, const ReportQueries& earlier);

// The note of the active search extensions for the status bar; "" for none.
std::string ExtensionNote(int autoOrgExt, int autoKeyExt, int autoEnDictExt, int autoEnOrgExt);

// The three organisation-extension entries act as one choice (0 automatic,
// 1 asked, 2 none): the ticks after a click on an entry, and the value the
// setting takes. Unticking leaves "none" ticked when no other is.
struct OrgExtChoice {
    std::array<bool, 3> ticks{};
    int value = 2;
};
OrgExtChoice ClickOrgExtEntry(std::array<bool, 3> ticks, int clicked);

// The format code of "分析报告" by [IsShow] ReportType (-1 counts as 0).
std::string AnalysisFormat(int reportType, int kindTab);
// The fund and combined kinds make the classic editions only; the others make
// analysis reports.
bool MakesAnalysisReports(int kindTab);

// A tab's temporary report file: unique per tab and run, and still a
// "TempRpt" file the close-time clean-up finds. extension with its ".".
std::string TempReportFile(const std::string& folder, const DateTime& date,
                           const std::string& tabTag, int runNumber, std::string_view extension);
// Cut at a character boundary to at most maxBytes, with the characters a
// file name cannot hold or that lead out of its folder made "_".
std::string CleanFileNamePart(std::string_view text, size_t maxBytes);
// The Word file the save dialog proposes for the tab's main text.
std::string ProposedWordFileName(int kindTab, std::string_view mainText, const DateTime& date);

// --- the element pickers ---
// Modes: 0 organisation, 1 person, 2 topic word, 3 fund, 4 subject class.
inline constexpr int PickerModeClasses = 4;
int PickerModeOf(ReportElement element);
// The navigation query of a mode's keyword and its guidance request type (1..4).
std::string NaviQuery(int mode, std::string_view keyword);
const char* NaviEmptyMessage(int mode);
const char* NaviUntickedMessage(int mode);
// " OR (" entry ")" for each entry without brackets, the first "OR" and what
// stands before it cut off, every blank removed: "(A)OR(B)".
std::string CheckedNaviExpression(const std::vector<std::string>& ticked);
// The preset a field gives its navigation: "" when it holds "+" or "*".
std::string NaviPreset(std::string_view effectiveText);
// Whether a pick of the mode goes into a field on the kind tab.
bool PickerWritesOnTab(int mode, int kindTab);
// The field's new text: the pick alone when the field was empty or is to be
// cleared; else "(" old " OR " pick ")", or without the brackets when bare.
std::string MergePicked(std::string_view oldEffective, std::string_view picked, bool clearOld,
                        bool bare);

// The subject-class tree of CategoryResource.xml: classes, each followed by
// its sub-classes.
struct ClassNode {
    std::string Id;
    std::string Name;
    int Parent = -1; // index of the class of a sub-class; -1 for a class
};
// Empty when the file is missing or not XML.
std::vector<ClassNode> ReadCategoryTree(const std::string& fileName);
// One line per node: code "=" name, in tree order.
THashedStringList CategoryLines(const std::vector<ClassNode>& nodes);
// Tick state of a node as the tree shows it.
enum class TickState { Off, Partly, On };
// The codes of the ticked classes, and of the ticked sub-classes of partly
// ticked classes, joined by " OR ".
std::string CheckedClassCodes(const std::vector<ClassNode>& nodes,
                              const std::vector<TickState>& ticks);

// The class table of the discipline check: filled from the tree the first
// time it is needed, and again whenever the class picker opens. UI thread.
THashedStringList& CategoryIdList();
// Loads CategoryIdList from the file when it is still empty.
void EnsureCategoryIdList(const std::string& fileName);

} // namespace korim
