// The novelty wizard's decisions without a window: the database list of the
// report, the strategies kept, the step checks, the strategy builder, the
// result page addresses, the cookies and the report's refusals.
#include "client/NoveltyWizard.h"

#include "platform/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korim {
namespace {

std::string Padded(const std::string& name) {
    return name + std::string(37 - name.size(), ' ');
}

TEST(NoveltyWizardTest, DatabaseListFollowsCodeOrderAndSkipsUnknownCodes) {
    EXPECT_EQ(Padded("中文学位论文数据库"), "中文学位论文数据库" + std::string(19, ' '));
    EXPECT_EQ(Padded("科技成果数据库"), "科技成果数据库" + std::string(23, ' '));
    // Lines follow a fixed code order rather than the set's sorted order, so 204 comes before 102,
    // and unknown codes are skipped. Each line ends with the span from the database's first year
    // to the year passed. Lines are joined by CRLF, with none after the last.
    const struct {
        std::set<std::string> codes;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{"204", "102"},
         Padded("中文学位论文数据库") + "(1977~2026)\r\n" + Padded("中文期刊论文数据库") +
             "(1915~2026)"},
        {{"999", "104", "203", "x"},
         Padded("科技成果数据库") + "(1964~2026)\r\n" + Padded("国外八大专利数据库") +
             "(1975~2026)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildDatabaseListText(c.codes, 2026), c.text);
}

TEST(NoveltyWizardTest, StrategiesAreKeptOnceComparedWhole) {
    const struct {
        std::vector<std::string> searched;
        std::string kept;
    } cases[] = {
        {{"a", "A"}, "a\r\n"},
        {{"a", "b"}, "a\r\nb\r\n"},
        // A strategy inside a longer one is a strategy of its own.
        {{"ab", "a"}, "ab\r\na\r\n"},
        {{"a OR b", "a", "A or B"}, "a OR b\r\na\r\n"},
    };
    // Each strategy is appended with CRLF unless one already kept equals it ignoring case. A
    // strategy contained in a longer one is still added.
    for (const auto& c : cases) {
        std::string strategies;
        for (const std::string& s : c.searched)
            AddNoveltyStrategy(strategies, s);
        EXPECT_EQ(strategies, c.kept) << Join(c.searched, ",");
    }
    // The professional form is trimmed, and *, + and ^ become AND, OR and NOT with spaces around
    // them.
    EXPECT_EQ(ProfessionalStrategy(" a*b+c^d "), "a AND b OR c NOT d");
}

TEST(NoveltyWizardTest, ScopeStepChecksTheScopeAndTheYears) {
    const struct {
        const char* scope;
        const char* start;
        const char* end;
        const char* refusal;
        int startYear;
        int endYear;
    } cases[] = {
        {" ", "", "", "必须设置查新检索范围！", 0, 0},
        {"中文期刊", "201", "", "请设置有效的检索年代！", 0, 0},
        {"中文期刊", "", "abcd", "请设置有效的检索年代！", 0, 0},
        {"中文期刊", "2010", "2009", "检索年限起始年代不能大于结束年代！", 2010, 2009},
        {"中文期刊", " 2009 ", "2010", "", 2009, 2010},
        {"中文期刊", "", "", "", 0, 0},
    };
    for (const auto& c : cases) {
        // A blank scope is refused first, and a short or non-numeric year is refused. Reversed
        // years are refused but still parsed. Trimmed years pass, and so do two empty years, which
        // come out as 0.
        const ScopeStepResult result = CheckScopeStep(c.scope, c.start, c.end);
        EXPECT_EQ(result.Refusal, c.refusal) << c.start << "-" << c.end;
        // Years are compared only when the step passed or a start year was parsed, so refusals
        // that stop before the years are not held to any year values.
        if (result.Refusal.empty() || result.StartYear) {
            EXPECT_EQ(result.StartYear, c.startYear);
            EXPECT_EQ(result.EndYear, c.endYear);
        }
    }
}

TEST(NoveltyWizardTest, StrategyBuilderJoinsTermsWithTheirFieldsAndOperator) {
    using Focus = StrategyEdit::Focus;
    const struct {
        const char* current;
        const char* term;
        int field;
        int op;
        std::string strategy;
        const char* refusal;
        Focus focus;
    } cases[] = {
        {"", "x", 1, 0, "x OR (TITLE:\"x\")", "", Focus::None},
        {"", "x", 4, 0, "(x OR (TITLE:\"x\") OR (KEYWORD:\"x\"))", "", Focus::None},
        {"", "x", 5, 1, "(x OR (TITLE:\"x\") OR (KEYWORD:\"x\") OR (CID:\"x\"))", "", Focus::None},
        {"", " x ", 3, 0, "x OR (CID:\"x\")", "", Focus::None},
        {"s", "y", 0, 1, "(\"s\") OR (\"y\")", "", Focus::None},
        {"s", "y", 2, 2, "(\"s\") NOT (\"y OR (KEYWORD:\"y\")\")", "", Focus::None},
        {"s", "y", 0, -1, "s", "", Focus::None},
        {"", "x", 0, 2, "", "检索策略中还没有检索词，不能添加逻辑非条件！", Focus::Operator},
        {"s", " ", 0, 0, "", "请输入检索词！", Focus::Term},
    };
    // Field 0 is the bare term, and fields 1 to 3 each add one TITLE, KEYWORD or CID clause.
    // Fields 4 and 5 add two or three clauses inside outer brackets.
    for (const auto& c : cases) {
        const StrategyEdit edit = AddStrategyTerm(c.current, c.term, c.field, c.op);
        // With a current strategy, operator 1 joins the two sides with OR and 2 with NOT, each
        // side quoted in brackets; -1 leaves the current strategy as it was. NOT on an empty
        // strategy is refused with focus on the operator, and a blank term with focus on the term.
        // Every refusal gives an empty strategy.
        EXPECT_EQ(edit.Refusal, c.refusal) << c.term << c.field << c.op;
        EXPECT_EQ(edit.Strategy, c.strategy) << c.term << c.field << c.op;
        EXPECT_EQ(edit.FocusOn, c.focus) << c.term << c.field << c.op;
    }
}

// The quick path uppercases the query and searches every database with n=10. The professional path
// keeps the query's case and uses the codes given. Both percent-encode spaces, brackets and UTF-8
// bytes.
TEST(NoveltyWizardTest, ResultPageAddresses) {
    // 电池 in UTF-8 is E7 94 B5 E6 B1 A0.
    EXPECT_EQ(QuickSearchPath("lithium (电池)"),
              "/cx/chaxin.aspx?c=&ac=204,102,103,104,200,201,202,203&n=10&q="
              "LITHIUM%20%28%E7%94%B5%E6%B1%A0%29");
    EXPECT_EQ(ProfessionalSearchPath("204,102", "lithium 电池"),
              "/cx/chaxin.aspx?c=&ac=204,102&q=lithium%20%E7%94%B5%E6%B1%A0");
}

TEST(NoveltyWizardTest, ScopeListTicksCodesAndText) {
    // Ticks start from the vector given, widened to eight, and gain those named in the text; the
    // unknown name is ignored.
    std::vector<bool> ticked = TicksOfText("学位论文+外文会议+其他", {true});
    EXPECT_EQ(ticked, (std::vector<bool>{true, true, false, false, false, false, false, true}));
    // Codes are comma-joined and captions +-joined in list order, and all eight ticked gives the
    // AllNoveltyDatabasesText constant.
    EXPECT_EQ(TickedDatabaseCodes(ticked), "204,102,202");
    EXPECT_EQ(TickedDatabaseText(ticked), "中文期刊+学位论文+外文会议");
    EXPECT_EQ(TickedDatabaseCodes({}), "");
    EXPECT_EQ(TickedDatabaseText(std::vector<bool>(8, true)), AllNoveltyDatabasesText);
}

TEST(NoveltyWizardTest, CookieValuesMatchWholeNames) {
    const struct {
        const char* text;
        const char* name;
        const char* value;
    } cases[] = {
        {"selectDBMFN=qz_mds_chn_qikan_a1,a2|qz_mds_en_qikan_b2", "selectDBMFN",
         "qz_mds_chn_qikan_a1,a2|qz_mds_en_qikan_b2"},
        {"AllMFN=12; selectDBMFN=x_1", "AllMFN", "12"},
        {"AllMFN=12; selectDBMFN=x_1", "selectDBMFN", "x_1"},
        {"xAllMFN=5; AllMFN=7", "AllMFN", "7"},
        {"AllMFN=; other=1", "AllMFN", ""},
        {"other=1", "AllMFN", ""},
        {"", "AllMFN", ""},
    };
    // A name matches only whole, so xAllMFN is skipped. The value runs to the next ; or to the end
    // and may hold commas and bars. An empty or absent value gives an empty string.
    for (const auto& c : cases)
        EXPECT_EQ(NoveltyCookieValue(c.text, c.name), c.value) << c.text;
}

TEST(NoveltyWizardTest, ExpressionLoopAsksFromTheEleventhEmptyResult) {
    const struct {
        int empties; // empty results before a non-empty one
        std::vector<bool> answers;
        std::string expr;
        int built;
        int asked;
    } cases[] = {
        {0, {}, "E", 1, 0},
        {10, {}, "E", 11, 0},
        {12, {true, true}, "E", 13, 2},
        {30, {true, false}, "", 12, 2},
    };
    for (const auto& c : cases) {
        int built = 0;
        int asked = 0;
        // Each build is trimmed, and an all-space result counts as empty. The loop starts asking
        // at the 11th empty build, goes on when the answer is true and returns an empty expression
        // when it is false. For 30 empties with answers true then false, builds 1 to 10 pass
        // unasked, build 11 asks (true) and build 12 asks (false), ending with 12 built and 2
        // asked.
        const std::string expr = NoveltyExpressionLoop(
            [&] { return built++ < c.empties ? std::string(" ") : std::string(" E "); },
            [&] { return c.answers[static_cast<size_t>(asked++)]; });
        EXPECT_EQ(expr, c.expr) << c.empties;
        EXPECT_EQ(built, c.built) << c.empties;
        EXPECT_EQ(asked, c.asked) << c.empties;
    }
}

TEST(NoveltyWizardTest, ReportRefusalsAndSearchProgress) {
    const struct {
        bool searching;
        bool running;
        const char* selection;
        const char* allMfn;
        const char* refusal;
    } cases[] = {
        {false, true, "x_1", "3", "查新报告正在生成，请稍候再输出报告！"},
        {true, false, "x_1", "3", "正在检索，不能输出报告！"},
        {false, false, "", "3", "请先从检索结果列表中勾选要输出的文献条目！"},
        {false, false, "x_1", "", "没有检测到检索结果的相关信息，请确保系统支持Cookie！"},
        {false, false, "x_1", "3", ""},
    };
    // Each case breaks one condition: a running report, a search in progress, no selection or no
    // AllMFN value. With none broken the refusal is empty.
    for (const auto& c : cases)
        EXPECT_EQ(CheckReportOutput(c.searching, c.running, c.selection, c.allMfn), c.refusal);

    const struct {
        int progress;
        int maximum;
        int shown;
    } progress[] = {{0, 100, -1},  {-1, 100, -1},  {100, 100, -1},
                    {40, 100, 40}, {120, 200, 98}, {99, 100, 99}};
    // No progress, a negative one or reaching the maximum gives -1.
    for (const auto& p : progress)
        EXPECT_EQ(NoveltySearchProgress(p.progress, p.maximum), p.shown) << p.progress;
}

TEST(NoveltyWizardTest, AutoKeywordsAreTheDelimitedItemsOfTheAnswer) {
    // Keywords come from the autokey CDATA, split at % and spaces with empty items dropped. A
    // quoted phrase is kept whole without its quotes, and the autoclass text does not appear.
    EXPECT_EQ(AutoKeywordItems("<auto><autokey><![CDATA[储能%电池 材料%%\"固态 电解质\"]]>"
                               "</autokey><autoclass>TM912</autoclass></auto>"),
              (std::vector<std::string>{"储能", "电池", "材料", "固态 电解质"}));
    // Empty or non-XML text gives no items.
    EXPECT_TRUE(AutoKeywordItems("").empty());
    EXPECT_TRUE(AutoKeywordItems("not xml").empty());
}

TEST(NoveltyWizardTest, ModeButtonsEmptyTheProjectButNotTheSearchedDatabases) {
    NoveltyWizardValues values;
    values.KjcxMode = KjcxProfessionalMode;
    values.KjcxTitleCN = "a";
    values.KjcxStrategies = "s\r\n";
    values.KjcxStartYear = 2001;
    values.KjcxWordFile = "f.doc";
    values.KjcxDatabaseCodes = {"204"};
    // The mode and the searched database codes survive the reset; the title, strategies, start
    // year and Word file are emptied.
    ResetNoveltyGlobals(values);
    EXPECT_EQ(values.KjcxMode, KjcxProfessionalMode);
    EXPECT_EQ(values.KjcxTitleCN, "");
    EXPECT_EQ(values.KjcxStrategies, "");
    EXPECT_EQ(values.KjcxStartYear, 0);
    EXPECT_EQ(values.KjcxWordFile, "");
    EXPECT_EQ(values.KjcxDatabaseCodes, std::set<std::string>{"204"});
}

} // namespace
} // namespace korim
