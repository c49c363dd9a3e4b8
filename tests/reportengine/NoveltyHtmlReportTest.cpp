#include "reportengine/novelty/NoveltyHtmlReport.h"

#include "common/expr/RptFunction.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "tests/reportengine/HtmlPageChecks.h"
#include "tests/reportengine/SectionThreadFixture.h"
#include "tests/support/HeldRequests.h"
#include "testservice/NoveltyReplies.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

namespace korim {
namespace {

// The tests use window_, loop_, folder_ and service from SectionThreadTest. gtest builds a fresh
// fixture for each TEST_F, so shown, succeeded and file only ever hold one run's results.
class NoveltyHtmlReportTest : public test::SectionThreadTest {
protected:
    void SetUp() override {
        SectionThreadTest::SetUp();
        DataSourceNoteHtml.Set("<p>数据来源说明</p>");
        // DisplayNum caps the records listed per database. With 50 hits the count line reads
        // "前20项", and with 5 hits it reads "前5项", as the first test checks.
        DisplayNum = 20;
        window_->RptFormat.Set("3");
    }

    // Hits per database code; the record lists come from the stand-in.
    void FixHits(std::map<std::string, int> hits) {
        // The hit map is captured by value, so the handler keeps its own copy. A code missing from
        // the map answers 0 hits, and a missing or non-numeric pagerecno counts as 0 through
        // StrToIntDef.
        service.handle(test::DataPath, [hits](const ServiceRequest& r) {
            ServiceReply reply;
            const auto found = hits.find(r.field("dbType"));
            reply.body = standin::NoveltyListAnswer(r.field("qstr"), r.field("dbType"),
                                                    found == hits.end() ? 0 : found->second,
                                                    StrToIntDef(r.field("pagerecno"), 0));
            return reply;
        });
    }

    // Runs the report to its end; the page as written.
    std::string Run(const std::string& codes) {
        inputs.DatabaseCodes = codes;
        // The flag is raised here by the test. The first test expects it to be false after the
        // run, so the thread lowers it.
        window_->ReportBusyFlags[BusyNovelty] = true;
        // The callback records each page the thread shows, in the order they are shown.
        const auto thread = TThread::Create<TCreatRPtKjcx>(
            window_, inputs, folder_.path(),
            [this](const std::string& page) { shown.push_back(page); });
        // This is EXPECT rather than ASSERT because gtest's ASSERT macros cannot be used in a
        // function that returns a value. A time-out is still recorded as a failure.
        EXPECT_TRUE(loop_.PumpUntil([&] { return thread->Finished(); }));
        succeeded = thread->Succeeded();
        file = thread->OutputFile();
        // A file that was never written reads as an empty page, so the later find checks fail
        // instead of throwing.
        return ReadFileBytes(file).value_or("");
    }

    // The fields are positional. The angle brackets in the Chinese name and the "&" in the English
    // name feed the escaping test. The last field is the expression quoted in the no-hits
    // sentence.
    NoveltyHtmlInputs inputs{
        "锂电池<隔膜>", "Lithium & separator", "隔膜的涂层", "", "", "中文期刊+学位论文", "2015",
        "2024",         "锂电池*隔膜"};
    std::vector<std::string> shown;
    bool succeeded = false;
    std::string file;
};

TEST_F(NoveltyHtmlReportTest, SectionsFollowTheCodeOrderWithCountLines) {
    // The thesis answer comes first; the journal still leads the report.
    FixHits({{"204", 5}, {"102", 50}});
    // One data request is held back by the fault, so the two answers can arrive out of code order.
    // The page must still follow the order of "204+102": code 204 writes the journal section and
    // 102 the thesis section.
    service.setFault(test::DataPath, ServiceFault::Delay(30).times(1));
    const std::string page = Run("204+102");
    ASSERT_TRUE(succeeded);
    const size_t journal = page.find("以下是检索到的近期相关中文期刊情况");
    const size_t thesis = page.find("以下是检索到的近期相关学位论文情况");
    ASSERT_NE(journal, std::string::npos);
    ASSERT_NE(thesis, std::string::npos);
    EXPECT_LT(journal, thesis);
    EXPECT_NE(page.find("</a> </span>项，以下是前5项)</h4>"), std::string::npos);
    EXPECT_NE(page.find("</a> </span>项，以下是前20项)</h4>"), std::string::npos);
    // The no-hits conclusion sentence must not appear once any database has hits.
    EXPECT_EQ(page.find("尚未见到"), std::string::npos);
    // An empty string from TagBalanceProblem means every tag in the page is closed.
    EXPECT_EQ(test::TagBalanceProblem(page), "");
    // Head shown alone first, then the whole report.
    ASSERT_EQ(shown.size(), 2u);
    // The second page shown is the finished output file itself, after the head shown on its own.
    EXPECT_EQ(shown[1], file);
    EXPECT_FALSE(window_->ReportBusyFlags[BusyNovelty]);
}

TEST_F(NoveltyHtmlReportTest, NoHitsGivesTheConclusionSentenceAndUnknownCodesCount) {
    FixHits({});
    // The code 999 is unknown, and FixHits({}) gives code 204 zero hits. No section is written, so
    // the page has no <h4>.
    const std::string page = Run("204+999");
    ASSERT_TRUE(succeeded);
    EXPECT_EQ(page.find("<h4>"), std::string::npos);
    // The sentence quotes the expression from the inputs' last field. It is followed by two fixed
    // lines, each ended by <br/> and CRLF.
    EXPECT_NE(page.find("但如本课题在对“锂电池*隔膜”的论述尚未见到。<br/>\r\n查新结果仅供参考<br/>"
                        "\r\n本查新结果仅在检索范围内成立<br/>"),
              std::string::npos);
    // The data-source note set in SetUp closes the page, after the last <hr/>.
    EXPECT_NE(page.find("<hr/>\r\n<p>数据来源说明</p>\r\n</div>\r\n</center></body> </html>"),
              std::string::npos);
    // The unknown code asked the service nothing.
    for (const ServiceRequest& r : service.requestsTo(test::DataPath))
        EXPECT_EQ(r.field("dbType"), "204");
    EXPECT_EQ(test::TagBalanceProblem(page), "");
}

// Each database with hits writes its count heading and its record list as two
// sections, and each section moves the bar up by one until it stands at 98.
TEST_F(NoveltyHtmlReportTest, EachSectionPartMovesTheBarUpByOneBelow98) {
    FixHits({{"204", 5}});
    inputs.DatabaseCodes = "204+102";
    TRptFunction function;
    struct Case {
        const char* code;
        int before;
        int after;
        int lines;
    };
    // These cases trace the bar. For 204 from 10, the heading and list each add one, so the bar
    // reaches 12 with 3 lines. Code 102 has no hits and 999 is unknown, so neither moves the bar
    // and both return 0 lines. From 97 the first part reaches 98 and the second stops there. From
    // 98 nothing moves.
    for (const Case& c : {Case{"204", 10, 12, 3}, Case{"102", 10, 10, 0}, Case{"204", 97, 98, 3},
                          Case{"204", 98, 98, 3}, Case{"999", 10, 10, 0}}) {
        SCOPED_TRACE(std::string(c.code) + " from " + std::to_string(c.before));
        window_->RzProgressStatus.SetPercent(c.before);
        // hits starts at -1, so the check below proves that the call wrote it.
        int hits = -1;
        const TStringList section =
            NoveltyDatabaseSection(*window_, function, inputs, c.code, "3", hits);
        EXPECT_EQ(window_->RzProgressStatus.Percent(), c.after);
        ASSERT_EQ(section.Count(), c.lines);
        if (c.lines > 0) {
            EXPECT_EQ(hits, 5);
            EXPECT_TRUE(section[0].starts_with("<h4>以下是检索到的近期相关中文期刊情况"));
            EXPECT_TRUE(section[0].ends_with("</h4>"));
            // The second line carries the service reply with its TotalHitRec meta, and the third
            // is the rule.
            EXPECT_NE(section[1].find("TotalHitRec"), std::string::npos);
            EXPECT_EQ(section[2], "<hr>");
        }
    }
}

TEST_F(NoveltyHtmlReportTest, UserTextIsEscapedInTheHead) {
    // The date is passed in rather than read from the clock, so the head can be compared exactly.
    // The years are joined with "～".
    const std::string head = NoveltyReportHead(inputs, "2024-05-06");
    EXPECT_NE(head.find("<dt>中文名称：</dt><dd> 锂电池&lt;隔膜&gt;</dd>"), std::string::npos);
    EXPECT_NE(head.find("Lithium &amp; separator"), std::string::npos);
    EXPECT_NE(head.find("<dt>检索年限：</dt><dd>2015～2024年</dd>"), std::string::npos);
    EXPECT_NE(head.find("<dt>查新日期：</dt><dd>2024-05-06</dd>"), std::string::npos);
}

// A stop while the service holds the databases' searches ends them: the run
// ends while the clock stands still, without waiting for a read time-out,
// and its report is not written whole.
TEST_F(NoveltyHtmlReportTest, AStopEndsTheSearchesInFlight) {
    // The handler runs on the service's own thread, and a shared pointer keeps the held-request
    // counter alive for it.
    const auto held = std::make_shared<test::HeldRequests>();
    service.handle(test::DataPath, [held](const ServiceRequest&) {
        held->Hold();
        return ServiceReply{};
    });
    // Under the manual clock, time moves only when the test advances it. So a read time-out can
    // expire only if the test lets it.
    const test::ScopedManualClock manual;
    inputs.DatabaseCodes = "204+102";
    window_->ReportBusyFlags[BusyNovelty] = true;
    const auto thread =
        TThread::Create<TCreatRPtKjcx>(window_, inputs, folder_.path(), [](const std::string&) {});
    ASSERT_TRUE(loop_.PumpUntil([&] {
        // The clock is advanced 10 at a time until at least one search is blocked inside the
        // service.
        test::AdvanceWhileWaiting(10);
        return held->Held() > 0;
    }));
    const uint64_t stoppedAt = GetTickCount();
    window_->StopTabRun("kjcx");
    // The 60-second bound is real time, not clock time.
    EXPECT_TRUE(loop_.PumpUntil([&] { return thread->Finished(); }, std::chrono::seconds(60)))
        << "a search outlived the stop";
    // The tick count is the same as at the stop. So the run ended without any clock time passing,
    // and therefore without waiting out a time-out.
    EXPECT_EQ(GetTickCount(), stoppedAt);
    // This frees the service threads that are still blocked in Hold.
    held->Release();
    ASSERT_TRUE(loop_.PumpUntil([&] {
        test::AdvanceWhileWaiting(10);
        return thread->Finished();
    }));
    EXPECT_FALSE(thread->Succeeded());
}

// MergeNoveltySections joins sections in order and skips empty ones. In each content line it
// replaces the first standalone 9999 with the section's number. Text that merely contains 9999,
// such as 19999 or 99990, is left alone, and so are the count line and the meta values.
TEST(NoveltySectionMerge, NumbersTheContentPlaceholderNeverTheCountLine) {
    // The shapes a database section has: the count line as heading, the
    // service's record list with its placeholder, the rule.
    const auto section = [](const std::string& hits, const std::string& content) {
        TStringList list;
        list.Add("<h4>以下是检索到的近期相关中文期刊情况(共计 <span class=\"number\"> <a "
                 "HREF=http://s.example/r?c=204&q=9999 TARGET=_BLANK> " +
                 hits + "</a> </span>项)</h4>");
        list.Add("<meta name=\"TotalHitRec\" content=\"" + hits +
                 "\">\n<meta name=\"DbnameCount\" content=\"KJCX_204=" + hits + ",\">\n" + content);
        list.Add("<hr>");
        return list;
    };
    struct Case {
        const char* name;
        std::string content;
        std::string numbered;
    };
    const Case cases[] = {
        {"placeholder", "<span>9999</span><ul><li>1. 甲</li></ul>",
         "<span>2</span><ul><li>1. 甲</li></ul>"},
        {"first placeholder only", "<p>9999</p><p>9999</p>", "<p>2</p><p>9999</p>"},
        {"longer numbers stay", "<li>19999 甲</li><li>99990</li>",
         "<li>19999 甲</li><li>99990</li>"},
        {"none", "<ul></ul>", "<ul></ul>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList empty;
        TStringList report;
        MergeNoveltySections(
            report, {section("12", "<span>9999</span>"), empty, section("9999", c.content)});
        // The two three-line sections give 6 lines. The empty list adds no lines and takes no
        // number, so the third section is numbered 2.
        ASSERT_EQ(report.Count(), 6);
        EXPECT_TRUE(report[1].ends_with("<span>1</span>"));
        // A search with 9999 hits keeps its count and link in the count line
        // and its hit count in the reply's meta elements.
        EXPECT_EQ(report[3], section("9999", "")[0]);
        // The expected line is the same section built from the numbered content. This shows that
        // the meta values of 9999 survive while only the content placeholder changes.
        EXPECT_EQ(report[4], section("9999", c.numbered)[1]);
        EXPECT_EQ(report[5], "<hr>");
    }
}

TEST_F(NoveltyHtmlReportTest, SectionsAreNumberedInDatabaseOrderAndHitCountsKept) {
    // Code 204 is given exactly 9999 hits, so the real count equals the placeholder. The count
    // line must still show 9999 and "前20项", while the sections carry secno 1 and 2 in code order.
    FixHits({{"204", 9999}, {"102", 3}});
    const std::string page = Run("204+102");
    ASSERT_TRUE(succeeded);
    const size_t first = page.find("<span class=\"secno\">1</span>");
    const size_t second = page.find("<span class=\"secno\">2</span>");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_EQ(page.find("secno\">9999"), std::string::npos);
    EXPECT_NE(page.find(" TARGET=_BLANK> 9999</a> </span>项，以下是前20项)</h4>"),
              std::string::npos);
    EXPECT_NE(page.find("<meta name=\"TotalHitRec\" content=\"9999\">"), std::string::npos);
}

} // namespace
} // namespace korim
