/*
 * Turns the five report inputs into what a run needs, using two tables indexed by kind tab: Rules
 * for checks and quoting, and Tabs for fields and labels. A make button uses PlanMakeReport first,
 * then PrepareRun on the plan's inputs, then RunQueries, which combines both with the earlier
 * queries. The picker helpers build and merge navigation expressions. The subject-class tree is
 * read from XML into nodes whose code "=" name lines fill a single process-wide list the first
 * time it is needed.
 */
#include "common/mainwindow/ReportInputs.h"

#include "common/mainwindow/MainWindow.h"
#include "common/settings/InputPrompts.h"
#include "common/text/TextHelpers.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <algorithm>
#include <utility>

namespace korim {

namespace {

using E = ReportElement;

// How a make button wraps a non-empty input before the run gets it.
enum class Quote { None, Quotes, BracketQuotes };

// One row per kind tab. required holds an element index that is cast to ReportElement. busyIndex,
// searchMode and processPaneFlag are copied into the plan unchanged.
struct KindRules {
    std::array<Quote, ReportElementCount> quote;
    // The element the report cannot do without; -1: any one of them will do.
    int required;
    const char* requiredMessage;
    bool bracketCurrentQueries; // the current-report expressions get "(" ")"
    bool checkTopicBlanks;
    bool cleanOrganisation; // "!", "@", "#", "%", "&" become blanks
    bool processPaneFlag;
    int busyIndex;
    int searchMode;
};

// The one-letter aliases keep each quote column of the Rules rows on one line.
constexpr Quote N = Quote::None;
constexpr Quote Q = Quote::Quotes;
constexpr Quote B = Quote::BracketQuotes;

// By kind tab; the quote columns follow ReportElement.
const KindRules Rules[KindTabCount] = {
    {{N, N, N, N, N},
     0,
     "生成机构报告必须填写机构名称！",
     true,
     false,
     false,
     false,
     BusyOrganisation,
     1},
    {{Q, Q, Q, Q, N}, 1, "生成人物报告必须填写人物姓名！", true, false, true, false, BusyPerson, 2},
    {{N, N, Q, N, N}, 2, "生成主题报告必须填写主题词！", true, true, false, false, BusyTopic, 3},
    {{N, N, B, B, N}, 3, "生成基金报告必须填写基金名称！", false, false, false, true, BusyFund, 4},
    {{N, N, N, N, N},
     4,
     "生成学科报告必须填写学科分类名称！",
     true,
     false,
     false,
     false,
     BusyDiscipline,
     5},
    {{B, B, B, B, N},
     -1,
     "生成报告核心要素不可均为空，请输入",
     false,
     false,
     false,
     true,
     BusyComprehensive,
     0},
};

// fields limits which inputs PlanMakeReport reads for a tab; any other element is dropped. The
// fund and combined rows have an empty wordLabel.
const KindTabInfo Tabs[KindTabCount] = {
    {"机构分析",
     "JG",
     ReportKind::Organisation,
     E::Organisation,
     {E::Organisation, E::Topic, E::Discipline, E::Fund},
     "机构创新报告"},
    {"人物分析",
     "RW",
     ReportKind::Person,
     E::Person,
     {E::Person, E::Organisation, E::Discipline, E::Fund, E::Topic},
     "人物创新报告"},
    {"科研主题分析",
     "ZT",
     ReportKind::Topic,
     E::Topic,
     {E::Topic, E::Discipline, E::Fund},
     "主题创新报告"},
    {"基金项目分析", "JJ", ReportKind::Fund, E::Fund, {E::Fund, E::Topic, E::Discipline}, ""},
    {"学科分析", "XK", ReportKind::Discipline, E::Discipline, {E::Discipline}, "学科创新报告"},
    {"组合应用",
     "ZH",
     ReportKind::Combined,
     E::Organisation,
     {E::Organisation, E::Person, E::Discipline, E::Fund, E::Topic},
     ""},
};

// Indexed by the ReportElement value, so this order must follow the enum.
constexpr const char* ElementPrefixes[ReportElementCount] = {"JG", "RW", "ZT", "JJ", "XK"};

std::string Quoted(const std::string& text, Quote quote) {
    // An empty input stays empty, so an unused field never becomes a pair of bare quotes. For
    // example, "Li" becomes "\"Li\"" under Quotes and "(\"Li\")" under BracketQuotes.
    if (text.empty())
        return text;
    switch (quote) {
    case Quote::Quotes:
        return "\"" + text + "\"";
    case Quote::BracketQuotes:
        return "(\"" + text + "\")";
    case Quote::None:
        break;
    }
    return text;
}

std::string ReplaceEach(std::string text, std::initializer_list<const char*> from,
                        std::string_view to) {
    // Each replacement works on the result of the previous one, in the given order.
    for (const char* f : from)
        text = ReplaceAll(text, f, to);
    return text;
}

size_t Index(ReportElement element) {
    return static_cast<size_t>(element);
}

// The node's name: the first child's first child carries it.
std::string NodeName(const XmlNode& node) {
    return node.FirstChild().FirstChild().Attribute("myValue");
}

// The class elements below a holder; nodes without a code are not classes.
std::vector<XmlNode> ClassElements(const XmlNode& holder) {
    std::vector<XmlNode> classes;
    // Only element nodes with a myID attribute pass, so text and comment nodes are skipped.
    for (const XmlNode& child : holder.ChildNodes())
        if (child.Type() == XmlNodeType::Element && child.HasAttribute("myID"))
            classes.push_back(child);
    return classes;
}

} // namespace

const KindTabInfo& KindTab(int tab) {
    // Out-of-range tabs are clipped: -3 gives tab 0 and 9 gives tab 5.
    return Tabs[std::clamp(tab, 0, KindTabCount - 1)];
}

const char* ElementPrefix(ReportElement element) {
    return ElementPrefixes[Index(element)];
}

int PromptTagOf(ReportElement element) {
    // Elements 0..4 map to prompt tags 1..5.
    return static_cast<int>(element) + 1;
}

std::string EffectiveText(std::string_view text, int promptTag) {
    std::string trimmed = Trim(text);
    const std::string_view prompt = InputPrompt(promptTag);
    // Both sides are trimmed before the comparison, so a field showing its prompt with extra
    // blanks still counts as empty. An empty prompt never blanks a field.
    if (!prompt.empty() && trimmed == Trim(prompt))
        return {};
    return trimmed;
}

bool HasRepeatedBlanks(std::string_view text) {
    // Each byte is compared with the one before it. The unsigned cast keeps bytes above 127 from
    // counting as blanks, but any byte up to ' ' counts, so a tab followed by a space is refused.
    for (size_t i = 1; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i - 1]) <= ' ' &&
            static_cast<unsigned char>(text[i]) <= ' ')
            return true;
    return false;
}

std::string MergeNames(std::string_view a, std::string_view b) {
    TStringList names;
    // Sorting makes the joined result come out in ascending order whatever order the two lists
    // had.
    names.SetSorted(true);
    for (std::string_view list : {a, b}) {
        const TStringList pieces = SplitToList(list, "+");
        for (const std::string& piece : pieces.Lines()) {
            const std::string name = Trim(piece);
            if (!name.empty())
                names.Add(name);
        }
    }
    return names.Joined("+");
}

std::string OrTermsToValues(std::string_view expression, const TStringList& table) {
    std::vector<std::string> names;
    const TStringList terms = SplitText(expression, "OR");
    for (const std::string& piece : terms.Lines()) {
        // The pickers join their picks in brackets: "((A OR B) OR C)".
        const int at = table.IndexOfName(Trim(RemoveParentheses(piece)));
        // An unknown code keeps its slot with an empty name, so a single unknown code gives an
        // empty result, which PrepareRun refuses.
        names.push_back(at < 0 ? std::string() : table.ValueFromIndex(at));
    }
    return Join(names, "+");
}

MakePlan PlanMakeReport(int kindTab, const TFiveElement& inputs) {
    const int tab = std::clamp(kindTab, 0, KindTabCount - 1);
    const KindRules& rules = Rules[tab];
    const KindTabInfo& info = Tabs[tab];
    MakePlan plan;
    plan.Kind = info.kind;
    plan.BusyIndex = rules.busyIndex;
    plan.SearchMode = rules.searchMode;
    plan.ProcessPaneFlag = rules.processPaneFlag;

    TFiveElement raw;
    // Only the tab's own fields are copied, so elements the tab has no field for stay empty in
    // every later step.
    for (ReportElement element : info.fields)
        raw[element] = Trim(inputs[element]);
    // Typed is set before any check, so it is filled even when the plan is refused.
    plan.Typed = raw;

    // Only the topic row enables this check. The text is already trimmed, so leading and trailing
    // blanks do not count.
    if (rules.checkTopicBlanks && HasRepeatedBlanks(raw.TopicText)) {
        plan.Refusal = "连续空格数量不能大于1个！";
        plan.RefusalAsPopup = true;
        return plan;
    }
    // Only the combined tab has required -1, and it is refused only when every element is empty.
    const bool missing =
        rules.required >= 0
            ? raw[static_cast<ReportElement>(rules.required)].empty()
            : std::all_of(AllReportElements.begin(), AllReportElements.end(),
                          [&raw](ReportElement element) { return raw[element].empty(); });
    if (missing) {
        plan.Refusal = rules.requiredMessage;
        return plan;
    }

    for (ReportElement element : AllReportElements)
        plan.Inputs[element] = Quoted(raw[element], rules.quote[Index(element)]);
    // Only the person row sets cleanOrganisation. The characters are replaced after quoting, so
    // the quotes stay.
    if (rules.cleanOrganisation)
        plan.Inputs.OrgText = ReplaceEach(plan.Inputs.OrgText, {"!", "@", "#", "%", "&"}, " ");
    // Empty elements leave their query empty, which tells RunQueries to keep the earlier
    // expression. The fund and combined rows skip Parenthesize because their bracket quoting
    // already adds brackets.
    for (ReportElement element : AllReportElements) {
        const std::string& value = plan.Inputs[element];
        if (!value.empty())
            plan.CurrentQueries[element] =
                rules.bracketCurrentQueries ? Parenthesize(value) : value;
    }
    return plan;
}

RunPreparation PrepareRun(const TFiveElement& inputs, const TStringList& classTable,
                          bool dropContaining) {
    RunPreparation prep;
    prep.Inputs = inputs;
    const std::string& discipline = inputs.DisciplineText;
    // On a refusal the early return leaves the organisation fields empty, and RunQueries then
    // keeps the earlier organisation query.
    if (!discipline.empty()) {
        prep.DisciplineText = OrTermsToValues(discipline, classTable);
        if (prep.DisciplineText.empty()) {
            prep.Refusal = "无效的学科分类号，请重新输入！";
            return prep;
        }
        prep.Inputs.DisciplineText = "\"" + discipline + "\"";
    }

    const std::string& organisation = inputs.OrgText;
    // In the restriction text, brackets and "/" become blanks, while title marks and square
    // brackets are removed. In cleaned, all of them are removed. For example, "A(B)" gives the
    // restriction "A B " and the name "AB".
    prep.OrgRestriction = ReplaceEach(ReplaceEach(organisation, {"(", ")", "（", "）", "/"}, " "),
                                      {"《", "》", "[", "]"}, "");
    const std::string cleaned =
        ReplaceEach(organisation, {"(", ")", "（", "）", "《", "》", "[", "]", "/"}, "");
    const TStringList names = SplitTextEx(cleaned, "+", false);
    prep.OrgNames = names.Joined("+");
    // With dropContaining set, a name that contains another of the names is dropped before the
    // sorted unique join.
    prep.Inputs.OrgText = JoinSortedUnique(dropContaining ? RemoveContainedItems(names) : names);
    // An empty organisation restricts nothing: no "()" query.
    if (!prep.Inputs.OrgText.empty())
        prep.OrgQuery = Parenthesize(prep.Inputs.OrgText);
    return prep;
}

ReportQueries RunQueries(const MakePlan& plan, const RunPreparation& prep,
                         const ReportQueries& earlier) {
    const auto planned = [](const std::string& query, const std::string& before) {
        return query.empty() ? before : query;
    };
    const TFiveElement& queries = plan.CurrentQueries;
    ReportQueries run = earlier;
    run.Org = planned(queries.OrgText, earlier.Org);
    run.Person = planned(queries.PersonText, earlier.Person);
    run.Topic = planned(queries.TopicText, earlier.Topic);
    run.Fund = planned(queries.FundText, earlier.Fund);
    run.Discipline = planned(queries.DisciplineText, earlier.Discipline);
    // Once the preparation passed, its organisation query replaces the earlier one even when
    // empty, so an empty organisation leaves run.Org as "".
    if (prep.Refusal.empty()) {
        run.Org = prep.OrgQuery;
        run.OrgNames = prep.OrgNames;
    }
    return run;
}

ReportQueries BracketedQueries(const TFiveElement& inputs, const ReportQueries& earlier) {
    // Member pointers pair each query field with its element, so one loop fills all five.
    const std::pair<std::string ReportQueries::*, ReportElement> given[] = {
        {&ReportQueries::Org, ReportElement::Organisation},
        {&ReportQueries::Person, ReportElement::Person},
        {&ReportQueries::Topic, ReportElement::Topic},
        {&ReportQueries::Fund, ReportElement::Fund},
        {&ReportQueries::Discipline, ReportElement::Discipline}};
    ReportQueries queries = earlier;
    for (const auto& [query, element] : given)
        if (const std::string value = Trim(inputs[element]); !value.empty())
            queries.*query = "(" + value + ")";
    return queries;
}

std::string ExtensionNote(int autoOrgExt, int autoKeyExt, int autoEnDictExt, int autoEnOrgExt) {
    TStringList names;
    // Any value but 2 enables the organisation note; the other three settings count only at 1. For
    // example, (0, 1, 0, 0) gives a note with two names.
    if (autoOrgExt != 2)
        names.Add("相似机构");
    if (autoKeyExt == 1)
        names.Add("模糊检索");
    if (autoEnDictExt == 1)
        names.Add("英文主题词");
    if (autoEnOrgExt == 1)
        names.Add("英文机构名称");
    return names.Count() == 0 ? std::string() : "开启：" + names.Joined("、") + "扩展";
}

OrgExtChoice ClickOrgExtEntry(std::array<bool, 3> ticks, int clicked) {
    OrgExtChoice choice;
    const auto at = static_cast<size_t>(std::clamp(clicked, 0, 2));
    // Clicking an unticked entry ticks it alone, because choice.ticks starts all false, and takes
    // its index as the value.
    if (!ticks[at]) {
        choice.ticks[at] = true;
        choice.value = static_cast<int>(at);
        return choice;
    }
    ticks[at] = false;
    choice.ticks = ticks;
    // Clicking a ticked entry unticks it. For example, {true, false, false} with a click on 0
    // gives {false, false, true} and value 2. Entry 0 wins over entry 1 when both stay ticked.
    if (!ticks[0] && !ticks[1])
        choice.ticks[2] = true;
    choice.value = ticks[0] ? 0 : ticks[1] ? 1 : 2;
    return choice;
}

std::string AnalysisFormat(int reportType, int kindTab) {
    // Every type but 1 and 2, including -1 and 0, gets the Flash format.
    switch (reportType) {
    case 1:
        return FormatHtmlPictures;
    case 2:
        return MakesAnalysisReports(kindTab) ? FormatWord : FormatSimple;
    default:
        return FormatHtmlFlash;
    }
}

bool MakesAnalysisReports(int kindTab) {
    // Any other number, including one out of range, counts as making analysis reports.
    return kindTab != KindTabFund && kindTab != KindTabCombined;
}

std::string TempReportFile(const std::string& folder, const DateTime& date,
                           const std::string& tabTag, int runNumber, std::string_view extension) {
    // No separator is added, so folder must end with one. For example, tag "JG", run 3 and ".htm"
    // give "<folder>TempRpt<digits>_JG_3.htm".
    return folder + "TempRpt" + DateDigits(date) + "_" + tabTag + "_" + IntToStr(runNumber) +
           std::string(extension);
}

std::string CleanFileNamePart(std::string_view text, size_t maxBytes) {
    std::string name = CutBytes(text, maxBytes);
    constexpr std::string_view Unsafe = "/\\:*?\"<>|";
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // A lead byte followed by a valid trail byte is kept whole, so a trail byte equal to '\\'
        // or '|' is not replaced.
        if (IsGbkLeadByte(c) && i + 1 < name.size() &&
            IsGbkTrailByte(static_cast<unsigned char>(name[i + 1]))) {
            ++i; // a trail byte may look like "\" or "|" and stays
            continue;
        }
        // Control characters and the listed characters each become '_'.
        if (c < ' ' || Unsafe.find(static_cast<char>(c)) != std::string_view::npos)
            name[i] = '_';
    }
    // "." and ".." would name a folder.
    if (!name.empty() && name[0] == '.')
        name[0] = '_';
    return name;
}

std::string ProposedWordFileName(int kindTab, std::string_view mainText, const DateTime& date) {
    constexpr size_t WholeUpTo = 20;
    constexpr size_t CutTo = 10;
    // Text up to 20 bytes is kept whole; longer text is cut to 10 bytes, so a 25-byte name keeps
    // 10.
    const std::string name =
        CleanFileNamePart(mainText, mainText.size() <= WholeUpTo ? WholeUpTo : CutTo);
    // A tab with an empty wordLabel gives "name__digits".
    return name + "_" + KindTab(kindTab).wordLabel + "_" + DateDigits(date);
}

int PickerModeOf(ReportElement element) {
    switch (element) {
    case E::Organisation:
        return 0;
    case E::Person:
        return 1;
    case E::Topic:
        return 2;
    case E::Fund:
        return 3;
    case E::Discipline:
        break;
    }
    // Discipline, and any value outside the listed cases, falls through to the class mode.
    return PickerModeClasses;
}

std::string NaviQuery(int mode, std::string_view keyword) {
    const std::string t(keyword);
    switch (mode) {
    // Modes 2 and 4, and any other mode, query the bare keyword.
    case 0:
        return "NAME:" + t + " OR OLDNAME:" + t;
    case 1:
        return "NAME:" + t;
    case 3:
        return "TITLE:\"" + t + "\"";
    default:
        return t;
    }
}

const char* NaviEmptyMessage(int mode) {
    static constexpr const char* Messages[] = {"没有导航到相关机构名称！",
                                               "没有导航到相关人物名称！", "没有导航到相关主题词！",
                                               "没有导航到相关基金名称！"};
    // Out-of-range modes are clipped, so mode 4 gets the message of mode 3.
    return Messages[std::clamp(mode, 0, 3)];
}

const char* NaviUntickedMessage(int mode) {
    static constexpr const char* Messages[] = {
        "请勾选导航列表项的机构名称", "请勾选导航列表项的人物姓名", "请勾选导航列表项的主题词",
        "请勾选导航列表项的基金名称"};
    return Messages[std::clamp(mode, 0, 3)];
}

std::string CheckedNaviExpression(const std::vector<std::string>& ticked) {
    std::string joined;
    for (const std::string& entry : ticked)
        joined += " OR (" + RemoveParentheses(entry) + ")";
    const size_t at = Pos("OR", joined);
    if (at == 0)
        return {};
    // Copying from just past the first "OR" drops the leading " OR ". Removing every blank also
    // joins words inside entries: "(New York)" becomes "(NewYork)".
    return ReplaceAll(CopyFrom(joined, static_cast<long long>(at) + 2), " ", "");
}

std::string NaviPreset(std::string_view effectiveText) {
    // A "+" list or a "*" gives no preset; for example, "A+B" gives "".
    if (Pos("+", effectiveText) > 0 || Pos("*", effectiveText) > 0)
        return {};
    return std::string(effectiveText);
}

bool PickerWritesOnTab(int mode, int kindTab) {
    // Mode 0 writes on the organisation, person and combined tabs. Modes 2 and 3 write on every
    // valid tab but discipline. Mode 4 and other modes write on any valid tab.
    switch (mode) {
    case 0:
        return kindTab == KindTabOrganisation || kindTab == KindTabPerson ||
               kindTab == KindTabCombined;
    case 1:
        return kindTab == KindTabPerson || kindTab == KindTabCombined;
    case 2:
    case 3:
        return kindTab >= 0 && kindTab < KindTabCount && kindTab != KindTabDiscipline;
    default:
        return kindTab >= 0 && kindTab < KindTabCount;
    }
}

std::string MergePicked(std::string_view oldEffective, std::string_view picked, bool clearOld,
                        bool bare) {
    // For example, old "A" with pick "B" gives "(A OR B)", or "A OR B" when bare.
    if (clearOld || oldEffective.empty())
        return std::string(picked);
    const std::string merged = std::string(oldEffective) + " OR " + std::string(picked);
    return bare ? merged : Parenthesize(merged);
}

std::vector<ClassNode> ReadCategoryTree(const std::string& fileName) {
    std::vector<ClassNode> nodes;
    XmlDocument doc;
    // A failed load gives an empty tree, which leaves CategoryIdList empty so that a later call
    // tries again.
    if (!doc.LoadFromFile(fileName))
        return nodes;
    for (const XmlNode& cls : ClassElements(doc.DocumentElement().LastChild())) {
        // The class's index is taken before it is pushed, so each of its sub-classes can point
        // back to it.
        const int parent = static_cast<int>(nodes.size());
        nodes.push_back({cls.Attribute("myID"), NodeName(cls), -1});
        // A class of one child has no sub-class list.
        if (cls.ChildCount() < 2)
            continue;
        for (const XmlNode& sub : ClassElements(cls.LastChild()))
            nodes.push_back({sub.Attribute("myID"), NodeName(sub), parent});
    }
    return nodes;
}

THashedStringList CategoryLines(const std::vector<ClassNode>& nodes) {
    THashedStringList lines;
    for (const ClassNode& node : nodes)
        lines.Add(node.Id + "=" + node.Name);
    return lines;
}

std::string CheckedClassCodes(const std::vector<ClassNode>& nodes,
                              const std::vector<TickState>& ticks) {
    TStringList codes;
    // Only nodes that have both a node and a tick state are looked at.
    for (size_t i = 0; i < nodes.size() && i < ticks.size(); ++i) {
        if (ticks[i] != TickState::On)
            continue;
        const int parent = nodes[i].Parent;
        // A ticked sub-class counts only under a partly ticked class. Under a fully ticked class
        // only the class's code is given, so a class and its sub-class both On yield the class
        // code alone.
        const bool counts = parent < 0 || (static_cast<size_t>(parent) < ticks.size() &&
                                           ticks[static_cast<size_t>(parent)] == TickState::Partly);
        if (counts)
            codes.Add(nodes[i].Id);
    }
    return codes.Joined(" OR ");
}

THashedStringList& CategoryIdList() {
    // A function-local static, so every caller shares one list that is built on the first call.
    static THashedStringList list;
    return list;
}

void EnsureCategoryIdList(const std::string& fileName) {
    // Loading happens only while the list is empty, so a missing file is read again on the next
    // call.
    if (CategoryIdList().Count() == 0)
        CategoryIdList() = CategoryLines(ReadCategoryTree(fileName));
}

} // namespace korim
