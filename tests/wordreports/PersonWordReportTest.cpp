// The person Word report against the in-process stand-in, and its own
// queries and citation figures.
#include "common/expr/QueryLanguage.h"
#include "common/text/TextHelpers.h"
#include "platform/Text.h"
#include "reportmodel/CitationIndicators.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "tests/support/OfficeProgram.h"
#include "tests/wordreports/WordReportFixture.h"
#include "testservice/SectionRepliesOrgPerson.h"
#include "testservice/SectionThreadReplies.h"
#include "testservice/SyntheticData.h"
#include "wordreports/MyFunRptMain3PersonWord.h"
#include "wordreports/WordQueries.h"
#include "wordreports/WordReportTables.h"
#include "wordreports/WordReportTemplate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <numeric>
#include <set>

namespace korim {
namespace {

using test::WordReportTest;

// --- queries ---

TEST(PersonWordQueries, NameQueryDropsThePersonsQuotesOnly) {
    // The person's name comes quoted, and in search mode 2 every quote is dropped from its NAME
    // term. The organisation's ORG term below keeps whatever QualifyTerms gives it and is joined
    // with AND inside parentheses.
    const std::string person = "\"张三\"";
    TRptFunction function;
    function.SearchMode = 2;
    const std::string alone = PersonNameQuery(function, person, "");
    EXPECT_EQ(alone, ReplaceAll(QualifyTerms(person, "NAME", 2), "\"", ""));
    EXPECT_EQ(alone.find('"'), std::string::npos);
    EXPECT_NE(alone.find("NAME:"), std::string::npos);

    const std::string org = "\"清华大学\"";
    EXPECT_EQ(PersonNameQuery(function, person, org),
              alone + " AND (" + QualifyTerms(org, "ORG", 2) + ")");
}

TEST(PersonWordQueries, AuthorFieldRenameLeavesNamesAlone) {
    const struct {
        const char* field;
        const char* in;
        const char* out;
    } cases[] = {
        {"NAME", "(AU:张三) AND (ORG:清华)", "(NAME:张三) AND (ORG:清华)"},
        {"FAU", "AU:\"LAU:X\" OR BUREAU:Y", "FAU:\"LAU:X\" OR BUREAU:Y"},
        {"AUTHOR", "(AU:A OR AU:B)", "(AUTHOR:A OR AUTHOR:B)"},
    };
    // Only a whole AU field tag is renamed: LAU inside a quoted value and BUREAU, though both end
    // in AU:, stay as they were.
    for (const auto& c : cases)
        EXPECT_EQ(RenameAuthorField(c.in, c.field), c.out) << c.in;
}

// --- citation figures ---

TEST(PersonWordCitation, PerPaperHValueFollowsItsThreeRules) {
    const struct {
        std::vector<long long> perPaper;
        std::vector<long long> citedTitles;
        long long h;
    } cases[] = {
        {{5, 4, 3, 3, 1}, {}, 3},  // rank 3 holds 3
        {{9, 7, 7}, {}, 6},        // equal neighbours 7, 7
        {{9, 8, 7}, {4, 3, 1}, 2}, // neither: the h-value of the citation records
        {{9, 8, 7}, {5, 5, 5}, 3}, // every rank qualifies there: all of them count
        {{2, 0, 0}, {}, 0},        // equal neighbours 0, 0 stay 0
    };
    // The third argument is the paper count and the fourth the self-citations (zero here). The
    // message names a failing case by its first count and its length.
    for (const auto& c : cases)
        EXPECT_EQ(PersonWordCitationFigures(c.citedTitles, c.perPaper, 3, 0).h, c.h)
            << c.perPaper.front() << "/" << c.perPaper.size();
}

TEST(PersonWordCitation, TotalsRatiosAndExtremes) {
    // Five papers cited 6, 3, 2, 1 and 0 times give a total of 12, a highest of 6 and a lowest of
    // 1, since the uncited paper does not set the lowest. 3 self-citations out of 12 give 25%.
    const PersonCitationFigures f = PersonWordCitationFigures({}, {6, 3, 2, 1, 0}, 5, 3);
    EXPECT_EQ(f.total, 12);
    EXPECT_EQ(f.papers, 5);
    EXPECT_EQ(f.highest, 6);
    EXPECT_EQ(f.lowest, 1);
    EXPECT_EQ(f.selfRatio, "25%");
    // 12 over 5 gives 2.4; 6 over 3 gives 2, with no trailing .0.
    EXPECT_EQ(OneDecimalRatio(f.total, f.papers), "2.4");
    EXPECT_EQ(OneDecimalRatio(6, 3), "2");

    // With no papers and no citations every figure is zero, and the ratio reads 0% instead of
    // dividing by zero.
    const PersonCitationFigures none = PersonWordCitationFigures({}, {}, 0, 0);
    EXPECT_EQ(none.total, 0);
    EXPECT_EQ(none.highest, 0);
    EXPECT_EQ(none.lowest, 0);
    EXPECT_EQ(none.selfRatio, "0%");
}

// --- the template ---

TEST(PersonWordCitation, PaperTitlesPreferTheTemporaryTitle) {
    struct Case {
        const char* name;
        std::string records;
        std::vector<std::string> titles;
    };
    // The temporary title wins over the title, and its "--" is shortened to "-". A record without
    // one falls back to its own title. A blank temporary title gives no entry at all rather than
    // the fallback.
    const Case cases[] = {
        {"temporary title read",
         "<REC><中文标题>甲</中文标题><中文临时标题>乙--丙</中文临时标题></REC>",
         {"乙-丙"}},
        {"fallback per record",
         "<REC><中文临时标题>乙</中文临时标题></REC><REC><中文标题>甲</中文标题></REC>",
         {"乙", "甲"}},
        {"empty temporary title adds nothing",
         "<REC><中文标题>甲</中文标题><中文临时标题> </中文临时标题></REC>",
         {}},
        {"no records", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TStringList titles = PersonPaperTitles(
            "<meta name=\"DbnameCount\" content=\"MDS_QIKAN=2,\">\n<Quillorbent>" + c.records +
            "</Quillorbent>");
        std::vector<std::string> got;
        for (int i = 0; i < titles.Count(); ++i)
            got.push_back(titles[i]);
        std::vector<std::string> want = c.titles;
        // Both sides are sorted because only the set of titles is checked, not their order.
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want);
    }
}

TEST(PersonWordTemplate, HoldsEveryKeyTheReportFills) {
    const std::string text = Utf8Decode(
        ReadFileBytes(test::WordProgramFolder() + "projmodel/" + PersonWordTemplate).value_or(""));
    ASSERT_FALSE(text.empty());
    std::set<std::string> inTemplate;
    for (size_t at : FindAll(text, "{#"))
        inTemplate.insert(text.substr(at + 2, text.find('}', at) - at - 2));
    std::set<std::string> filled;
    for (const WordKeyRow& row : PersonWordReport().keys)
        filled.insert(row.key);
    // Keys the table does not list are added by hand: t.1–t.9, t5.1–t5.8 and p11.1–p11.3. The
    // equality then fails both on a slot nothing fills and on a key the template lacks.
    for (int n = 1; n <= 9; ++n)
        filled.insert("t." + IntToStr(n));
    for (int n = 1; n <= 8; ++n)
        filled.insert("t5." + IntToStr(n));
    filled.insert({"p11.1", "p11.2", "p11.3"});
    EXPECT_EQ(inTemplate, filled);
    EXPECT_EQ(CountSubstr(text, RptTypeMarker), 1);
    // The total table's block holds exactly nine t. slots, t.1 to t.9.
    EXPECT_EQ(CountSubstr(TextBetween(TableTotalMarker, EndTableTotalMarker, text), "{#t."), 9);
}

// --- whole reports ---

class PersonWordReportTest : public WordReportTest {
protected:
    std::shared_ptr<ReportRun> StartPerson() {
        inputs_ = {"清华大学", "张三", "", "", ""};
        // "5" asks for the Word format, as in the held-section tests, where "3" gives the HTML
        // page.
        const auto run = Start(ReportKind::Person, "5");
        // What the report-run thread sets before the builder runs.
        TRptFunction& f = run->Function();
        f.AuthorExpr.Set(f.ExpandEnglishAuthor(inputs_.PersonText));
        return run;
    }

    // The searches of a database asking this many records a page (counts
    // ask 1).
    std::vector<ServiceRequest> Searches(const char* dbType, const char* pagerecno) {
        std::vector<ServiceRequest> found;
        for (const ServiceRequest& r : service.requestsTo(test::DataPath))
            if (r.field("dbType") == dbType && r.field("pagerecno") == pagerecno)
                found.push_back(r);
        return found;
    }

    // The text of the indicator cell N.
    static std::string Indicator(const std::string& doc, int n) {
        // Captions are in the order of N, which counts from 1. The value is the text of the first
        // table cell after the caption, or empty when the caption is absent.
        static const char* const captions[] = {"专家姓名",     "h指数",        "总被引次数",
                                               "发表论文数",   "篇均被引次数", "最高被引次数",
                                               "最低被引次数", "自引率"};
        const size_t at = doc.find(captions[n - 1]);
        if (at == std::string::npos)
            return {};
        const size_t cell = doc.find("<w:tc>", at);
        return TextBetween("<w:t>", "</w:t>", doc.substr(cell));
    }
};

TEST_F(PersonWordReportTest, WholeReportWithItsCitationFigures) {
    const auto run = StartPerson();
    const std::string doc =
        WholeReport<TMyFunRptMain3PersonWord>(run, "person.doc", PersonWordReport());
    ASSERT_FALSE(doc.empty());
    const TRptAnalyseGVar& state = run->State();
    EXPECT_GE(state.FinishedCount, 32);
    EXPECT_EQ(doc.find("{#"), std::string::npos);
    EXPECT_NE(doc.find("数据来源说明"), std::string::npos);

    // The profile search asks the person's NAME within the organisation.
    const std::vector<ServiceRequest> profiles = Searches("12", "1");
    // Searches with dbType 12 at one record a page are the profile search, and its decoded qstr is
    // compared below.
    ASSERT_FALSE(profiles.empty());
    EXPECT_EQ(Utf8Decode(profiles[0].field("qstr")),
              PersonNameQuery(run->Function(), "张三", "清华大学"));
    // The citing papers are asked under the long author field.
    const std::vector<ServiceRequest> citations = Searches("205", "200");
    // Two citation searches go out on 205 at 200 a page; neither uses the short AU field, and
    // exactly one uses AUTHOR.
    ASSERT_EQ(citations.size(), 2u);
    int citing = 0;
    for (const ServiceRequest& r : citations) {
        const std::string query = Utf8Decode(r.field("qstr"));
        EXPECT_EQ(query.find("(AU:"), std::string::npos) << query;
        citing += query.find("(AUTHOR:") != std::string::npos;
    }
    EXPECT_EQ(citing, 1);

    // The stand-in's papers: each one's times cited makes the figures.
    const int papers = standin::CitationHitCount(Utf8Encode(state.DbQuery(0)));
    std::vector<long long> perPaper;
    std::set<std::string> titles;
    for (int r = 0; r < papers; ++r) {
        perPaper.push_back(standin::PaperTimesCited(r));
        titles.insert(synthetic::Titles()[r % synthetic::Titles().size()]);
    }
    const long long total = std::accumulate(perPaper.begin(), perPaper.end(), 0LL);
    ASSERT_GT(total, 0);
    EXPECT_EQ(Indicator(doc, 1), "张三");
    EXPECT_EQ(Indicator(doc, 3), IntToStr(total));
    EXPECT_EQ(Indicator(doc, 4), IntToStr(static_cast<long long>(titles.size())));
    EXPECT_EQ(Indicator(doc, 5), OneDecimalRatio(total, static_cast<long long>(titles.size())));
    EXPECT_EQ(Indicator(doc, 6), IntToStr(*std::max_element(perPaper.begin(), perPaper.end())));
    const std::string ratio = Indicator(doc, 8);
    // The self-citation ratio is only checked for its form: a number ending in %.
    EXPECT_TRUE(!ratio.empty() && ratio.back() == '%') << ratio;

    // The three ranking tables, the most cited paper first.
    for (const char* heading : {"论文题目", "被引作者", "引用作者"})
        EXPECT_NE(doc.find(heading), std::string::npos) << heading;
    const size_t first = doc.find("论文题目");
    // The most cited paper's index picks its title, which must appear after the first table
    // heading.
    const int most =
        static_cast<int>(std::max_element(perPaper.begin(), perPaper.end()) - perPaper.begin());
    EXPECT_NE(doc.find(Utf8Decode(synthetic::Titles()[most % synthetic::Titles().size()]), first),
              std::string::npos);

    // Charts are pictures inside the document; counts link to their searches.
    EXPECT_GE(CountSubstr(doc, "<w:binData"), 3);
    // Each embedded picture's data has a matching image reference, and at least three pictures are
    // present.
    EXPECT_EQ(CountSubstr(doc, "<w:binData"), CountSubstr(doc, "<v:imagedata"));
    // Counts in the total table carry hyperlinks.
    EXPECT_GT(CountSubstr(TextBetween(TableTotalMarker, EndTableTotalMarker, doc), "<w:hlink "), 0);
}

// Until the citation searches go out (the launch's last rows), one kind of
// search of the test answers nothing; the requests after that are counted.
class LaunchFault {
public:
    // Before the first 205 request, every failing request gets an empty reply. From then on
    // failing requests are answered normally and counted, so AfterLaunch tells how many were asked
    // again once the citation searches started.
    LaunchFault(TestService& service, std::function<bool(const ServiceRequest&)> failing) {
        // The answer holds its own share of the counters: a request still in
        // flight when the test ends must not reach the test's stack.
        service.handle(test::DataPath, [counts = counts_, failing](const ServiceRequest& r) {
            if (r.field("dbType") == "205")
                counts->launched = true;
            if (failing(r)) {
                if (!counts->launched)
                    return ServiceReply{};
                ++counts->afterLaunch;
            }
            return standin::SectionThreadSearchReply(r);
        });
    }
    int AfterLaunch() const { return counts_->afterLaunch; }

private:
    struct Counts {
        // Atomics, because the handler writes these while the test reads them from its own thread.
        std::atomic<bool> launched{false};
        std::atomic<int> afterLaunch{0};
    };
    std::shared_ptr<Counts> counts_ = std::make_shared<Counts>();
};

TEST_F(PersonWordReportTest, EmptyThesisCountTakesTheListsHitCountWithoutANewSearch) {
    LaunchFault fault(service, [](const ServiceRequest& r) {
        // Thesis counts (102, one a page) come back empty until the launch.
        return r.field("dbType") == "102" && r.field("pagerecno") == "1";
    });
    const auto run = StartPerson();
    ASSERT_FALSE(
        ParsedDocument(Make<TMyFunRptMain3PersonWord>(run, reports_.path() + "p.doc")).empty());
    const TRptAnalyseGVar& state = run->State();
    // The thesis list's hit total stands in for the empty count, and no thesis count is asked
    // after the launch.
    const int hits = state.GetTotalHitRec("p3.2.3");
    ASSERT_GT(hits, 0);
    EXPECT_EQ(state.GetSectionInt("p2.1.2"), hits);
    EXPECT_EQ(fault.AfterLaunch(), 0);
    // No section may be named as missing.
    EXPECT_TRUE(missing_.empty()) << Join(missing_, ",");
}

TEST_F(PersonWordReportTest, JournalCheckAsksCountAndPapersAgain) {
    // The journal count fails; the first-author count (FAU) does not.
    LaunchFault fault(service, [](const ServiceRequest& r) {
        return r.field("dbType") == "204" && r.field("pagerecno") == "1" &&
               r.field("qstr").find("FAU:") == std::string::npos;
    });
    const auto run = StartPerson();
    ASSERT_FALSE(
        ParsedDocument(Make<TMyFunRptMain3PersonWord>(run, reports_.path() + "p.doc")).empty());
    // Two journal paper searches at 200 a page, and at least one count asked after the launch,
    // show that the check asked both again. The count then matches the t5.1_J list's hit total.
    EXPECT_EQ(Searches("204", "200").size(), 2u);
    EXPECT_GE(fault.AfterLaunch(), 1);
    const TRptAnalyseGVar& state = run->State();
    EXPECT_GT(state.GetSectionInt("p2.1.1"), 0);
    EXPECT_EQ(state.GetSectionInt("p2.1.1"), state.GetTotalHitRec("t5.1_J"));
    EXPECT_TRUE(missing_.empty()) << Join(missing_, ",");
}

TEST_F(PersonWordReportTest, OpensInLibreOffice) {
    const std::string office = test::OfficeProgram();
    if (office.empty())
        GTEST_SKIP() << "neither libreoffice nor soffice is installed (libreoffice-writer-nogui)";
    const auto run = StartPerson();
    ASSERT_FALSE(Make<TMyFunRptMain3PersonWord>(run, reports_.path() + "person.doc").empty());
    // One conversion, to flat ODF: the text, tables and pictures LibreOffice shows.
    const test::OfficeTables tables =
        test::DocumentTables(office, reports_.path() + "person.doc", reports_.path());
    ASSERT_TRUE(tables.ok) << tables.log;
    const std::string& text = tables.text;
    for (const char* value : {"人物分析报告", "张三", "学术引用指标", "论文题目", "数据来源说明"})
        EXPECT_NE(text.find(value), std::string::npos) << value;
    const TRptAnalyseGVar& state = run->State();
    for (int n = 1; n <= 9; ++n) {
        // Each of the nine counts p2.1.1–p2.1.9 must show in the text, with an empty one shown as
        // 0.
        const std::string count = Trim(state.Content("p2.1." + IntToStr(n)));
        EXPECT_NE(text.find(count.empty() ? "0" : count), std::string::npos) << n;
    }
    // The template's two tables and the generated ones show their columns.
    EXPECT_GE(tables.tables, 2);
    EXPECT_EQ(Join(tables.problems, "; "), "");
    EXPECT_FALSE(tables.pictures.empty());
    // No picture size problems may be reported for the written file.
    EXPECT_EQ(Join(test::PictureSizeProblems(reports_.path() + "person.doc", tables), "; "), "");
}

} // namespace
} // namespace korim
