// The report page's input rules without a window: prompts, checks and quoting
// of every make button, the run's names and files, the pickers' expressions
// and the subject-class tree.
#include "common/mainwindow/ReportInputs.h"
#include "common/mainwindow/MainWindow.h"
#include "common/settings/InputPrompts.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "tests/support/NamedCases.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>

namespace korim {

// A failed comparison of inputs shows the five texts.
void PrintTo(const TFiveElement& e, std::ostream* os) {
    *os << ::testing::PrintToString(
        std::array{e.OrgText, e.PersonText, e.TopicText, e.FundText, e.DisciplineText});
}

namespace {

using E = ReportElement;

// Each string is taken by value and moved into the result. The braced list fills the fields in the
// order organisation, person, topic, fund and discipline, which is the order every row of the
// tables below follows.
ReportInputs Inputs(std::string org, std::string person, std::string topic, std::string fund,
                    std::string discipline) {
    return {std::move(org), std::move(person), std::move(topic), std::move(fund),
            std::move(discipline)};
}

// Each field's own prompt, bare or padded with blanks, counts as no input. A prompt that belongs
// to a different field is kept verbatim as text.
TEST(ReportInputs, PromptCountsAsEmptyAndTextIsTrimmed) {
    for (ReportElement element : {E::Organisation, E::Person, E::Topic, E::Fund, E::Discipline}) {
        const int tag = PromptTagOf(element);
        EXPECT_EQ(EffectiveText(InputPrompt(tag), tag), "") << tag;
        EXPECT_EQ(EffectiveText("  " + std::string(InputPrompt(tag)) + " ", tag), "") << tag;
        // Another field's prompt is text there.
        const int other = tag == 1 ? 2 : 1;
        EXPECT_EQ(EffectiveText(InputPrompt(other), tag), InputPrompt(other)) << tag;
    }
    // Tag 3 is used directly. Blanks are trimmed from both ends, and a text made only of tab, CR
    // and LF becomes empty.
    EXPECT_EQ(EffectiveText(" 储能 ", 3), "储能");
    EXPECT_EQ(EffectiveText("\t\r\n", 3), "");
}

// Two whitespace characters side by side count as repeated blanks, whatever mix of blank, tab, CR
// or LF they are. A single leading blank does not count.
TEST(ReportInputs, RepeatedBlanksAndMergedNames) {
    const struct {
        const char* text;
        bool repeated;
    } blanks[] = {{"锂 电池", false}, {"锂  电池", true}, {"锂 \t电池", true},
                  {"a\r\nb", true},   {"", false},        {" a", false}};
    for (const auto& c : blanks)
        EXPECT_EQ(HasRepeatedBlanks(c.text), c.repeated) << c.text;

    // The pieces split at "+" are trimmed, and the empty piece between "++" is dropped. The
    // repeated "北京大学" appears only once in the result.
    EXPECT_EQ(MergeNames("清华大学+北京大学", " 北京大学 ++浙江大学"),
              "北京大学+清华大学+浙江大学");
    EXPECT_EQ(MergeNames("", ""), "");
    // Duplicates are matched without regard to ASCII case, and the first spelling is the one kept.
    EXPECT_EQ(MergeNames("abc", "ABC"), "abc");
}

// The table holds "code=name" lines. Codes in the expression are split at OR, bracket characters
// are ignored, and lookups disregard ASCII case. An unknown code leaves an empty slot, so its "+"
// separator remains: "TP OR X99" gives the name followed by "+", while "X98 OR X99" gives just
// "+".
TEST(ReportInputs, DisciplineCodesBecomeNamesAndAnUnknownCodeAnEmptyName) {
    TStringList table;
    table.SetText("T=工业技术\r\nTP=自动化技术、计算机技术\r\nTP3=计算技术\r\n");
    const struct {
        const char* name;
        const char* expression;
        const char* values;
    } cases[] = {
        {"one code", "TP", "自动化技术、计算机技术"},
        {"two codes", "TP OR TP3", "自动化技术、计算机技术+计算技术"},
        // What two picks leave in a field.
        {"picked twice", "((TP OR T) OR TP3)", "自动化技术、计算机技术+工业技术+计算技术"},
        {"lower case", "tp", "自动化技术、计算机技术"},
        {"one unknown of two", "TP OR X99", "自动化技术、计算机技术+"},
        {"unknown first", "X99 OR TP", "+自动化技术、计算机技术"},
        {"only unknown", "X99", ""},
        {"two unknown", "X98 OR X99", "+"},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrTermsToValues(c.expression, table), c.values) << c.name;
}

// One row per make button and input situation: what the run gets, or why it
// does not start.
struct MakeCase {
    // Used as the test's name and as the message when a comparison fails.
    const char* name;
    // Index of the report page: 0 organisation, 1 person, 2 topic, 3 fund, 4 discipline, 5
    // combined.
    int tab;
    ReportInputs inputs;
    // An empty text means the plan is accepted; any other text is the exact message shown to the
    // user.
    const char* refusal;
    // Whether the refusal is shown as a popup. In this table only the repeated-blank refusal is.
    bool popup;
    // The five inputs after the page's check and quoting. Rows that are refused leave this empty,
    // and it is never compared for them.
    ReportInputs expected;
    // The current-report expressions the plan hands on. The refused rows likewise leave this
    // empty.
    ReportInputs queries;
};
using test::PrintTo;

class MakeReportPlans : public ::testing::TestWithParam<MakeCase> {};

// The rows show how each page treats the inputs differently. The organisation page drops person
// and fund and brackets the rest. The person page quotes every field and turns "&" and "#" into
// blanks. The fund page leaves discipline bare. The discipline page keeps only its own field.
const MakeCase MakeCases[] = {
    {"OrganisationPlain", 0, Inputs("清华大学", "张三", "储能", "", "TP"), "", false,
     Inputs("清华大学", "", "储能", "", "TP"), Inputs("(清华大学)", "", "(储能)", "", "(TP)")},
    {"OrganisationMissing",
     0,
     Inputs("", "", "储能", "", ""),
     "生成机构报告必须填写机构名称！",
     false,
     {},
     {}},
    {"PersonQuotedAndOrgCleaned", 1, Inputs("A&B#大学", "张三", "储能", "863", ""), "", false,
     Inputs("\"A B 大学\"", "\"张三\"", "\"储能\"", "\"863\"", ""),
     Inputs("(\"A B 大学\")", "(\"张三\")", "(\"储能\")", "(\"863\")", "")},
    {"PersonMissing",
     1,
     Inputs("清华大学", "", "", "", ""),
     "生成人物报告必须填写人物姓名！",
     false,
     {},
     {}},
    {"TopicQuoted", 2, Inputs("清华大学", "张三", " 锂离子 电池 ", "", "TM"), "", false,
     Inputs("", "", "\"锂离子 电池\"", "", "TM"), Inputs("", "", "(\"锂离子 电池\")", "", "(TM)")},
    {"TopicRepeatedBlanks",
     2,
     Inputs("", "", "锂离子  电池", "", ""),
     "连续空格数量不能大于1个！",
     true,
     {},
     {}},
    {"TopicMissing",
     2,
     Inputs("", "", "", "", "TM"),
     "生成主题报告必须填写主题词！",
     false,
     {},
     {}},
    {"FundBracketQuoted", 3, Inputs("", "", "储能", "863计划", "TM"), "", false,
     Inputs("", "", "(\"储能\")", "(\"863计划\")", "TM"),
     Inputs("", "", "(\"储能\")", "(\"863计划\")", "TM")},
    {"FundMissing",
     3,
     Inputs("", "", "储能", "", ""),
     "生成基金报告必须填写基金名称！",
     false,
     {},
     {}},
    {"DisciplineOnlyItsField", 4, Inputs("清华大学", "", "储能", "", "TP OR TM"), "", false,
     Inputs("", "", "", "", "TP OR TM"), Inputs("", "", "", "", "(TP OR TM)")},
    {"DisciplineMissing",
     4,
     Inputs("清华大学", "", "", "", ""),
     "生成学科报告必须填写学科分类名称！",
     false,
     {},
     {}},
    {"CombinedAnyOne", 5, Inputs("", "张三", "", "", ""), "", false,
     Inputs("", "(\"张三\")", "", "", ""), Inputs("", "(\"张三\")", "", "", "")},
    {"CombinedNone",
     5,
     Inputs("", "", "", "", ""),
     "生成报告核心要素不可均为空，请输入",
     false,
     {},
     {}},
};

TEST_P(MakeReportPlans, CheckAndQuote) {
    const MakeCase& c = GetParam();
    const MakePlan plan = PlanMakeReport(c.tab, c.inputs);
    EXPECT_EQ(plan.Refusal, c.refusal);
    EXPECT_EQ(plan.RefusalAsPopup, c.popup);
    // The report kind follows from the tab alone, so it is checked for refused rows too.
    EXPECT_EQ(plan.Kind, KindTab(c.tab).kind);
    // A non-empty refusal text ends the case here, because a refused plan's inputs are not
    // meaningful.
    if (*c.refusal)
        return;
    EXPECT_EQ(plan.Inputs, c.expected);
    EXPECT_EQ(plan.CurrentQueries, c.queries);
}

INSTANTIATE_TEST_SUITE_P(Cases, MakeReportPlans, ::testing::ValuesIn(MakeCases), test::CaseName());

// All five inputs are filled so that no page refuses, which lets each row check only what the tab
// decides. The combined page has search mode 0, and only the fund and combined pages set the
// process-pane flag.
TEST(ReportInputs, KindsBusyFlagsSearchModesAndPanes) {
    const struct {
        int tab;
        ReportKind kind;
        int busy;
        int searchMode;
        bool pane;
    } rows[] = {{0, ReportKind::Organisation, BusyOrganisation, 1, false},
                {1, ReportKind::Person, BusyPerson, 2, false},
                {2, ReportKind::Topic, BusyTopic, 3, false},
                {3, ReportKind::Fund, BusyFund, 4, true},
                {4, ReportKind::Discipline, BusyDiscipline, 5, false},
                {5, ReportKind::Combined, BusyComprehensive, 0, true}};
    for (const auto& row : rows) {
        const MakePlan plan = PlanMakeReport(row.tab, Inputs("a", "b", "c", "d", "e"));
        EXPECT_EQ(plan.Kind, row.kind) << row.tab;
        EXPECT_EQ(plan.BusyIndex, row.busy) << row.tab;
        EXPECT_EQ(plan.SearchMode, row.searchMode) << row.tab;
        EXPECT_EQ(plan.ProcessPaneFlag, row.pane) << row.tab;
    }
}

// Brackets and slashes become blanks in the restriction but are removed from the names. For
// example, "(北京)大学" gives " 北京 大学" in the restriction and "北京大学" in the names. The discipline
// codes become their names, and the discipline input itself is quoted.
TEST(ReportInputs, RunPreparationCleansOrganisationsAndChecksDisciplines) {
    TStringList table;
    table.SetText("TP=自动化技术、计算机技术\r\nTM=电工技术\r\n");
    RunPreparation prep = PrepareRun(
        Inputs("(北京)大学+北京大学第一医院+[清华]/大学", "", "", "", "TP OR TM"), table, false);
    EXPECT_EQ(prep.Refusal, "");
    EXPECT_EQ(prep.DisciplineText, "自动化技术、计算机技术+电工技术");
    EXPECT_EQ(prep.Inputs.DisciplineText, "\"TP OR TM\"");
    EXPECT_EQ(prep.OrgRestriction, " 北京 大学+北京大学第一医院+清华 大学");
    EXPECT_EQ(prep.OrgNames, "北京大学+北京大学第一医院+清华大学");
    EXPECT_EQ(prep.Inputs.OrgText, "北京大学+北京大学第一医院+清华大学");
    EXPECT_EQ(prep.OrgQuery, "(北京大学+北京大学第一医院+清华大学)");

    // The longer name that holds another goes; the names as given stay.
    prep = PrepareRun(Inputs("北京大学第一医院+北京大学", "", "", "", ""), table, true);
    EXPECT_EQ(prep.Inputs.OrgText, "北京大学");
    EXPECT_EQ(prep.OrgNames, "北京大学第一医院+北京大学");

    // Empty inputs give an empty organisation query and an empty discipline, and they are not
    // refused.
    prep = PrepareRun(Inputs("", "", "", "", ""), table, false);
    EXPECT_EQ(prep.OrgQuery, "");
    EXPECT_EQ(prep.Inputs.DisciplineText, "");

    // Refused only when no name comes out, always in the same words.
    const struct {
        const char* name;
        const char* discipline;
        bool loaded; // the class table is there
        const char* refusal;
        const char* names;
    } checks[] = {
        {"known and unknown", "TP OR Q9", true, "", "自动化技术、计算机技术+"},
        {"unknown alone", "Q9", true, "无效的学科分类号，请重新输入！", ""},
        {"no class table", "TP", false, "无效的学科分类号，请重新输入！", ""},
        {"brackets of the picker", "(TP)", true, "", "自动化技术、计算机技术"},
    };
    // An empty TStringList stands for a class table that was not loaded. In that case even a known
    // code such as "TP" is refused.
    for (const auto& c : checks) {
        prep = PrepareRun(Inputs("", "", "", "", c.discipline), c.loaded ? table : TStringList(),
                          false);
        EXPECT_EQ(prep.Refusal, c.refusal) << c.name;
        EXPECT_EQ(prep.DisciplineText, c.names) << c.name;
    }
}

// A run's current-report expressions: the plan's where it has one, the
// earlier ones otherwise; the organisation's from a preparation that passed.
TEST(ReportInputs, RunQueriesKeepEarlierExpressionsThePlanDoesNotGive) {
    ReportQueries earlier;
    earlier.Org = "(旧机构)";
    earlier.Person = "(旧人物)";
    earlier.Topic = "(旧主题)";
    earlier.Fund = "(旧基金)";
    earlier.Discipline = "旧学科";
    earlier.OrgNames = "旧机构";
    // The topic page's plan supplies a topic expression only, so every other expression must come
    // from the earlier run.
    const MakePlan plan = PlanMakeReport(KindTabTopic, Inputs("", "", "储能", "", ""));
    TStringList table;
    // The empty table is enough here because this plan has no discipline code to look up.
    RunPreparation prep = PrepareRun(plan.Inputs, table, false);
    ReportQueries run = RunQueries(plan, prep, earlier);
    EXPECT_EQ(run.Topic, plan.CurrentQueries.TopicText);
    EXPECT_NE(run.Topic, earlier.Topic);
    EXPECT_EQ(run.Person, earlier.Person);
    EXPECT_EQ(run.Fund, earlier.Fund);
    EXPECT_EQ(run.Discipline, earlier.Discipline);
    // The topic page has no organisation: the run restricts by none.
    EXPECT_EQ(run.Org, "");
    EXPECT_EQ(run.OrgNames, "");

    const MakePlan org =
        PlanMakeReport(KindTabOrganisation, Inputs("乙大学+甲大学", "", "", "", ""));
    prep = PrepareRun(org.Inputs, table, false);
    run = RunQueries(org, prep, earlier);
    // When the preparation passes, the run takes the organisation query and names from the
    // preparation, not from the plan or the earlier run.
    EXPECT_EQ(run.Org, prep.OrgQuery);
    EXPECT_EQ(run.OrgNames, prep.OrgNames);

    // A refused preparation leaves the organisation's as the plan gives it.
    prep.Refusal = "无效的学科分类号，请重新输入！";
    run = RunQueries(org, prep, earlier);
    EXPECT_EQ(run.Org, org.CurrentQueries.OrgText);
    // The names, unlike the expression, fall back to the earlier run's names.
    EXPECT_EQ(run.OrgNames, earlier.OrgNames);
}

// Report types -1, 0 and 7 give "3", and type 1 gives "4". Type 2 gives "5" except on tabs 3 and
// 5, where it gives "1".
TEST(ReportInputs, FormatChoiceAndExtensionNote) {
    const struct {
        int reportType;
        int tab;
        const char* format;
    } formats[] = {{-1, 0, "3"}, {0, 2, "3"}, {1, 2, "4"}, {2, 0, "5"},
                   {2, 3, "1"},  {2, 5, "1"}, {2, 4, "5"}, {7, 1, "3"}};
    for (const auto& f : formats)
        EXPECT_EQ(AnalysisFormat(f.reportType, f.tab), f.format) << f.reportType << "/" << f.tab;

    EXPECT_EQ(ExtensionNote(2, 0, 0, 0), "");
    // With all three trailing flags set and a first argument of 0, the note names all four
    // extensions in one "开启：" line.
    EXPECT_EQ(ExtensionNote(0, 1, 1, 1), "开启：相似机构、模糊检索、英文主题词、英文机构名称扩展");
    EXPECT_EQ(ExtensionNote(2, 0, 1, 0), "开启：英文主题词扩展");
}

// The three entries behave as a single choice, and the value is the index of the ticked entry.
// Clicking the ticked entry 1 unticks it and falls back to entry 2.
TEST(ReportInputs, OrganisationExtensionEntriesActAsOneChoice) {
    using Ticks = std::array<bool, 3>;
    const struct {
        Ticks before;
        int clicked;
        Ticks after;
        int value;
    } clicks[] = {
        {{false, false, true}, 0, {true, false, false}, 0},
        {{true, false, false}, 1, {false, true, false}, 1},
        {{false, true, false}, 1, {false, false, true}, 2},
        // The ticked "none" stays ticked and is written again.
        {{false, false, true}, 2, {false, false, true}, 2},
        {{false, false, false}, 2, {false, false, true}, 2},
    };
    for (const auto& c : clicks) {
        const OrgExtChoice choice = ClickOrgExtEntry(c.before, c.clicked);
        EXPECT_EQ(choice.ticks, c.after) << c.clicked;
        EXPECT_EQ(choice.value, c.value) << c.clicked;
    }
}

TEST(ReportInputs, FileNamesAreUniqueCutAndClean) {
    const DateTime day{2026, 3, 7};
    // The name is the directory, "TempRpt", the date as yyyymmdd, then the third and fourth
    // arguments joined by "_", then the extension.
    EXPECT_EQ(TempReportFile("/t/", day, "2", 5, ".htm"), "/t/TempRpt20260307_2_5.htm");
    // Runs that differ only in the third argument get different files.
    EXPECT_NE(TempReportFile("/t/", day, "2", 5, ".htm"),
              TempReportFile("/t/", day, "3", 5, ".htm"));

    const struct {
        int tab;
        const char* text;
        const char* proposed;
    } words[] = {
        {0, "清华大学", "清华大学_机构创新报告_20260307"},
        {0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "ABCDEFGHIJ_机构创新报告_20260307"},
        {1, "a/b\\c:d", "a_b_c_d_人物创新报告_20260307"},
        {2, "../../etc", "_._.._etc_主题创新报告_20260307"},
        {4, "TP", "TP_学科创新报告_20260307"},
    };
    // The text is cut to ten bytes, and "/", "\" and ":" each become "_". In "../../etc" only the
    // leading dot turns into "_", giving "_._.._etc".
    for (const auto& w : words)
        EXPECT_EQ(ProposedWordFileName(w.tab, w.text, day), w.proposed) << w.text;

    // Eleven double-byte characters: cut to five, never half of one.
    const std::string longName = "北京航空航天大学附属医";
    // Eleven two-byte characters are cut at ten bytes, which is five whole characters. With "a" in
    // front, a fifth character would need bytes 10 and 11, so the name stops at nine bytes
    // instead.
    EXPECT_EQ(ProposedWordFileName(0, longName, day), "北京航空航_机构创新报告_20260307");
    EXPECT_EQ(ProposedWordFileName(0, "a" + longName, day), "a北京航空_机构创新报告_20260307");
    // A trail byte that reads as "\" or "|" is part of its character.
    EXPECT_EQ(CleanFileNamePart("\x95\x5C\x95\x7C", 10), "\x95\x5C\x95\x7C");
}

TEST(ReportInputs, PickerExpressionsAndTargets) {
    // Each checked name is put in brackets, and the names are joined by OR. Full-width brackets
    // and blanks are removed from inside a name.
    EXPECT_EQ(CheckedNaviExpression({"北京大学", "清华大学"}), "(北京大学)OR(清华大学)");
    EXPECT_EQ(CheckedNaviExpression({"中国科学院（北京） 物理所"}), "(中国科学院北京物理所)");
    EXPECT_EQ(CheckedNaviExpression({}), "");

    EXPECT_EQ(NaviQuery(0, "清华"), "NAME:清华 OR OLDNAME:清华");
    EXPECT_EQ(NaviQuery(1, "张三"), "NAME:张三");
    EXPECT_EQ(NaviQuery(2, "储能"), "储能");
    EXPECT_EQ(NaviQuery(3, "863"), "TITLE:\"863\"");
    // A text containing "+" or "*" gives no preset; any other text is used as it is.
    EXPECT_EQ(NaviPreset("a+b"), "");
    EXPECT_EQ(NaviPreset("储能*"), "");
    EXPECT_EQ(NaviPreset("储能"), "储能");

    // Two additions: A and B, then C.
    const std::string first = MergePicked("", CheckedNaviExpression({"A", "B"}), false, false);
    // A second addition wraps the earlier expression and the new one together in a single pair of
    // brackets.
    EXPECT_EQ(MergePicked(first, CheckedNaviExpression({"C"}), false, false), "((A)OR(B) OR (C))");
    // With the fourth argument true, the two are joined by " OR " without brackets. With the third
    // argument true, the new expression replaces the earlier one.
    EXPECT_EQ(MergePicked("X", "Y", false, true), "X OR Y");
    EXPECT_EQ(MergePicked("X", "Y", true, false), "Y");

    const struct {
        int mode;
        std::vector<int> tabs;
    } targets[] = {{0, {0, 1, 5}},
                   {1, {1, 5}},
                   {2, {0, 1, 2, 3, 5}},
                   {3, {0, 1, 2, 3, 5}},
                   {4, {0, 1, 2, 3, 4, 5}}};
    // Tabs from -1 up to and including KindTabCount are tried, so the check also confirms that a
    // picker never writes to a tab outside the valid range.
    for (const auto& t : targets)
        for (int tab = -1; tab <= KindTabCount; ++tab)
            EXPECT_EQ(PickerWritesOnTab(t.mode, tab),
                      std::find(t.tabs.begin(), t.tabs.end(), tab) != t.tabs.end())
                << t.mode << "/" << tab;
}

// The file's elements are read in document order into a flat list. Parent holds the index of the
// enclosing class, or -1 for a top-level class. The name comes from the myValue attribute of the
// first "v" element.
TEST(ReportInputs, ClassTreeIsReadByPositionAndTicksGiveCodes) {
    test::TempDir dir;
    const std::string file = dir.path() + "CategoryResource.xml";
    ASSERT_TRUE(WriteFileBytes(
        file, Utf8Encode("<?xml version=\"1.0\" encoding=\"utf-8\"?><r><head/><list>"
                         "<c myID=\"T\"><n><v myValue=\"工业技术\"/></n><s>"
                         "<c myID=\"TP\"><n><v myValue=\"计算机\"/></n><s/></c>"
                         "<c myID=\"TM\"><n><v myValue=\"电工\"/></n><s/></c>"
                         "<c myID=\"TN\"><n><v myValue=\"电子\"/></n><s/></c></s></c>"
                         "<c myID=\"O\"><n><v myValue=\"数理科学\"/></n></c>"
                         "</list></r>")));
    const std::vector<ClassNode> nodes = ReadCategoryTree(file);
    ASSERT_EQ(nodes.size(), 5u);
    EXPECT_EQ(nodes[0].Id, "T");
    EXPECT_EQ(nodes[0].Name, "工业技术");
    EXPECT_EQ(nodes[1].Parent, 0);
    EXPECT_EQ(nodes[4].Id, "O");
    EXPECT_EQ(nodes[4].Parent, -1);
    // Each class gives one "code=name" line ended by CR LF, in the same order as the list.
    EXPECT_EQ(CategoryLines(nodes).Text(),
              "T=工业技术\r\nTP=计算机\r\nTM=电工\r\nTN=电子\r\nO=数理科学\r\n");

    using T = TickState;
    // A fully ticked class gives its code alone.
    EXPECT_EQ(CheckedClassCodes(nodes, {T::On, T::On, T::On, T::On, T::Off}), "T");
    // Two of three sub-classes: the two codes.
    EXPECT_EQ(CheckedClassCodes(nodes, {T::Partly, T::On, T::Off, T::On, T::On}), "TP OR TN OR O");
    EXPECT_EQ(CheckedClassCodes(nodes, {T::Off, T::Off, T::Off, T::Off, T::Off}), "");

    // A missing file and a file whose XML is never closed both give an empty list.
    EXPECT_TRUE(ReadCategoryTree(dir.path() + "missing.xml").empty());
    ASSERT_TRUE(WriteFileBytes(dir.path() + "broken.xml", "<r><list>"));
    EXPECT_TRUE(ReadCategoryTree(dir.path() + "broken.xml").empty());
}

} // namespace
} // namespace korim
