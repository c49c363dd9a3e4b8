// The expression builders on inputs that need no answer of the service. The
// service host is a closed port, so nothing here can lean on one.
#include "common/expr/RptFunction.h"
#include "common/settings/Settings.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/ScopedSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace korim;

namespace {

// Each test starts from the same settings the builders read: the default stop-word filter, no
// topic field scope, and both the keyword and English person extensions switched on.
class RptFunctionBuilders : public ::testing::Test {
protected:
    void SetUp() override {
        StopWordFilter.Set(DefaultStopWordFilter);
        ZtSearchFld.Set("");
        AutoKeyExt.store(1);
        AutoEnPersonExtInt.store(1);
        // Port 1 refuses at once: a builder that asked would get nothing.
        ServiceHost.Set("127.0.0.1:1");
    }

    // The builder under test; its cached expansions persist across calls on one object, which is
    // why some cases below build a fresh one.
    TRptFunction f;

private:
    test::ScopedSettings settings_;
    // A term look-up that cannot reach the thesaurus retries until its
    // request's deadline: on the fast clock that is no real minute.
    test::ScopedClockScale fast_{1000};
};

using Builder = std::function<std::string(TRptFunction&, const char* org, const char* person,
                                          const char* topic, const char* fund, const char* disc)>;

// Wraps any five-argument member builder as a Builder so one case table can mix builders; the
// arguments are passed in the order organisation, person, topic, fund, discipline.
#define KORIM_BUILDER(name)                                                                        \
    Builder([](TRptFunction& fn, const char* o, const char* p, const char* t, const char* u,       \
               const char* d) { return fn.name(o, p, t, u, d); })

// mode is stored into SearchMode before the call. The tests use 1 for organisation, 2 for person,
// 3 for topic, 4 for fund, 5 for discipline, 6 for novelty search and 0 for all elements together.
struct BuilderCase {
    const char* label;
    Builder build;
    int mode;
    const char* org;
    const char* person;
    const char* topic;
    const char* fund;
    const char* discipline;
    std::string expected;
};

// The report run's expansions for the cases below.
constexpr const char* ProfiledAuthor = R"(("San Zhang"+"Zhang San"+"张三"))";
constexpr const char* PlainAuthor = R"("李四")";
// A plain term followed by a bracketed OR group, so the tests see how scoped terms differ from
// grouped pieces.
constexpr const char* Topic = "储能 AND (电池 OR 电容)";

// SCOPED_TRACE tags each failure with its case label, and SearchMode is set per case because the
// builders branch on it.
void RunCases(TRptFunction& f, const std::vector<BuilderCase>& cases) {
    for (const BuilderCase& c : cases) {
        SCOPED_TRACE(c.label);
        f.SearchMode.store(c.mode);
        EXPECT_EQ(c.build(f, c.org, c.person, c.topic, c.fund, c.discipline), c.expected);
    }
}

} // namespace

TEST_F(RptFunctionBuilders, TopicFieldScopeAndCaption) {
    struct Case {
        const char* setting;
        const char* scope;
        const char* caption;
    };
    // Codes 1, 2 and 3 map to TITLE, KEYWORD and ABSTRACT and come out in ascending order. Spaces,
    // duplicates, non-numbers and 9 are dropped, any list holding 0 scopes nothing, and the
    // caption joins the Chinese field names with 、 or reads 全部 when there is no scope.
    const std::vector<Case> cases = {
        {"", "", "全部"},
        {"2,1", "/(TITLE,KEYWORD)", "标题、关键词"},
        {"0,3", "", "全部"},
        {"3, 1,x,9,3", "/(TITLE,ABSTRACT)", "标题、摘要"},
        {"2", "/(KEYWORD)", "关键词"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        ZtSearchFld.Set(c.setting);
        EXPECT_EQ(f.TopicFieldScope(), c.scope);
        EXPECT_EQ(f.TopicScopeCaption.Get(), c.caption);
    }
}

TEST_F(RptFunctionBuilders, OrganisationReports) {
    // A + splits organisations into separate terms OR'ed with double spaces. Patents search
    // REQPEP, media search ABSTRACT, and conference organisers search COMPUNIT. A fund journal
    // without a fund ends in AND (), discipline codes are appended as ZCID prefix terms, and
    // citing gives an empty string without a person.
    const std::vector<BuilderCase> cases = {
        {"journal", KORIM_BUILDER(JournalExpr), 1, "清华大学", "", "", "", "",
         R"(((ORG:"清华大学")))"},
        {"journal, two organisations", KORIM_BUILDER(JournalExpr), 1, "清华大学+北京大学", "", "",
         "", "", R"(((ORG:"清华大学")  OR  (ORG:"北京大学")))"},
        {"first author", KORIM_BUILDER(FirstAuthorJournalExpr), 1, "清华大学", "", "", "", "",
         R"(((ORG:"清华大学")))"},
        {"fund journal without fund", KORIM_BUILDER(FundJournalExpr), 1, "清华大学", "", "", "", "",
         R"((((ORG:"清华大学"))) AND ())"},
        {"thesis", KORIM_BUILDER(ThesisExpr), 1, "清华大学", "", "", "", "",
         R"(((ORG:"清华大学")))"},
        {"patent", KORIM_BUILDER(PatentExpr), 1, "清华大学+北京大学", "", "", "", "",
         R"(((REQPEP:"清华大学")  OR  (REQPEP:"北京大学")))"},
        {"invalid patent", KORIM_BUILDER(InvalidPatentExpr), 1, "清华大学", "", "", "", "",
         R"(( ((REQPEP:"清华大学")) ) AND ((INVPAT:"y") OR (INVPAT:"Y")))"},
        {"standard, no English outside topic reports", KORIM_BUILDER(StandardExpr), 1, "清华大学",
         "", "", "", "", R"(((ORG:"清华大学")))"},
        {"media", KORIM_BUILDER(MediaExpr), 1, "清华大学", "", "", "", "",
         R"(((ABSTRACT:"清华大学")))"},
        {"conference organiser", KORIM_BUILDER(ConferenceOrganizerExpr), 1, "清华大学", "", "", "",
         "", R"(((COMPUNIT:"清华大学")))"},
        {"organisation and discipline", KORIM_BUILDER(JournalExpr), 1, "清华大学", "", "", "",
         "TP3 TP18", R"((((ORG:"清华大学"))) AND ( (ZCID:TP3*) OR (ZCID:TP18*)))"},
        {"citing needs a person", KORIM_BUILDER(CitingExpr), 1, "清华大学", "", "", "", "", ""},
    };
    RunCases(f, cases);
    f.SearchMode.store(1);
    // The national project builder takes only three inputs and searches COMUNIT.
    EXPECT_EQ(f.NationalProjectExpr("清华大学", "", ""), R"(((COMUNIT:"清华大学")))");
    EXPECT_EQ(f.AuthorInfoExpr("清华大学", ""), R"(((ORG:"清华大学")))");
}

TEST_F(RptFunctionBuilders, PersonReportsTakeTheAuthorExpression) {
    // Each +-joined name of the run's author expression becomes its own field term, OR'ed with
    // double spaces.
    f.AuthorExpr.Set(ProfiledAuthor);
    const char* const profiledAu = R"(((AU:" San Zhang")  OR  (AU:"Zhang San")  OR  (AU:"张三 ")))";
    const std::vector<BuilderCase> cases = {
        {"journal", KORIM_BUILDER(JournalExpr), 2, "", "张三", "", "", "", profiledAu},
        {"journal with organisation", KORIM_BUILDER(JournalExpr), 2, "清华大学", "张三", "", "", "",
         std::string("(") + profiledAu + R"() AND ((ORG:"清华大学")))"},
        // The supervisor and the media abstract take the person as given.
        {"thesis", KORIM_BUILDER(ThesisExpr), 2, "清华大学", "张三", "", "", "",
         R"((((TEA:"张三"))) AND ((ORG:"清华大学")))"},
        {"media", KORIM_BUILDER(MediaExpr), 2, "", "张三", "", "", "", R"(((ABSTRACT:"张三")))"},
        {"conference organiser", KORIM_BUILDER(ConferenceOrganizerExpr), 2, "", "张三", "", "", "",
         R"(((COMPUNIT:" San Zhang")  OR  (COMPUNIT:"Zhang San")  OR  (COMPUNIT:"张三 ")))"},
        {"citing", KORIM_BUILDER(CitingExpr), 2, "", "张三", "", "", "",
         R"(((AU:" San Zhang")  OR  (AU:"Zhang San")  OR  (AU:"张三 ")))"},
        {"cited", KORIM_BUILDER(CitedExpr), 2, "", "张三", "", "", "",
         R"(((QUOTAU:" San Zhang")  OR  (QUOTAU:"Zhang San")  OR  (QUOTAU:"张三 ")))"},
    };
    RunCases(f, cases);
    f.SearchMode.store(2);
    // AuthorInfoExpr joins the author group and the organisation with AND.
    EXPECT_EQ(f.AuthorInfoExpr("清华大学", "张三"),
              std::string("(") + profiledAu + R"() AND ((ORG:"清华大学")))");
}

TEST_F(RptFunctionBuilders, PersonWithoutProfileHits) {
    f.AuthorExpr.Set(PlainAuthor);
    // With a one-name author expression, journal and achievement builders keep the full bracket
    // nesting around the single AU term.
    const std::vector<BuilderCase> cases = {
        {"journal", KORIM_BUILDER(JournalExpr), 2, "清华大学", "李四", "", "", "",
         R"((((AU:"李四"))) AND ((ORG:"清华大学")))"},
        {"achievement", KORIM_BUILDER(AchievementExpr), 2, "", "李四", "", "", "",
         R"(((AU:"李四")))"},
        // A single group loses its outer brackets before the citing ones go round.
        {"citing", KORIM_BUILDER(CitingExpr), 2, "", "李四", "", "", "", R"((AU:"李四"))"},
        {"cited", KORIM_BUILDER(CitedExpr), 2, "", "李四", "", "", "", R"((QUOTAU:"李四"))"},
    };
    RunCases(f, cases);
}

TEST_F(RptFunctionBuilders, TopicReportsUnderATopicScope) {
    // Codes 1 and 2 give the scope /(TITLE,KEYWORD), which takes the field position of the leading
    // quoted term.
    ZtSearchFld.Set("1,2");
    f.TopicInput.Set(Topic);
    f.TopicExpr.Set(Topic);
    // FieldQuoteTerms with the scope as field: group pieces lose the field.
    const char* const q = R"( (/(TITLE,KEYWORD):"储能") AND ("电池" OR "电容"))";
    const std::vector<BuilderCase> cases = {
        {"journal", KORIM_BUILDER(JournalExpr), 3, "", "", Topic, "", "",
         R"(((/(TITLE,KEYWORD):"储能") AND ("电池" OR "电容")))"},
        {"first author: trimmed, no brackets", KORIM_BUILDER(FirstAuthorJournalExpr), 3, "", "",
         Topic, "", "", R"((/(TITLE,KEYWORD):"储能") AND ("电池" OR "电容"))"},
        {"conference: untrimmed", KORIM_BUILDER(ConferenceExpr), 3, "", "", Topic, "", "", q},
        {"national project",
         Builder([](TRptFunction& fn, const char* o, const char* p, const char* t, const char*,
                    const char*) { return fn.NationalProjectExpr(o, p, t); }),
         3, "", "", Topic, "", "", q},
        // The scope goes into the typed topic's closing bracket; no fund: "()".
        {"fund journal", KORIM_BUILDER(FundJournalExpr), 3, "", "", Topic, "", "",
         R"~((("储能 AND (电池 OR 电容/(TITLE,KEYWORD))")) AND ())~"},
        {"organisation and topic", KORIM_BUILDER(ThesisExpr), 3, "清华大学", "", Topic, "", "",
         R"(((ORG:"清华大学")) AND )" + std::string(q)},
        {"invalid patent", KORIM_BUILDER(InvalidPatentExpr), 3, "", "", Topic, "", "",
         "( " + std::string(q) + R"( ) AND ((INVPAT:"y") OR (INVPAT:"Y")))"},
    };
    RunCases(f, cases);
    f.SearchMode.store(3);
    // JournalTopicExpr returns the scoped topic with its leading space, and an empty topic gives
    // an empty string.
    EXPECT_EQ(f.JournalTopicExpr(Topic, 0), q);
    EXPECT_EQ(f.JournalTopicExpr("", 0), "");
}

// Topic searches over all fields: each plain term is its quotes alone, and the
// English form of standards and patents never quotes a bracket into a term.
TEST_F(RptFunctionBuilders, UnscopedTopicTermsAreQuotedWithoutGroups) {
    AutoKeyExt.store(0); // the law and product builders take the topic as typed
    const char* const topic = "数据 mining";
    // A grouped English topic, used below to show the upper-cased form that patents and standards
    // produce.
    const char* const grouped = "data AND (mining OR text)";
    f.TopicInput.Set(topic);
    f.TopicExpr.Set(topic);
    // Journals wrap the quoted terms in brackets, while thesis, conference and law keep a leading
    // space and no brackets; standards and patents upper-case the Latin term.
    const std::vector<BuilderCase> cases = {
        {"journal", KORIM_BUILDER(JournalExpr), 3, "", "", topic, "", "", R"(("数据" "mining"))"},
        {"thesis", KORIM_BUILDER(ThesisExpr), 3, "", "", topic, "", "", R"( "数据" "mining")"},
        {"conference", KORIM_BUILDER(ConferenceExpr), 3, "", "", topic, "", "",
         R"( "数据" "mining")"},
        {"law", KORIM_BUILDER(LawExpr), 3, "", "", topic, "", "", R"( "数据" "mining")"},
        {"thesis with organisation", KORIM_BUILDER(ThesisExpr), 3, "清华大学", "", topic, "", "",
         R"(((ORG:"清华大学")) AND  "数据" "mining")"},
        // The thesaurus is out of reach: the English form says nothing new.
        {"standard", KORIM_BUILDER(StandardExpr), 3, "", "", topic, "", "", R"(("数据" "MINING"))"},
        {"patent", KORIM_BUILDER(PatentExpr), 3, "", "", topic, "", "", R"(("数据" "MINING"))"},
    };
    RunCases(f, cases);
    f.SearchMode.store(3);
    EXPECT_EQ(f.JournalTopicExpr(topic, 0), R"( "数据" "mining")");
    // Enterprise products quote the terms with neither a leading space nor brackets.
    EXPECT_EQ(f.EnterpriseProductExpr(topic), R"("数据" "mining")");
    f.TopicExpr.Set(grouped);
    EXPECT_EQ(f.PatentExpr("", "", grouped, "", ""), R"(("DATA" AND ("MINING" OR "TEXT")))");
    EXPECT_EQ(f.StandardExpr("", "", grouped, "", ""), R"(("DATA" AND ("MINING" OR "TEXT")))");
    f.SearchMode.store(6);
    // Mode 6 multiplies the topic by one year/(440) term for each year from 2008 to 2009, joined
    // with +.
    EXPECT_EQ(f.NoveltySearchExpr("", "", topic, "2008", "2009"),
              R"(("数据" "mining")*(2008/(440)+2009/(440)))");
}

TEST_F(RptFunctionBuilders, FundJournalTopicPartIsTheScopeForAPlainTopic) {
    // With a scope, the fund journal's topic part holds only the quoted scope, and a given fund
    // replaces the empty () with a FUND term.
    ZtSearchFld.Set("1");
    f.TopicInput.Set("储能");
    f.TopicExpr.Set("储能");
    f.SearchMode.store(3);
    EXPECT_EQ(f.FundJournalExpr("", "", "储能", "国家自然科学基金", ""),
              R"~((("/(TITLE)")) AND (FUND:"国家自然科学基金"))~");
    ZtSearchFld.Set("");
    // Without a scope, the topic itself is quoted, and the missing fund leaves ().
    EXPECT_EQ(f.FundJournalExpr("", "", "储能", "", ""), R"((("储能")) AND ())");
}

TEST_F(RptFunctionBuilders, FundReports) {
    const char* const fund = "国家自然科学基金";
    // Fund reports search FUND for journals and theses, but INTRO for achievements; the patent
    // builder returns nothing.
    const std::vector<BuilderCase> cases = {
        {"journal", KORIM_BUILDER(JournalExpr), 4, "", "", "", fund, "",
         R"(((FUND:"国家自然科学基金")))"},
        {"fund journal", KORIM_BUILDER(FundJournalExpr), 4, "", "", "", fund, "",
         R"(((FUND:"国家自然科学基金")))"},
        {"thesis", KORIM_BUILDER(ThesisExpr), 4, "清华大学", "", "", fund, "",
         R"((((ORG:"清华大学"))) AND ((FUND:"国家自然科学基金")))"},
        {"achievement: the fund in the introduction", KORIM_BUILDER(AchievementExpr), 4, "", "", "",
         fund, "", R"(((INTRO:"国家自然科学基金")))"},
        {"patent knows no fund", KORIM_BUILDER(PatentExpr), 4, "", "", "", fund, "", ""},
    };
    RunCases(f, cases);
}

TEST_F(RptFunctionBuilders, DisciplineReports) {
    // Codes separated by spaces or + each become one ZCID prefix term, and media use DID with a
    // leading space inside. The fund journal adds no () when only a discipline is given, while the
    // invalid patent and law builders return empty strings.
    const std::vector<BuilderCase> cases = {
        {"journal", KORIM_BUILDER(JournalExpr), 5, "", "", "", "", "A1 B1",
         "((ZCID:A1*) OR (ZCID:B1*))"},
        {"journal, codes joined by +: each code once", KORIM_BUILDER(JournalExpr), 5, "", "", "",
         "", "TP3+TP18", "((ZCID:TP3*) OR (ZCID:TP18*))"},
        {"thesis", KORIM_BUILDER(ThesisExpr), 5, "", "", "", "", "TP3 TP18",
         "((ZCID:TP3*) OR (ZCID:TP18*))"},
        {"media: DID", KORIM_BUILDER(MediaExpr), 5, "", "", "", "", "TP3 TP18",
         "( (DID:TP3*) OR (DID:TP18*))"},
        {"fund journal: no \"()\" before anything", KORIM_BUILDER(FundJournalExpr), 5, "", "", "",
         "", "TP3", "((ZCID:TP3*))"},
        {"foreign journal", KORIM_BUILDER(ForeignJournalExpr), 5, "", "", "", "", "TP3 TP18",
         "((ZCID:TP3*) OR (ZCID:TP18*))"},
        {"invalid patent: nothing given, no mark", KORIM_BUILDER(InvalidPatentExpr), 5, "", "", "",
         "", "TP3", ""},
        {"law knows no discipline", KORIM_BUILDER(LawExpr), 5, "", "", "", "", "TP3", ""},
    };
    RunCases(f, cases);
}

TEST_F(RptFunctionBuilders, CombinedElementsInFrameOrder) {
    f.AuthorExpr.Set(PlainAuthor);
    f.TopicExpr.Set("储能");
    // Mode 0 lets all five given elements into one journal expression.
    f.SearchMode.store(0);
    // person, organisation, topic, fund, discipline; each step wraps what came before.
    EXPECT_EQ(f.JournalExpr("清华大学", "李四", "储能", "基金", "TP3"),
              R"(((((((AU:"李四"))) AND ((ORG:"清华大学"))) AND (("储能"))) AND ((FUND:"基金"))) )"
              R"(AND ( (ZCID:TP3*)))");
}

TEST_F(RptFunctionBuilders, ClassCodeExpansion) {
    // Each (CID:"X") becomes (ZCID:X*), adjacent terms are OR'ed, and surrounding text is kept; a
    // term for another field is left as it is.
    EXPECT_EQ(f.ExpandCidTerms(R"(((CID:"A1")(CID:"B1")))"), "((ZCID:A1*) OR (ZCID:B1*))");
    EXPECT_EQ(f.ExpandDidTerms(R"(((DID:"A1")))"), "( (DID:A1*))");
    EXPECT_EQ(f.ExpandCidTerms(R"(x (CID:"A1"))"), "x ((ZCID:A1*))");
    EXPECT_EQ(f.ExpandCidTerms(R"((ORG:"A"))"), R"((ORG:"A"))");
}

TEST_F(RptFunctionBuilders, QuoteExprTermsKeepsGroupsBalanced) {
    struct Case {
        int keyExt;
        const char* expr;
        const char* expected;
    };
    // A single outer group loses its brackets, while operators, /(440) suffixes and ^ separators
    // stay untouched. With the keyword extension on, an unquoted field term is emptied but its
    // brackets stay, braces drop their group brackets, and an extra closing bracket is removed so
    // the groups stay paired.
    const std::vector<Case> cases = {
        {1, R"((AU:"x"))", R"(AU:"x")"},
        {1, R"((AU:" E1")  OR  (AU:"E2")  OR  (AU:"张三 "))",
         R"((AU:" E1")  OR  (AU:"E2")  OR  (AU:"张三 "))"},
        // No letter of a term is written twice.
        {1, R"((AU:"a")+(AU:"b")*(AU:"c"))", R"((AU:"a")+(AU:"b")*(AU:"c"))"},
        {1, R"((AU:"x"/(440)))", R"((AU:"x"/(440)))"},
        {1, R"((AU:"张癪")^(AU:"b"))", R"((AU:"张癪")^(AU:"b"))"},
        {1, R"(((AU:"x"))/(440))", R"(((AU:"x"))/(440))"},
        // Unquoted terms go when the keyword extension is on; brackets stay paired.
        {1, R"((AU:x)+(AU:"b"))", R"(()+(AU:"b"))"},
        {1, "({张三})", "{张三}"},
        {0, R"((AU:x)+(AU:"b"))", R"((AU:x)+(AU:"b"))"},
        {1, R"((AU:"a")) OR (AU:"b"))", R"((AU:"a") OR (AU:"b"))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        AutoKeyExt.store(c.keyExt);
        EXPECT_EQ(f.QuoteExprTerms(c.expr), c.expected);
    }
}

TEST_F(RptFunctionBuilders, NoveltySearchYears) {
    f.SearchMode.store(6);
    struct Case {
        const char* fields;
        const char* terms;
        const char* start;
        const char* end;
        const char* expected;
    };
    // An ascending range adds one term per year. A reversed range, empty or non-numeric bounds, or
    // out-of-range bounds keep only the scoped terms, as does the 201-year span from 1801 to 2001,
    // while a single year 9999 still counts. Empty terms give nothing, terms with their own field
    // group are quoted whole without the scope, and empty fields quote the terms alone.
    const std::vector<Case> cases = {
        {"TITLE", "储能", "2008", "2010",
         R"((/(TITLE):"储能")*(2008/(440)+2009/(440)+2010/(440)))"},
        {"TITLE", "储能", "2010", "2008", R"(/(TITLE):"储能")"},
        {"TITLE", "储能", "", "", R"(/(TITLE):"储能")"},
        {"TITLE", "储能", "abc", "2010", R"(/(TITLE):"储能")"},
        {"TITLE", "储能", "1", "99999999", R"(/(TITLE):"储能")"},
        {"TITLE", "储能", "999", "1000", R"(/(TITLE):"储能")"},
        {"TITLE", "储能", "1801", "2001", R"(/(TITLE):"储能")"},
        {"TITLE", "储能", "9999", "9999", R"((/(TITLE):"储能")*(9999/(440)))"},
        {"TITLE", "", "2008", "2010", ""},
        // The terms' own field groups leave the scope out.
        {"TITLE", "储能/(KEYWORD)", "", "", R"~("储能/(KEYWORD)")~"},
        {"", "储能", "", "", R"("储能")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.terms) + " " + c.start + "-" + c.end);
        EXPECT_EQ(f.NoveltySearchExpr("", c.fields, c.terms, c.start, c.end), c.expected);
    }
    // 1802 to 2001 spans 200 years, one fewer than the case above, so here the year terms are
    // kept.
    const std::string twoHundred = f.NoveltySearchExpr("", "TITLE", "储能", "1802", "2001");
    EXPECT_NE(twoHundred.find("*(1802/(440)+"), std::string::npos);
    EXPECT_NE(twoHundred.find("+2001/(440))"), std::string::npos);
}

TEST_F(RptFunctionBuilders, TopicExpertFields) {
    f.TopicInput.Set(R"("储能")");
    std::string expected;
    // A quoted input is one term: it becomes one field term in each of the nine fields, OR'ed
    // together, with the ACADE term appended last.
    for (const char* field :
         {"PROF", "RD", "RDACH", "HONOR", "PATENT", "PAPERS", "JOBS", "IND", "DIS"})
        expected += std::string(expected.empty() ? "(" : ") OR (") + "(" + field + ":\"储能\")";
    expected += R"() OR (ACADE:"院士"))";
    EXPECT_EQ(f.TopicExpertExpr("x"), expected);

    f.TopicInput.Set("储能 电池");
    // Two typed terms each become a field term inside every field's group, separated by a space.
    const std::string phrase = f.TopicExpertExpr("x");
    EXPECT_TRUE(phrase.starts_with(R"(( (PROF:"储能") (PROF:"电池")) OR ( (RD:"储能"))")) << phrase;
    f.TopicInput.Set("");
    EXPECT_EQ(f.TopicExpertExpr("x"), "");
}

TEST_F(RptFunctionBuilders, WithoutKeywordExtensionTheTopicIsUsedAsTyped) {
    AutoKeyExt.store(0);
    f.SearchMode.store(1);
    // With the keyword extension off, the product expression is the quoted topic in brackets, and
    // KeywordExpansion records the topic as typed.
    EXPECT_EQ(f.EnterpriseProductExpr("储能"), R"(("储能"))");
    EXPECT_EQ(f.KeywordExpansion.Get(), "储能");
    EXPECT_EQ(f.EnterpriseProductExpr(""), "");
    EXPECT_EQ(f.LawExpr("", "", "电池", "", ""), R"(("电池"))");
}

TEST_F(RptFunctionBuilders, AuthorExpansionWithoutProfiles) {
    AutoEnPersonExtInt.store(0);
    struct Case {
        int keyExt;
        const char* person;
        const char* expected;
    };
    // Each name is quoted while the +, * and ^ separators stay. Braces keep a name unquoted,
    // leading and trailing + are dropped, and spaces around a separator and existing quotes are
    // normalised. With the keyword extension off, the input comes back unchanged.
    const std::vector<Case> cases = {
        {1, "A+B", R"("A"+"B")"},
        {0, "A+B", "A+B"},
        {1, "{张三}+李四", R"({张三}+"李四")"},
        {1, "张三*李四^王五", R"("张三"*"李四"^"王五")"},
        // The trail byte of 癪 is "^": no separator.
        {1, "张癪+李四", R"("张癪"+"李四")"},
        {1, "+张三+", R"("张三")"},
        {1, R"("张三" + 李四)", R"("张三"+"李四")"},
        {1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.person);
        AutoKeyExt.store(c.keyExt);
        // A fresh builder per case, since a builder keeps its first author expansion.
        TRptFunction fresh;
        EXPECT_EQ(fresh.ExpandEnglishAuthor(c.person), c.expected);
    }
    // The first expansion stays for the run, whatever is asked later.
    EXPECT_EQ(f.ExpandEnglishAuthor("张三"), R"("张三")");
    EXPECT_EQ(f.ExpandEnglishAuthor("李四"), R"("张三")");
    EXPECT_EQ(f.EnglishAuthorExpansion.Get(), R"("张三")");
}

TEST_F(RptFunctionBuilders, EnglishTermsWithoutChineseNeedNoThesaurus) {
    // Each English word is quoted, brackets stay, and operators are set off by two spaces; a group
    // keeps the spaces that surrounded its words.
    EXPECT_EQ(f.AddEnglishTerms(R"(a OR (b AND c))"), R"("a"  OR  (("b")  AND    ("c")))");
    EXPECT_EQ(f.AddEnglishTerms("( a OR b )"), R"(("a"  OR  "b"  ))");
    f.TopicInput.Set("graphene or battery");
    // The trend builder's result shows the lower-case or from the input written as OR.
    EXPECT_EQ(f.TopicTrendExpr("x"), R"("graphene"  OR  "battery")");
    // Cached for the run.
    EXPECT_EQ(f.ExpandEnglishTerms("a or b"), R"("a"  or  "b")");
    // The first result is returned again for a different input, and the lower-case or is kept as
    // typed.
    EXPECT_EQ(f.ExpandEnglishTerms("c"), R"("a"  or  "b")");
}

TEST_F(RptFunctionBuilders, SplitToListKeepsEmptyPieces) {
    // Two adjacent separators give an empty middle piece, so "a  b" splits into three pieces,
    // while empty input gives no pieces at all.
    const TStringList list = TRptFunction::SplitToList("a  b", " ");
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[1], "");
    EXPECT_EQ(TRptFunction::SplitToList("", " ").Count(), 0);
}

TEST(RptFunctionPublished, TheLatestRunsBuilder) {
    auto first = std::make_shared<TRptFunction>();
    // RptFunction returns the most recently published builder; publishing nullptr at the end
    // leaves none of this test's builders in place for later tests.
    PublishRptFunction(first);
    EXPECT_EQ(RptFunction(), first);
    auto second = std::make_shared<TRptFunction>();
    PublishRptFunction(second);
    EXPECT_EQ(RptFunction(), second);
    PublishRptFunction(nullptr);
}
