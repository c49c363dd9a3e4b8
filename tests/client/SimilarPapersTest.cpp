// The similar-paper search: inputs, keyword tiers, expressions and links as
// plain functions; the searches and the report against the stand-in service.
#include "client/SimilarPapers.h"

#include "common/settings/InputPrompts.h"
#include "common/settings/Settings.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "tests/client/ClientFixture.h"
#include "tests/support/NamedCases.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace korim {
namespace {

using test::PrintTo;

// --- inputs ---

std::string Repeat(const std::string& text, int n) {
    // Repeat joins n copies of the text. For n of 0 or less it gives an empty string.
    std::string out;
    for (int i = 0; i < n; ++i)
        out += text;
    return out;
}

TEST(SimilarPaperInputsTest, TitleAndAbstractLengthDecideBeforeAnyRequest) {
    const std::string title = "一种锂电池";
    // refusal is the exact message expected, or empty when the inputs pass.
    struct Case {
        std::string title;
        std::string abstract;
        std::string refusal;
    };
    // Abstracts count bytes of program text: a Chinese character is two.
    const Case cases[] = {
        {"", Repeat("a", 200), "论文标题不能为空！"},
        {"   ", Repeat("a", 200), "论文标题不能为空！"},
        {title, Repeat("a", 99), "论文摘要内容不能太少，请检查！"},
        {title, Repeat("摘", 49) + "a", "论文摘要内容不能太少，请检查！"},
        {title, "  " + Repeat("a", 99) + "  ", "论文摘要内容不能太少，请检查！"},
        {title, Repeat("a", 100), ""},
        {title, Repeat("摘", 50), ""},
    };
    // The class field is left empty here. Title and abstract alone decide the outcome: 49 Chinese
    // characters plus "a" make 99 bytes and are refused, while 50 Chinese characters make 100
    // bytes and pass. Blanks around an abstract are not counted.
    for (const Case& c : cases)
        EXPECT_EQ(CheckSimilarPaperInputs({c.title, "", c.abstract}), c.refusal)
            << c.title << " / " << c.abstract.size();
}

TEST(SimilarPaperInputsTest, AFieldShowingItsPromptIsEmpty) {
    // For every tag, a field that holds its own prompt, even with blanks around it, counts as
    // empty. Other text is only trimmed.
    for (const int tag : {SimilarTitleTag, SimilarClassTag, SimilarAbstractTag}) {
        const std::string prompt(InputPrompt(tag));
        ASSERT_FALSE(prompt.empty());
        EXPECT_EQ(EffectiveInput(prompt, tag), "");
        EXPECT_EQ(EffectiveInput("  " + prompt + " ", tag), "");
        EXPECT_EQ(EffectiveInput(" 论文 ", tag), "论文");
    }
}

// --- keywords and classes ---

struct KeywordCase {
    const char* name;
    const char* autoKey;
    std::vector<std::string> keywords;
    // checked can differ from the number of keywords: it counts semicolon-separated pieces, not
    // blank-separated words.
    int checked; // the start check's count
};

class SimilarPaperKeywordsTest : public ::testing::TestWithParam<KeywordCase> {};

TEST_P(SimilarPaperKeywordsTest, SplitsAsTheReportCounts) {
    const KeywordCase& c = GetParam();
    // Keywords are split at full-width and ASCII semicolons and also at blanks, unless the blank
    // is inside quotes. "lithium battery；储能" gives three keywords, but the check counts 2.
    EXPECT_EQ(SimilarPaperKeywords(c.autoKey), c.keywords);
    EXPECT_EQ(CheckedKeywordCount(c.autoKey), c.checked);
}

const KeywordCase KeywordCases[] = {
    {"FullWidthSeparators", "储能；锂离子电池；电极材料", {"储能", "锂离子电池", "电极材料"}, 3},
    {"AsciiSeparators", "储能;电极", {"储能", "电极"}, 2},
    {"BlankInsideCountsTwiceInTheReport",
     "lithium battery；储能",
     {"lithium", "battery", "储能"},
     2},
    {"QuotedKeepsTheBlank", "\"lithium battery\"；储能", {"lithium battery", "储能"}, 2},
    {"EmptyPiecesDropped", "；储能；；电极；", {"储能", "电极"}, 2},
    {"Empty", "", {}, 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, SimilarPaperKeywordsTest, ::testing::ValuesIn(KeywordCases),
                         test::CaseName());

TEST(SimilarPaperClassesTest, AtMostTheFirstTwoCodesJoinedWithPlus) {
    // Only the first two class codes are kept, joined with "+". Empty pieces are dropped, so a
    // leading semicolon leaves just "TM912".
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"  ", ""},
        {"TM912", "TM912"},
        {"TM912；TQ152", "TM912+TQ152"},
        {"TM912；TQ152；X1", "TM912+TQ152"},
        {"TM912;TQ152;X1", "TM912+TQ152"},
        {"；TM912", "TM912"},
    };
    for (const auto& [autoClass, expected] : cases)
        EXPECT_EQ(SimilarPaperClasses(autoClass), expected) << autoClass;
}

// --- tiers ---

struct TierCase {
    const char* name;
    int k;
    std::vector<int> sizes;
    std::vector<std::string> percents;
};

class SimilarPaperTiersTest : public ::testing::TestWithParam<TierCase> {};

TEST_P(SimilarPaperTiersTest, CascadeByKeywordCount) {
    const TierCase& c = GetParam();
    std::vector<int> sizes;
    std::vector<std::string> percents;
    // Size is how many keywords each combination in a tier holds. Percent is the similarity label
    // shown for that tier.
    for (const SimilarPaperTier& tier : SimilarPaperTiers(c.k)) {
        sizes.push_back(tier.Size);
        percents.push_back(tier.Percent);
    }
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(percents, c.percents);
}

// The first tier uses all k keywords at 90%. Up to six keywords, each later tier drops one
// keyword, down to half of k rounded up, labelled as size/k: 3/4 is 75% and 2/3 is 67%, though 5/6
// reads 80%. Seven or more keywords give only the tiers k and 5.
const TierCase TierCases[] = {
    {"None", 0, {}, {}},
    {"One", 1, {1}, {"90%"}},
    {"Two", 2, {2, 1}, {"90%", "50%"}},
    {"Three", 3, {3, 2}, {"90%", "67%"}},
    {"Four", 4, {4, 3, 2}, {"90%", "75%", "50%"}},
    {"Five", 5, {5, 4, 3}, {"90%", "80%", "60%"}},
    {"Six", 6, {6, 5, 4, 3}, {"90%", "80%", "67%", "50%"}},
    {"Seven", 7, {7, 5}, {"90%", "80%"}},
    {"Nine", 9, {9, 5}, {"90%", "80%"}},
};
INSTANTIATE_TEST_SUITE_P(Cases, SimilarPaperTiersTest, ::testing::ValuesIn(TierCases),
                         test::CaseName());

// --- expressions and links ---

class SimilarPaperExpressionTest : public ::testing::Test {
protected:
    // SearchMode is set to -1 before each test. The expressions expected below are the ones built
    // under that mode.
    void SetUp() override { SearchMode = -1; }

private:
    test::ScopedSettings settings_;
};

TEST_F(SimilarPaperExpressionTest, EachTierOrsItsCombinationsAndAndsTheClasses) {
    const std::string autoKey = "储能；电池；材料；隔膜";
    const std::vector<std::string> keywords = SimilarPaperKeywords(autoKey);
    const std::vector<SimilarPaperTier> tiers = SimilarPaperTiers(4);
    ASSERT_EQ(tiers.size(), 3u);
    const char* const expected[] = {
        "储能*电池*材料*隔膜",
        "(储能*电池*材料)+(储能*电池*隔膜)+(储能*材料*隔膜)+(电池*材料*隔膜)",
        "(储能*电池)+(储能*材料)+(储能*隔膜)+(电池*材料)+(电池*隔膜)+(材料*隔膜)",
    };
    // Each tier ORs, with "+", every combination of its size drawn from the keywords, each
    // combination joined with "*". Four keywords give 4 choose 3 = 4 groups and 4 choose 2 = 6.
    // The first tier is a single group without brackets.
    for (size_t t = 0; t < tiers.size(); ++t) {
        const std::string kw = TierKeywordExpression(t, tiers[t], autoKey, keywords);
        EXPECT_EQ(kw, expected[t]) << t;
        if (t == 0) {
            // The keyword expression is quoted into fields 200, 600 and 620.
            EXPECT_EQ(TierSearchExpression(kw, ""), "(/(200,600,620):\"储能*电池*材料*隔膜\")");
        }
        const std::string plain = TierSearchExpression(kw, "");
        EXPECT_NE(plain.find("/(200,600,620)"), std::string::npos) << plain;
        EXPECT_EQ(plain.find("/(610)"), std::string::npos) << plain;
        // The classes AND the keywords, each class number in the class field.
        const std::string withClasses = TierSearchExpression(kw, "TM912+TQ152");
        // The classes are split at "+". Each one is put in field 610, the classes are ORed
        // together, and the whole is ANDed with "*" after the keyword part.
        EXPECT_EQ(withClasses, plain + "*((/(610):\"TM912\")  OR  (/(610):\"TQ152\"))");
    }
}

TEST_F(SimilarPaperExpressionTest, LinkQueriesAreEncodedAndQuoted) {
    // Blanks, "*", "+", "#", "%", "<", ">", quotes and control characters become percent escapes
    // in upper-case hex. A Chinese character becomes its three UTF-8 bytes. Letters, brackets, ":"
    // and "/" stay as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"abc", "abc"},
        {"a b", "a%20b"},
        {"(a*b)+(c)", "(a%2Ab)%2B(c)"},
        {"#%<>", "%23%25%3C%3E"},
        {"\"x\"'y'", "%22x%22%27y%27"},
        {"TI:a/(200)", "TI:a/(200)"},
        {"储", "%E5%82%A8"},
        {"\t\r\n", "%09%0D%0A"},
    };
    for (const auto& [expr, encoded] : cases)
        EXPECT_EQ(EncodeSimilarQuery(expr), encoded) << expr;

    test::ScopedSettings settings;
    SearchLinkBase.Set("http://site/s/R.aspx?src=7&c=");
    // The link is the base, then "401&q=", then the encoded query, all inside double quotes.
    EXPECT_EQ(SimilarPaperLink("a b"), "\"http://site/s/R.aspx?src=7&c=401&q=a%20b\"");
    SearchLinkBase.Set("http://site/\"><script>&c=");
    // A quote inside the base does not end the link early: the only quote after the opening one is
    // the closing quote.
    EXPECT_EQ(SimilarPaperLink("a").find('"', 1), SimilarPaperLink("a").size() - 1);
}

// --- against the stand-in ---

constexpr const char* GuidancePath = "/es/GuidanceFactory.ashx";
constexpr const char* DataPath = "/es/DataFactory.ashx";

// The keywords are joined with "%" inside CDATA, and the classes are passed as given.
// "TM912%TQ152%X1" comes back as "TM912；TQ152；X1" in the outcome's class box.
std::string GuidanceAnswer(const std::vector<std::string>& keywords, const std::string& classes) {
    std::string joined;
    for (const std::string& k : keywords)
        joined += (joined.empty() ? "" : "%") + k;
    return Utf8Encode("<auto><autokey><![CDATA[" + joined + "]]></autokey><autoclass><![CDATA[" +
                      classes + "]]></autoclass></auto>");
}

std::string LongAbstract() {
    // 60 Chinese characters make 120 bytes, above the 100-byte minimum.
    return Repeat("摘", 60);
}

class SimilarPaperSearchTest : public test::ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        SearchMode = -1;
        // DisplayNum 5 shows up in every search request as pagerecno 5.
        DisplayNum = 5;
        SearchLinkBase.Set("http://site/s/R.aspx?src=1&c=");
        reportFile_ = dir.path() + "test2.htm";
    }

    void AnswerKeywords(std::vector<std::string> keywords, std::string classes = "") {
        // Only type-5 requests get the keyword answer. Any other request gets an empty reply.
        service.handle(GuidancePath, [keywords, classes](const ServiceRequest& request) {
            ServiceReply reply;
            if (request.field("type") == "5")
                reply.body = GuidanceAnswer(keywords, classes);
            return reply;
        });
    }

    // Run uses the real keyword request and search functions against the service. fenLei is the
    // class the user typed.
    SimilarPaperOutcome Run(const std::string& fenLei = "") {
        SimilarPaperInputs inputs{"一种储能电池", fenLei, LongAbstract()};
        return RunSimilarPaperSearch(inputs, reportFile_, RequestKeywordsAndClasses,
                                     [](const std::string& db, const std::string& expr) {
                                         return SearchSimilarPapers(db, expr, {});
                                     },
                                     {});
    }

    std::string Report() const { return ReadFileBytes(reportFile_).value_or(""); }

    std::string reportFile_;
};

TEST_F(SimilarPaperSearchTest, SixKeywordsGiveFourTiersOverThreeDatabases) {
    // Six keywords give four tiers. Each tier is searched in three databases, making 12 requests,
    // sent tier by tier with database types 204, 102 and 103.
    AnswerKeywords({"储能", "电池", "材料", "隔膜", "电解液", "正极"});
    const SimilarPaperOutcome outcome = Run();
    ASSERT_EQ(outcome.Status, SimilarPaperOutcome::Result::Done) << outcome.Message;
    EXPECT_EQ(outcome.Tiers, 4);
    EXPECT_EQ(outcome.FailedSearches, 0);
    EXPECT_EQ(outcome.Message, "");

    const std::vector<ServiceRequest> searches = service.requestsTo(DataPath);
    ASSERT_EQ(searches.size(), 12u);
    const char* const dbTypes[] = {"204", "102", "103"};
    for (size_t i = 0; i < searches.size(); ++i) {
        const ServiceRequest& r = searches[i];
        EXPECT_EQ(r.field("type"), "1");
        EXPECT_EQ(r.field("fmtType"), "1");
        EXPECT_EQ(r.field("pagerecno"), "5");
        EXPECT_EQ(r.field("dbType"), dbTypes[i % 3]) << i;
        EXPECT_NE(Utf8Decode(r.field("qstr")).find("/(200,600,620)"), std::string::npos);
    }
    // The tiers' expressions differ; each goes to all three databases.
    EXPECT_EQ(searches[0].field("qstr"), searches[2].field("qstr"));
    EXPECT_NE(searches[0].field("qstr"), searches[3].field("qstr"));

    const std::string page = Report();
    EXPECT_NE(page.find("<h2>相似论文报告</h2>"), std::string::npos);
    EXPECT_NE(page.find("<h2>0.《一种储能电池》的相似论文"), std::string::npos);
    const char* const tiers[] = {
        "0.1与论文《一种储能电池》相似度>90%的论文", "0.2与论文《一种储能电池》相似度>80%的论文",
        "0.3与论文《一种储能电池》相似度>67%的论文", "0.4与论文《一种储能电池》相似度>50%的论文"};
    size_t at = 0;
    for (const char* tier : tiers) {
        // Each heading is searched for from where the one before it was found, so the headings
        // must appear in order.
        const size_t found = page.find(tier, at);
        ASSERT_NE(found, std::string::npos) << tier;
        at = found;
    }
    // No fifth tier exists for six keywords.
    EXPECT_EQ(page.find("0.5与论文"), std::string::npos);
    EXPECT_NE(page.find("<a HREF=\"http://site/s/R.aspx?src=1&c=401&q="), std::string::npos);
    EXPECT_NE(page.find("<li>"), std::string::npos) << "the records of the replies";
    EXPECT_TRUE(page.ends_with("</body> </html>"));
}

TEST_F(SimilarPaperSearchTest, HitsOfTheThreeDatabasesAddUp) {
    AnswerKeywords({"储能", "电池", "材料"}, "TM912%TQ152%X1");
    // The three databases answer 7, 0 and 30 hits in turn. The counter wraps around, so every tier
    // sees the same numbers.
    const int hits[] = {7, 0, 30};
    // Shared with the handler, which runs on a server thread.
    auto next = std::make_shared<std::atomic<int>>(0);
    service.handle(DataPath, [hits, next](const ServiceRequest&) {
        ServiceReply reply;
        // The atomic counter increases once per request. Modulo 3 it picks that request's
        // database.
        const int h = hits[(*next)++ % 3];
        reply.body = "<meta name=\"TotalHitRec\" content=\"" + std::to_string(h) +
                     "\">\n<meta name=\"DbnameCount\" content=\"x=1\"><li>r</li>";
        return reply;
    });
    const SimilarPaperOutcome outcome = Run();
    ASSERT_EQ(outcome.Status, SimilarPaperOutcome::Result::Done) << outcome.Message;
    // Three keywords give two tiers.
    EXPECT_EQ(outcome.Tiers, 2);
    EXPECT_EQ(outcome.Boxes.autoClass, "TM912；TQ152；X1");
    // The user gave no class, so the guidance's classes fill the box and FenLeiWritten is true.
    EXPECT_TRUE(outcome.FenLeiWritten);
    const std::string page = Report();
    // 37 in all; five of the first and five of the third are shown.
    EXPECT_NE(page.find("TARGET=_BLANK> 37</a> </span>篇，以下是前10篇)"), std::string::npos)
        << page;
    // Only the first two class numbers enter the expression.
    const std::string qstr = Utf8Decode(service.requestsTo(DataPath).front().field("qstr"));
    EXPECT_NE(qstr.find("TM912"), std::string::npos) << qstr;
    EXPECT_NE(qstr.find("TQ152"), std::string::npos) << qstr;
    EXPECT_EQ(qstr.find("X1"), std::string::npos) << qstr;
}

TEST_F(SimilarPaperSearchTest, TheUsersClassNumbersWin) {
    AnswerKeywords({"储能", "电池", "材料"}, "TM912");
    // The user's "Q81" replaces the guidance's TM912, both in the box and in the expression, and
    // FenLeiWritten stays false.
    const SimilarPaperOutcome outcome = Run("Q81");
    ASSERT_EQ(outcome.Status, SimilarPaperOutcome::Result::Done);
    EXPECT_EQ(outcome.Boxes.autoClass, "Q81");
    EXPECT_FALSE(outcome.FenLeiWritten);
    const std::string qstr = Utf8Decode(service.requestsTo(DataPath).front().field("qstr"));
    EXPECT_NE(qstr.find("Q81"), std::string::npos) << qstr;
    EXPECT_EQ(qstr.find("TM912"), std::string::npos) << qstr;
}

TEST_F(SimilarPaperSearchTest, FailuresAreToldNotHidden) {
    struct Case {
        const char* name;
        std::vector<std::string> keywords;
        bool guidanceFails;
        bool searchesFail;
        SimilarPaperOutcome::Result status;
        const char* message;
        size_t searches;
    };
    // Two keywords are below the three needed, so nothing is searched. With the guidance failing,
    // no search is sent either. With the searches failing, the report is still written: three
    // keywords give two tiers across three databases, so 6 searches fail.
    const Case cases[] = {
        {"TwoKeywords",
         {"储能", "电池"},
         false,
         false,
         SimilarPaperOutcome::Result::FewKeywords,
         "系统自动提取关键词数少于3",
         0},
        {"GuidanceDown",
         {},
         true,
         false,
         SimilarPaperOutcome::Result::KeywordRequestFailed,
         "无法从服务获取关键词",
         0},
        {"SearchesDown",
         {"储能", "电池", "材料"},
         false,
         true,
         SimilarPaperOutcome::Result::Done,
         "相似论文报告中有6次检索失败",
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Faults, recorded requests and the report are all reset, so each case starts with none of
        // them.
        service.clearFaults();
        service.clearRequests();
        DeleteFile(reportFile_);
        AnswerKeywords(c.keywords);
        if (c.guidanceFails)
            service.setFault(GuidancePath, ServiceFault::HttpStatus(500));
        if (c.searchesFail)
            service.setFault(DataPath, ServiceFault::HttpStatus(500));
        StatusCapture status;
        const SimilarPaperOutcome outcome = Run();
        EXPECT_EQ(outcome.Status, c.status);
        EXPECT_NE(outcome.Message.find(c.message), std::string::npos) << outcome.Message;
        // A failing search is tried again, so count only whether any went out.
        EXPECT_EQ(service.requestsTo(DataPath).empty(), c.searches == 0);
        // The report file exists only when the search ended as Done.
        EXPECT_EQ(FileExists(reportFile_), c.status == SimilarPaperOutcome::Result::Done);
        if (c.searchesFail) {
            // Each tier still shows its count line, with 0 and no records.
            const std::string page = Report();
            EXPECT_NE(page.find("0.2与论文"), std::string::npos);
            EXPECT_NE(page.find("TARGET=_BLANK> 0</a> </span>篇)"), std::string::npos);
            EXPECT_EQ(page.find("<li>"), std::string::npos);
            // Failed searches are also sent to the status sink as failures.
            EXPECT_FALSE(status.Texts(StatusKind::Failure).empty());
        }
    }
}

TEST_F(SimilarPaperSearchTest, TheTitleIsShownAsTextNeverAsMarkup) {
    AnswerKeywords({"储能", "电池", "材料"});
    SimilarPaperInputs inputs{"<script>x</script>", "", LongAbstract()};
    // Here the keyword and search functions are given as lambdas, so the test service is not
    // asked.
    const SimilarPaperOutcome outcome = RunSimilarPaperSearch(
        inputs, reportFile_,
        [](const std::string&, const std::string&) {
            return GuidanceAnswer({"a", "b", "c"}, "");
        },
        [](const std::string&, const std::string&) {
            return TierSearch{"", 0, true};
        },
        {});
    ASSERT_EQ(outcome.Status, SimilarPaperOutcome::Result::Done);
    const std::string page = Report();
    // The title appears only with its markup escaped.
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;"), std::string::npos);
}

} // namespace
} // namespace korim
