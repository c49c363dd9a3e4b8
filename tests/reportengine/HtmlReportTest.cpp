// Whole HTML reports against the in-process stand-in: every section thread
// runs for real, the clock runs fast, a report thread of the test makes the
// report while the test thread serves as UI thread.
#include "common/expr/QueryLanguage.h"
#include "common/expr/RptFunction.h"
#include "common/settings/Settings.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "reportengine/html/HtmlReportTemplate.h"
#include "reportengine/html/MyFunRptMain3Key.h"
#include "reportengine/html/MyFunRptMain3Org.h"
#include "reportengine/run/CreatRpt.h"
#include "reportengine/run/HtmlReportBuilders.h"
#include "reportengine/run/ReportDispatch.h"
#include "reportengine/sections/OpeMyGuanZ.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/RptModelGVar.h"
#include "reportmodel/SectionDocuments.h"
#include "tests/reportengine/HtmlPageChecks.h"
#include "tests/reportengine/HtmlReportFixture.h"
#include "tests/reportengine/SectionThreadFixture.h"
#include "tests/support/HeldRequests.h"
#include "testservice/SectionReplies.h"
#include "testservice/SectionRepliesOrgPerson.h"
#include "testservice/SectionThreadReplies.h"
#include "testservice/SyntheticData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <memory>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>

namespace korim {
namespace {

class HtmlReportTest : public test::HtmlReportFixture {
protected:
    // The topic report of the HTML edition ("3") made by the report-run
    // thread with the HTML builders; the thread, ended unless the wait for
    // it gave up.
    std::shared_ptr<TCreatRpt> RunTopicReport() {
        RegisterHtmlReportBuilders();
        const auto thread = SectionThreadTest::RunTopicReport("3", Page());
        if (thread->Finished()) {
            RegisterReportBuilder("TMyFunRptMain3Key", nullptr);
            RegisterReportBuilder("TMyFunRptMain3Org", nullptr);
        }
        return thread;
    }
    std::string Page() const { return reports_.path() + "TempRpt1.htm"; }
};
using test::ScopedCacheHome;
using test::TenYearsUtf8;

using test::HeldRequests;

TEST_F(HtmlReportTest, WholeTopicReport) {
    inputs_ = {"", "", "储能", "", ""};
    const auto run = Start(ReportKind::Topic, "3");
    const std::string page = Make<TMyFunRptMain3Key>(run, reports_.path() + "topic.htm");
    ASSERT_FALSE(page.empty());
    CheckPage(page, TopicHtmlReport(), {});
    TRptAnalyseGVar& state = run->State();
    // Filled ten-year tables are never asked again (the stand-in's counts
    // may still disagree with them, which restarts the count).
    EXPECT_GE(state.FinishedCount, 42);
    for (const char* database : {"301", "302", "303", "310", "311", "304", "305"})
        EXPECT_EQ(TenYearRequests(database), 1u) << database;

    const auto bodies = test::BlockBodies(page);
    EXPECT_NE(page.find("<h1>主题分析报告</h1>"), std::string::npos) << "written in GBK";
    EXPECT_NE(bodies.at("k0.2").find("数据来源说明"), std::string::npos);
    EXPECT_EQ(bodies.at("k0.2").find("参照数据说明"), std::string::npos);
    EXPECT_NE(bodies.at("k0.3").find("储能"), std::string::npos);
    // Values of the stand-in's replies are in the page.
    EXPECT_NE(bodies.at("k2.1.a").find(">" + state.Content("k2.1.1") + "<"), std::string::npos);
    EXPECT_EQ(bodies.at("k3.1.1"), state.Content("k3.1.1"));
    const std::string latestPatent =
        Utf8Decode(standin::FormattedRecordTitle(Utf8Encode(state.DbQuery(4)), "105", 0));
    ASSERT_FALSE(latestPatent.empty());
    EXPECT_NE(bodies.at("k4.1.5").find(latestPatent), std::string::npos);
    EXPECT_EQ(bodies.at("k4.1.5").find("meta name="), std::string::npos);
    EXPECT_EQ(bodies.at("k8.1"), state.Content("K8.1"));
    EXPECT_EQ(test::BlockClass(page, "k2.2"), "flainx2");
    EXPECT_TRUE(ui_.completionHints.empty());
    EXPECT_TRUE(run->MissingCodes.Get().empty());
}

TEST_F(HtmlReportTest, WholeOrganisationReportWithItsDumps) {
    test::TempDir cache;
    ScopedCacheHome home(cache.path());
    LoadTrace = 1;
    inputs_ = {"清华大学", "", "", "", ""};
    const auto run = Start(ReportKind::Organisation, "3");
    const std::string page = Make<TMyFunRptMain3Org>(run, reports_.path() + "org.htm");
    ASSERT_FALSE(page.empty());
    // No section of the plan stores "o9.1".
    CheckPage(page, OrgHtmlReport(), {"o9.1"});
    TRptAnalyseGVar& state = run->State();
    EXPECT_EQ(state.FinishedCount, 49);

    const auto bodies = test::BlockBodies(page);
    const std::string profile =
        Utf8Decode(standin::ProfileText(Utf8Encode(QualifyTerms("清华大学", "/(2000)"))));
    ASSERT_FALSE(profile.empty());
    EXPECT_EQ(bodies.at("o1.1").rfind("<font size=4>", 0), 0u);
    EXPECT_NE(bodies.at("o1.1").find(profile), std::string::npos);
    EXPECT_NE(bodies.at("o6.1").find("FlashIndexOrg.aspx"), std::string::npos);
    EXPECT_NE(bodies.at("o2.1.a").find(">" + state.Content("o2.1.1") + "<"), std::string::npos);
    // The organisation's chart data is escaped once more: no "." is left in it.
    const std::string chart = bodies.at("o3.1.2");
    const size_t data = chart.find("fvXmlStr=");
    ASSERT_NE(data, std::string::npos);
    EXPECT_EQ(chart.substr(data, chart.find('"', data) - data).find('.'), std::string::npos);

    // The sorted lists went into the private trace folder.
    const std::string trace = cache.path() + "korim/trace/";
    const auto [requests, contents] = state.WithLock([](const TRptAnalyseGVar::Lists& l) {
        return std::make_pair(l.RequestList.Text(), l.ContentStore.Text());
    });
    EXPECT_EQ(ReadFileBytes(trace + OrgRequestDump), requests);
    EXPECT_EQ(ReadFileBytes(trace + OrgContentDump), contents);
    struct stat info {};
    ASSERT_EQ(::stat(ToSystemPath(trace).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// What a new user sees of the stand-in: the organisation report's person
// tables name persons, never subject words, and the introduction is of the
// organisation asked for.
TEST_F(HtmlReportTest, OrganisationReportOnTheStandInShowsPeopleAndItsOrganisation) {
    inputs_ = {"北京大学", "", "", "", ""};
    const auto run = Start(ReportKind::Organisation, "3");
    const std::string page = Make<TMyFunRptMain3Org>(run, reports_.path() + "org.htm");
    ASSERT_FALSE(page.empty());
    auto programText = [](const std::vector<std::string>& words) {
        std::vector<std::string> out;
        for (const std::string& word : words)
            out.push_back(Utf8Decode(word));
        return out;
    };
    const std::vector<std::string> persons = programText(synthetic::Authors());
    const std::vector<std::string> subjects = programText(synthetic::Keywords());
    auto holdsAny = [](const std::string& text, const std::vector<std::string>& words) {
        return std::any_of(words.begin(), words.end(),
                           [&](const std::string& w) { return text.find(w) != std::string::npos; });
    };

    // The person rankings kept for the top-author table hold persons only.
    const std::vector<std::string> ranked =
        run->State().WithLock([](const TRptAnalyseGVar::Lists& l) {
            std::vector<std::string> names;
            for (const TStringList& list : l.PersonRankNames)
                names.insert(names.end(), list.Lines().begin(), list.Lines().end());
            return names;
        });
    ASSERT_FALSE(ranked.empty());
    for (const std::string& name : ranked)
        EXPECT_NE(std::find(persons.begin(), persons.end(), name), persons.end()) << name;

    // Every "发文较多的人物" table and the top-author table of the page.
    const auto bodies = test::BlockBodies(page);
    for (const char* code :
         {"o3.1.4", "o3.2.5", "o3.3.4", "o3.4.3", "o3.5.3", "o4.1.4", "o4.2.3", "o10.1"}) {
        const std::string& body = bodies.at(code);
        EXPECT_TRUE(holdsAny(body, persons)) << code << ": " << body;
        EXPECT_FALSE(holdsAny(body, subjects)) << code << ": " << body;
    }

    // The introduction is 北京大学's, and of no other organisation.
    const std::string& profile = bodies.at("o1.1");
    EXPECT_TRUE(profile.starts_with("<font size=4>北京大学")) << profile;
    for (const std::string& other : programText(synthetic::Organisations())) {
        if (other != "北京大学") {
            EXPECT_EQ(profile.find(other), std::string::npos) << other;
        }
    }
}

TEST_F(HtmlReportTest, DumpsOnlyWithLoadTraceAndAFailedDumpLeavesTheReport) {
    test::TempDir cache;
    ScopedCacheHome home(cache.path());
    inputs_ = {"清华大学", "", "", "", ""};
    Make<TMyFunRptMain3Org>(Start(ReportKind::Organisation, "3"), reports_.path() + "a.htm");
    EXPECT_FALSE(DirectoryExists(cache.path() + "korim/trace/"));

    // The trace folder's place is taken by a file: the dumps cannot be
    // written, which is told, and the report stands.
    LoadTrace = 1;
    ASSERT_TRUE(ForceDirectories(cache.path() + "korim/"));
    ASSERT_TRUE(WriteFileBytes(cache.path() + "korim/trace", "not a folder"));
    StatusCapture capture;
    const std::string page =
        Make<TMyFunRptMain3Org>(Start(ReportKind::Organisation, "3"), reports_.path() + "b.htm");
    EXPECT_FALSE(page.empty());
    EXPECT_TRUE(capture.Has(StatusKind::Failure, OrgRequestDump));
    EXPECT_TRUE(capture.Has(StatusKind::Failure, OrgContentDump));
}

// The first ten-year answer of the theses comes back empty while their count
// has a value: the gap filler starts that section once more, and the page
// shows the second answer.
TEST_F(HtmlReportTest, GapFillerRestartsTheEmptySectionOfAPair) {
    inputs_ = {"", "", "储能", "", ""};
    const auto run = Start(ReportKind::Topic, "3");
    // The answer holds its own share of the counts and only a weak hold on
    // the run: a request still in flight when the test ends must not reach
    // the test's stack, nor keep the run past its test.
    struct Counts {
        std::atomic<int> thesisTrends{0};
        std::atomic<int> emptyAnswers{0};
    };
    const auto counts = std::make_shared<Counts>();
    const std::weak_ptr<ReportRun> weakRun = run;
    service.handle(test::ClusterPath, [counts, weakRun](const ServiceRequest& r) {
        if (r.field("rmsName") == "302" && r.field("cName") == TenYearsUtf8) {
            ++counts->thesisTrends;
            // Empty while the first wave runs, whatever its retries.
            const auto live = weakRun.lock();
            if (live && live->State().FinishedCount < 42) {
                ++counts->emptyAnswers;
                return ServiceReply{};
            }
        }
        return standin::SectionClusterReply(r);
    });
    const std::string page = Make<TMyFunRptMain3Key>(run, reports_.path() + "topic.htm");
    EXPECT_GE(counts->emptyAnswers, 1);
    EXPECT_EQ(counts->thesisTrends, counts->emptyAnswers + 1);
    for (const char* database : {"301", "303", "310", "311", "304", "305"})
        EXPECT_EQ(TenYearRequests(database), 1u) << database;
    const auto bodies = test::BlockBodies(page);
    EXPECT_NE(bodies.at("k3.2.1").find("<td class=\"time\">"), std::string::npos);
    EXPECT_EQ(bodies.at("k3.2.1"), run->State().Content("k3.2.1"));
    // Its chart, stored under the next code by the same section, came back too.
    EXPECT_EQ(test::BlockClass(page, "k3.2.2"), "flainx2");
}

TEST_F(HtmlReportTest, WatchRequestIsSentOnceForTheReportThatAskedForIt) {
    inputs_ = {"", "", "储能", "", ""};
    AddWatchAfterReport = true;
    WatchType.Set("5");
    WatchKeywords.Set("储能");
    const auto run = Start(ReportKind::Topic, "3");
    Make<TMyFunRptMain3Key>(run, reports_.path() + "first.htm");
    EXPECT_FALSE(AddWatchAfterReport);
    // The report does not wait for it.
    ASSERT_TRUE(loop_.PumpUntil([&] { return !ui_.popups.empty(); }));
    const std::vector<ServiceRequest> sent = service.requestsTo(WatchListPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("AType"), "5");
    EXPECT_EQ(sent[0].field("AKeywords"), Utf8Encode("储能"));
    EXPECT_EQ(sent[0].field("ExpandStr"), Utf8Encode(run->State().DbQuery(0)));
    EXPECT_EQ(ui_.popups, std::vector<std::string>{WatchAddedMessage});

    Make<TMyFunRptMain3Key>(Start(ReportKind::Topic, "3"), reports_.path() + "second.htm");
    EXPECT_EQ(service.requestsTo(WatchListPath).size(), 1u);
}

// One section hangs at the service: the builder waits for it until the run
// is stopped, then ends at once without a report file.
TEST_F(HtmlReportTest, StopDuringTheWaitEndsWithoutAReport) {
    inputs_ = {"", "", "储能", "", ""};
    const auto gate = std::make_shared<HeldRequests>();
    service.handle(test::DataPath, [gate](const ServiceRequest& r) {
        if (r.field("dbType") == "16")
            gate->Hold();
        return standin::SectionThreadSearchReply(r);
    });
    const auto run = Start(ReportKind::Topic, "3");
    const std::string file = reports_.path() + "stopped.htm";
    Make<TMyFunRptMain3Key>(run, file, [&] {
        if (run->State().FinishedCount >= 41)
            run->RequestStop();
    });
    gate->Release();
    EXPECT_TRUE(run->StopRequested());
    EXPECT_FALSE(FileExists(file));
    WaitForEnds(*run, 42);
}

TEST_F(HtmlReportTest, MissingTemplateOrUnwritableFileFailsTheReport) {
    inputs_ = {"", "", "储能", "", ""};
    test::TempDir empty;
    window_->ModelPath.Set(empty.path());
    EXPECT_THROW(Make<TMyFunRptMain3Key>(Start(ReportKind::Topic, "3"), reports_.path() + "a.htm"),
                 std::runtime_error);
    EXPECT_FALSE(FileExists(reports_.path() + "a.htm"));

    window_->ModelPath.Set(test::ProgramFolder() + "projmodel/");
    EXPECT_THROW(Make<TMyFunRptMain3Key>(Start(ReportKind::Topic, "3"),
                                         reports_.path() + "no/such/folder/b.htm"),
                 std::runtime_error);
}

TEST_F(HtmlReportTest, TemplateWithBareLineFeedsGivesCrLfLinesAndAClosingCrLf) {
    inputs_ = {"", "", "储能", "", ""};
    test::TempDir models;
    const std::string original =
        ReadFileBytes(test::ProgramFolder() + "projmodel/htmlmodelkey.htm").value_or("");
    ASSERT_FALSE(original.empty());
    ASSERT_TRUE(
        WriteFileBytes(models.path() + "htmlmodelkey.htm", ReplaceAll(original, "\r\n", "\n")));
    window_->ModelPath.Set(models.path());
    const std::string page =
        Make<TMyFunRptMain3Key>(Start(ReportKind::Topic, "3"), reports_.path() + "lf.htm");
    window_->ModelPath.Set(test::ProgramFolder() + "projmodel/");
    ASSERT_FALSE(page.empty());
    EXPECT_TRUE(page.ends_with("\r\n"));
    EXPECT_FALSE(page.ends_with("\r\n\r\n"));
    // Every line end of the template is CR LF in the report.
    const std::string templateLine = "<h1>主题分析报告</h1>";
    const size_t heading = page.find(templateLine);
    ASSERT_NE(heading, std::string::npos);
    EXPECT_EQ(page.substr(heading + templateLine.size(), 2), "\r\n");
    size_t bare = 0;
    for (size_t at = page.find('\n'); at != std::string::npos; at = page.find('\n', at + 1))
        bare += at == 0 || page[at - 1] != '\r';
    EXPECT_EQ(bare, 0u);
}

// The service holds requests the run has sent: the topic's expansion (on the
// report-run thread, with no stop flag of its own), or every data request of
// the report. A stop ends them: the run and all its sections end while the
// clock stands still, without waiting for a read time-out, and tell no
// failure.
TEST_F(HtmlReportTest, AStopEndsTheRequestsInFlight) {
    RegisterHtmlReportBuilders();
    struct Case {
        const char* name;
        bool expansion; // the expansion is held; else every other data request
    };
    for (const Case& c : {Case{"expansion", true}, Case{"data", false}}) {
        SCOPED_TRACE(c.name);
        const auto held = std::make_shared<HeldRequests>();
        service.handle(test::DataPath, [held, c](const ServiceRequest& r) {
            if ((r.field("type") == "3") == c.expansion)
                held->Hold();
            return standin::SectionThreadSearchReply(r);
        });
        StatusCapture status;
        const test::ScopedManualClock manual;
        ReportRequest fields;
        fields.Kind = ReportKind::Topic;
        fields.Inputs.TopicText = "储能";
        fields.OutputFile = Page();
        fields.TabTag = "1";
        fields.TabState = "0";
        const auto thread = StartReportThread(fields, "3");
        const std::shared_ptr<ReportRun> run = thread->Run();
        ASSERT_TRUE(loop_.PumpUntil([&] {
            test::AdvanceWhileWaiting(10);
            return held->Held() > 0;
        }));
        const uint64_t stoppedAt = GetTickCount();
        window_->StopTabRun("1");
        const auto ended = [&] { return thread->Finished() && run->State().Threads().empty(); };
        EXPECT_TRUE(loop_.PumpUntil(ended, std::chrono::seconds(60)))
            << "a request outlived the stop";
        EXPECT_EQ(GetTickCount(), stoppedAt);
        held->Release();
        ASSERT_TRUE(loop_.PumpUntil([&] {
            test::AdvanceWhileWaiting(10);
            return ended();
        }));
        EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Stopped);
        EXPECT_EQ(status.Texts(StatusKind::Failure), std::vector<std::string>{});
    }
}

// Sections the wait gave up on (the topic's experts and its media reports)
// end with their run: once the report is written, their requests in flight
// end too, so they neither ask on into the time of a later run nor tell a
// failure then, and their rows stay failed.
TEST_F(HtmlReportTest, SectionsTheWaitGaveUpOnEndWithTheirRun) {
    // The two held sections are to be given up on, not waited for.
    test::GiveUpOnLastSectionsAfter(std::chrono::seconds(3));
    const auto held = std::make_shared<HeldRequests>();
    service.handle(test::DataPath, [held](const ServiceRequest& r) {
        if (r.field("dbType") == "12" || r.field("dbType") == "112")
            held->Hold();
        return standin::SectionThreadSearchReply(r);
    });
    StatusCapture status;
    const auto thread = RunTopicReport();
    ASSERT_TRUE(thread->Finished());
    EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
    const std::shared_ptr<ReportRun> run = thread->Run();
    EXPECT_EQ(run->MissingCodes.Get(), (std::vector<std::string>{"k10.2", "k9.1"}));
    const std::vector<std::string> told = status.Texts(StatusKind::Failure);
    EXPECT_TRUE(
        loop_.PumpUntil([&] { return run->State().Threads().empty(); }, std::chrono::seconds(60)))
        << "the section outlived its run";
    held->Release();
    loop_.PumpUntil([&] { return run->State().Threads().empty(); });
    EXPECT_EQ(status.Texts(StatusKind::Failure), told);
    for (const char* code : {"k9.1", "k10.2"}) {
        const int row = GridRow(*run, code);
        ASSERT_GT(row, 0) << code;
        EXPECT_EQ(window_->AdvStringGrid1.Cell(2, row), GridFailedText) << code;
    }
}

// The report-run thread dispatches a topic report in format "3" to the real
// builder: the tab shows the filled template and every section's preview.
TEST_F(HtmlReportTest, TopicReportThroughTheReportRunThread) {
    const auto thread = RunTopicReport();
    ASSERT_TRUE(thread->Finished());

    EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
    EXPECT_EQ(window_->TabState("1"), TabStateHtmlFinished);
    const std::string page = ReadFileBytes(Page()).value_or("");
    CheckPage(page, TopicHtmlReport(), {});
    EXPECT_FALSE(thread->Run()->State().DbQuery(0).empty());
    for (int row = 1; row < window_->AdvStringGrid1.RowCount(); ++row)
        EXPECT_EQ(window_->AdvStringGrid1.Cell(2, row), GridPreviewLink) << row;
}

// A section whose requests fail on every attempt (the media records, HTTP
// 500) is counted in the completion hint, which every HTML report gives, and
// its row of the process grid is not shown as done.
TEST_F(HtmlReportTest, ASectionWithoutDataIsToldAndNotTickedAsDone) {
    service.handle(test::DataPath,
                   test::FailingDatabase("112", &standin::SectionThreadSearchReply));
    StatusCapture status;
    const auto thread = RunTopicReport();
    ASSERT_TRUE(thread->Finished());

    EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
    const std::vector<std::string> missing = thread->Run()->MissingCodes.Get();
    ASSERT_EQ(missing, std::vector<std::string>{"k10.2"});
    EXPECT_EQ(ui_.completionHints,
              std::vector<std::string>{"报告生成完毕，但有1个部分未取得数据！"});
    EXPECT_TRUE(status.Has(StatusKind::Failure, "1个部分未取得数据：k10.2"));
    const int failedRow =
        RptModelGVar().SectionTable(ReportKind::Topic, "3")->IndexOfName("k10.2") + 1;
    ASSERT_GT(failedRow, 0);
    const TProcessGrid& grid = window_->AdvStringGrid1;
    EXPECT_EQ(grid.Cell(2, failedRow), GridFailedText);
    EXPECT_EQ(grid.Picture(1, failedRow), GridFailedPicture);
    for (int row = 1; row < grid.RowCount(); ++row) {
        if (row != failedRow) {
            EXPECT_EQ(grid.Cell(2, row), GridPreviewLink) << row;
        }
    }
}

// What a section's block shows is told by its section's requests, never by
// an empty store: a section whose requests failed reads "未取得数据"; one the
// service answered without records, and one nothing was asked or stored for
// (a report written before any section stored content), keep the template's
// own block.
TEST_F(HtmlReportTest, OnlyAFailedSectionReadsNoData) {
    inputs_ = {"", "", "储能", "", ""};
    const auto run = Start(ReportKind::Topic, "3");
    enum class Section { Failed, AnsweredEmpty, Untouched };
    struct Case {
        const char* code;
        Section section;
    };
    const Case cases[] = {
        {"k3.2.3", Section::Failed},        {"k5.2", Section::Failed},
        {"k4.1.5", Section::AnsweredEmpty}, {"k1.1", Section::Untouched},
        {"k3.1.1", Section::Untouched},     {"k3.1.3", Section::Untouched},
        {"k3.1.4", Section::Untouched},     {"k5.1", Section::Untouched},
        {"k6.1", Section::Untouched},
    };
    for (const Case& c : cases) {
        if (c.section == Section::Failed)
            run->MarkSectionFailed(c.code);
        if (c.section == Section::AnsweredEmpty)
            run->State().AppendContent(c.code, "");
    }
    const std::string file = reports_.path() + "unfilled.htm";
    TMyFunRptMain3Key(run).WriteReport(file);
    const auto before = test::BlockBodies(TemplateText(TopicHtmlTemplate));
    const auto after = test::BlockBodies(ReadFileBytes(file).value_or(""));
    std::set<std::string> noData;
    for (const auto& [code, body] : after)
        if (body == NoDataHtmlContent)
            noData.insert(code);
    EXPECT_EQ(noData, (std::set<std::string>{"k3.2.3", "k5.2"}));
    for (const Case& c : cases)
        if (c.section != Section::Failed) {
            EXPECT_EQ(after.at(c.code), before.at(c.code)) << c.code;
        }
}

// A run every section of which failed writes no report: the run fails, and
// the tab's page and the window's line say that no data could be had and
// why, without a file to open.
TEST_F(HtmlReportTest, ARunThatGotNoDataWritesNoReport) {
    const auto refuse = [](const ServiceRequest&) {
        ServiceReply failed;
        failed.status = 503;
        return failed;
    };
    service.handle(test::DataPath, refuse);
    service.handle(test::ClusterPath, refuse);
    const auto thread = RunTopicReport();
    ASSERT_TRUE(thread->Finished());

    EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Failed);
    const std::string told = thread->Run()->NothingHad.Get();
    EXPECT_TRUE(told.starts_with("报告未生成：未能取得任何数据（")) << told;
    EXPECT_TRUE(ui_.completionHints.empty());
    EXPECT_EQ(ui_.failureHints, std::vector<std::string>{told});
    const std::string page = ReadFileBytes(Page()).value_or("");
    EXPECT_NE(page.find(told), std::string::npos) << page;
    EXPECT_EQ(page.find("div name="), std::string::npos) << "no report in the page";
    const std::vector<std::string> missing = thread->Run()->MissingCodes.Get();
    for (const char* code : {"k2.1.1", "k3.1.1", "k10.2"})
        EXPECT_NE(std::find(missing.begin(), missing.end(), code), missing.end()) << code;
}

// The service's answer that it found nothing (the media trend's cluster
// names no year) is a result: its block is empty, but nothing is told as
// missing and its row is done.
TEST_F(HtmlReportTest, AnEmptyAnswerIsAResult) {
    service.handle(test::ClusterPath, [](const ServiceRequest& r) {
        if (r.field("rmsName") != "312")
            return standin::SectionClusterReply(r);
        ServiceReply nothing;
        nothing.body = "<RMSCluster><result>0</result><Termset></Termset></RMSCluster>";
        return nothing;
    });
    StatusCapture status;
    const auto thread = RunTopicReport();
    ASSERT_TRUE(thread->Finished());

    EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
    EXPECT_EQ(thread->Run()->State().Content("k10.1"), "");
    EXPECT_TRUE(thread->Run()->MissingCodes.Get().empty());
    EXPECT_TRUE(thread->Run()->FailedSections().empty());
    // Only the finished line, without any gap.
    ASSERT_EQ(ui_.completionHints.size(), 1u);
    EXPECT_EQ(ui_.completionHints[0].find("报告["), 0u) << ui_.completionHints[0];
    EXPECT_EQ(ui_.completionHints[0].find("没有"), std::string::npos) << ui_.completionHints[0];
    EXPECT_TRUE(status.Texts(StatusKind::Failure).empty());
    const TProcessGrid& grid = window_->AdvStringGrid1;
    for (int row = 1; row < grid.RowCount(); ++row)
        EXPECT_EQ(grid.Cell(2, row), GridPreviewLink) << row;
}

} // namespace
} // namespace korim
