// What every section thread shares: counted once whatever happens, bound to
// its run, stopped with it, a restart replacing the earlier content, and a
// failed request ending the section without ending the report, told to the
// run as a failed section until a restart gets its answer.
#include "common/service/MyFunIISBase.h"
#include "common/service/RequestFailures.h"
#include "common/text/TextHelpers.h"
#include "platform/StatusSink.h"
#include "reportengine/sections/ClusterThread.h"
#include "reportengine/sections/SearchThreads.h"
#include "reportengine/sections/ThesaurusThread.h"
#include "tests/reportengine/SectionThreadFixture.h"

#include <atomic>
#include <functional>
#include <map>
#include <stdexcept>
#include <thread>

namespace korim::test {
namespace {

constexpr size_t npos = std::string::npos;
const std::string Query = "(TI:锂离子电池)";

// A section whose work throws after storing what it was given.
class ThrowingSection : public TSectionThread {
    friend class TThread;

protected:
    ThrowingSection(std::shared_ptr<ReportRun> run, std::string code, std::string before)
        : TSectionThread(std::move(run), std::move(code), "req7", "UntTestSection"),
          before_(std::move(before)) {}
    void Work() override {
        if (!before_.empty())
            Store(Code(), Code() + "=" + Code(), before_);
        throw std::runtime_error("the work failed");
    }

private:
    std::string before_;
};

// A section whose work goes on until it is stopped (given up on, or its run
// stopped), and then throws, as a request ended under it would.
class ThrowingWhenStopped : public TSectionThread {
    friend class TThread;

public:
    std::atomic<bool> working{false};

protected:
    ThrowingWhenStopped(std::shared_ptr<ReportRun> run, std::string code)
        : TSectionThread(std::move(run), std::move(code), "req8", "UntTestSection") {}
    void Work() override {
        working = true;
        while (!Stopped())
            std::this_thread::yield();
        throw std::runtime_error("the request was ended");
    }
};

// A count section that notes whether its run has the section once it stored
// its count, before it ends: after its request (failed or not), and after a
// wait gave up on it, if it is to.
class NotingSection : public TSectionThread {
    friend class TThread;

protected:
    NotingSection(std::shared_ptr<ReportRun> run, bool givenUp,
                  std::shared_ptr<std::atomic<int>> missing)
        : TSectionThread(std::move(run), "k2.1.1", "req7", "UntTestSection"), givenUp_(givenUp),
          missing_(std::move(missing)) {}
    void Work() override {
        const std::string answer = TMyFunIISBase().GetDbnameCount("204", Query);
        const size_t equals = answer.find('=');
        Store(Code(), {}, equals == npos ? "0" : answer.substr(equals + 1));
        if (givenUp_)
            GiveUp();
        *missing_ = Run().SectionMissing(Code()) ? 1 : 0;
    }

private:
    bool givenUp_;
    std::shared_ptr<std::atomic<int>> missing_;
};

// The document-type count k2.1.9 with the answer it is given: held until
// the test lets it go on, it stores its value after a failed request ("0"
// for a count the service refused) or an answered one, and renders.
class HeldCount : public TSectionThread {
    friend class TThread;

public:
    std::atomic<bool> held{true};

protected:
    HeldCount(std::shared_ptr<ReportRun> run, std::string value, bool requestFails, bool hold)
        : TSectionThread(std::move(run), "k2.1.9", "req9", "UntTestSection"),
          value_(std::move(value)), requestFails_(requestFails) {
        held = hold;
    }
    void Work() override {
        while (held && !Stopped())
            std::this_thread::yield();
        if (requestFails_)
            NoteRequestGaveUp();
        // Rendered whatever the store did, as the cluster sections do.
        Store(Code(), {}, value_);
        RenderDocuments(Code());
    }

private:
    std::string value_;
    bool requestFails_;
};

// One way to start a section of each thread kind, and the codes it stores.
struct SectionKind {
    const char* name;
    std::function<void(const std::shared_ptr<ReportRun>&)> launch;
    std::vector<std::string> codes;
    const char* path; // the endpoint its request goes to
};

std::vector<SectionKind> SectionKinds() {
    return {
        {"search",
         [](const std::shared_ptr<ReportRun>& run) {
             TSectionThread::Launch<TThdRptSearchEh>(
                 run, SearchLikeRow("k4.1.5", "1", "105", "1", 0, 5, false), Query, "r");
         },
         {"k4.1.5"},
         DataPath},
        {"count",
         [](const std::shared_ptr<ReportRun>& run) {
             TSectionThread::Launch<TThdRptSearchEh>(
                 run, SearchLikeRow("k2.1.1", MetaLiveType, "204", "0", 1, 1, false), Query, "r");
         },
         {"k2.1.1"},
         DataPath},
        {"hit count",
         [](const std::shared_ptr<ReportRun>& run) {
             TSectionThread::Launch<TThdRptSearch>(run, "p3.1.1", "204", "0", Query, "r");
         },
         {"p3.1.1"},
         DataPath},
        {"ten years",
         [](const std::shared_ptr<ReportRun>& run) {
             TSectionThread::Launch<TThdRptCluster>(
                 run, ClusterRowOf("k3.1.1", ClusterTenYears, "301", "", "200", "3", false), Query,
                 "r");
         },
         {"k3.1.1", "k3.1.2"},
         ClusterPath},
        {"rankings",
         [](const std::shared_ptr<ReportRun>& run) {
             TSectionThread::Launch<TThdRptCluster>(
                 run, ClusterRowOf("k3.1.4", ClusterOrgPerson, "301", "DESC", "200", "2", false),
                 Query, "r");
         },
         {"k3.1.4", "k3.1.5"},
         ClusterPath},
        {"thesaurus",
         [](const std::shared_ptr<ReportRun>& run) {
             TSectionThread::Launch<TThdRptSearchKey>(
                 run, SearchLikeRow("k1.1", "1", "18", "0", 0, 20, true), Query, "r");
         },
         {"k1.1"},
         DataPath},
        {"trend",
         [](const std::shared_ptr<ReportRun>& run) {
             TSectionThread::Launch<TThdRptSearchKey>(
                 run, SearchLikeRow("k2.2", "1", "16", "0", 0, 10, false), Query, "r");
         },
         {"k2.2", "k8.1"},
         DataPath},
    };
}

TEST_F(SectionThreadTest, ThreadWhoseWorkThrowsIsCountedOnce) {
    StatusCapture status;
    const std::shared_ptr<ReportRun> run = Start(ReportKind::Topic, FormatHtmlFlash);
    TSectionThread::Launch<ThrowingSection>(run, "k5.1", "");
    TSectionThread::Launch<ThrowingSection>(run, "k5.2", "stored first");
    WaitForEnds(*run, 2);
    EXPECT_EQ(ContentLines(*run, "k5.1"), 0);
    EXPECT_EQ(run->State().Content("k5.2"), "stored first");
    EXPECT_TRUE(status.Has(StatusKind::Failure, "req7UntTestSection:k5.1: the work failed"));
    EXPECT_TRUE(status.Has(StatusKind::Failure, "k5.2: the work failed"));
    // Only the section that got nothing failed.
    EXPECT_EQ(run->FailedSections(), std::vector<std::string>{"k5.1"});
}

// A section stopped while it works tells nothing of what then fails: the
// wait that gave up on it names it as missing, or the run was stopped. It is
// counted all the same.
TEST_F(SectionThreadTest, AStoppedThreadWhoseWorkThrowsTellsNothing) {
    struct Case {
        const char* name;
        std::function<void(ReportRun&, TSectionThread&)> stop;
    };
    const Case cases[] = {
        {"given up on", [](ReportRun&, TSectionThread& thread) { thread.GiveUp(); }},
        {"run stopped", [](ReportRun& run, TSectionThread&) { run.RequestStop(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatusCapture status;
        const std::shared_ptr<ReportRun> run = Start(ReportKind::Topic, FormatHtmlFlash);
        const auto thread = TSectionThread::Launch<ThrowingWhenStopped>(run, "k5.1");
        ASSERT_TRUE(loop_.PumpUntil([&] { return thread->working.load(); }));
        c.stop(*run, *thread);
        WaitForEnds(*run, 1);
        EXPECT_EQ(status.Texts(StatusKind::Failure), std::vector<std::string>{});
        EXPECT_TRUE(run->FailedSections().empty());
    }
}

TEST_F(SectionThreadTest, SectionWhoseDocumentCannotBeWrittenIsCountedOnce) {
    StatusCapture status;
    window_->WinTmpPath.Set(folder_.path() + "missing/folder/");
    const std::shared_ptr<ReportRun> run = Start(ReportKind::Topic, FormatHtmlFlash);
    SectionKinds()[0].launch(run);
    WaitForEnds(*run, 1);
    // Stored, but no document and no preview link: the failure says so.
    EXPECT_EQ(ContentLines(*run, "k4.1.5"), 1);
    EXPECT_FALSE(RowReady(*run, "k4.1.5"));
    EXPECT_EQ(status.Texts(StatusKind::Failure).size(), 1u);
    EXPECT_TRUE(status.Has(StatusKind::Failure, "k4.1.5"));
}

TEST_F(SectionThreadTest, SectionEndsAreCountedWhenNoUserInterfaceRunsTheirHandlers) {
    const std::shared_ptr<ReportRun> run = Start(ReportKind::Topic, FormatHtmlFlash);
    // The program is ending: no dispatcher runs the end handlers any more.
    const std::shared_ptr<UiDispatcher> dispatcher = SetUiDispatcher(nullptr);
    SectionKinds()[0].launch(run);
    SectionKinds()[1].launch(run);
    const bool ended = run->State().WaitSearchThreads();
    SetUiDispatcher(dispatcher);
    EXPECT_TRUE(ended);
    EXPECT_EQ(run->State().FinishedCount, 2);
    EXPECT_EQ(run->State().RunningCount, 0);
    EXPECT_EQ(ContentLines(*run, "k4.1.5"), 1);
    EXPECT_EQ(ContentLines(*run, "k2.1.1"), 1);
    loop_.Pump();
    EXPECT_EQ(run->State().FinishedCount, 2);
}

TEST_F(SectionThreadTest, LaunchSpacesTheStartsAndListsTheThreads) {
    const std::shared_ptr<ReportRun> run = Start(ReportKind::Topic, FormatHtmlFlash);
    const uint64_t before = GetTickCount();
    SectionKinds()[1].launch(run);
    SectionKinds()[2].launch(run);
    // Two pauses of 500 ms on the platform clock.
    EXPECT_GE(GetTickCount() - before, 1000u);
    WaitForEnds(*run, 2);
    EXPECT_EQ(run->State().WithLock(
                  [](TRptAnalyseGVar::Lists& lists) { return lists.ThreadList.Text(); }),
              "k2.1.1\r\np3.1.1\r\n");
}

TEST_F(SectionThreadTest, RestartedSectionReplacesItsEarlierContent) {
    for (const SectionKind& kind : SectionKinds()) {
        SCOPED_TRACE(kind.name);
        const std::shared_ptr<ReportRun> run = Start(ReportKind::Topic, FormatHtmlFlash);
        kind.launch(run);
        WaitForEnds(*run, 1);
        kind.launch(run);
        WaitForEnds(*run, 2);
        for (const std::string& code : kind.codes) {
            EXPECT_EQ(ContentLines(*run, code), 1) << code;
            EXPECT_LE(RequestLines(*run, code), 1) << code;
        }
    }
}

TEST_F(SectionThreadTest, RestartAfterAnEmptyAnswerShowsOnlyTheNewChart) {
    service.setFault(ClusterPath, ServiceFault::EmptyReply().times(2));
    const std::shared_ptr<ReportRun> run = Start(ReportKind::Topic, FormatHtmlFlash);
    SectionKinds()[3].launch(run);
    WaitForEnds(*run, 1);
    EXPECT_EQ(run->State().GetMyDataNum("k3.1.2"), 0);
    SectionKinds()[3].launch(run);
    WaitForEnds(*run, 2);
    run->State().SortLists();
    EXPECT_EQ(ContentLines(*run, "k3.1.2"), 1);
    EXPECT_GT(run->State().GetMyDataNum("k3.1.2"), 0);
    // The failed run of the trigger wrote no document (it could not be
    // offered); the restart wrote its own.
    EXPECT_EQ(Documents("完成中文期刊论文_中文期刊论文增长趋势内容下载").size(), 1u);
}

TEST_F(SectionThreadTest, TwoRunsSideBySideKeepTheirOwnResults) {
    TempDir otherFolder;
    const std::shared_ptr<MainWindow> otherWindow = NewWindow(otherFolder);
    const std::shared_ptr<ReportRun> html = Start(ReportKind::Topic, FormatHtmlFlash);
    const std::shared_ptr<ReportRun> word = Start(ReportKind::Topic, FormatWord, otherWindow);
    TSectionThread::Launch<TThdRptSearchEh>(
        html, SearchLikeRow("k4.1.5", "1", "105", "1", 0, 5, false), Query, "r");
    TSectionThread::Launch<TThdRptSearchEh>(
        word, SearchLikeRow("k4.1.5", "1", "105", "11", 0, 5, false), "(TI:石墨烯)", "r");
    TSectionThread::Launch<TThdRptSearchEh>(
        word, SearchLikeRow("k2.1.1", MetaLiveType, "204", "0", 1, 1, false), Query, "r");
    WaitForEnds(*html, 1);
    WaitForEnds(*word, 2);

    EXPECT_NE(html->State().Content("k4.1.5").find("src=C77&q="), std::string::npos);
    EXPECT_NE(word->State().Content("k4.1.5").find("src=C77&amp;q="), std::string::npos);
    EXPECT_NE(html->State().Request("k4.1.5"), word->State().Request("k4.1.5"));
    EXPECT_EQ(ContentLines(*html, "k2.1.1"), 0);
    const std::string title = "完成专利_最新专利内容下载";
    ASSERT_EQ(Documents(folder_, title).size(), 1u);
    ASSERT_EQ(Documents(otherFolder, title).size(), 1u);
    EXPECT_TRUE(Documents(folder_, title)[0].ends_with(".htm"));
    EXPECT_TRUE(Documents(otherFolder, title)[0].ends_with(".doc"));
    EXPECT_TRUE(RowReady(*html, "k4.1.5"));
    EXPECT_TRUE(RowReady(*word, "k4.1.5"));
}

TEST_F(SectionThreadTest, LateSectionOfAnEarlierRunStaysInIt) {
    service.setFault(DataPath, ServiceFault::Delay(300));
    const std::shared_ptr<ReportRun> first = Start(ReportKind::Topic, FormatHtmlFlash);
    SectionKinds()[0].launch(first);
    // A new run on the same window while the first one's section still waits.
    const std::shared_ptr<ReportRun> second = Start(ReportKind::Topic, FormatHtmlFlash);
    WaitForEnds(*first, 1);
    EXPECT_EQ(ContentLines(*first, "k4.1.5"), 1);
    EXPECT_EQ(ContentLines(*second, "k4.1.5"), 0);
    EXPECT_EQ(second->State().FinishedCount, 0);
    // The grid is the second run's now: the first one's section marks nothing.
    EXPECT_FALSE(RowReady(*second, "k4.1.5"));
}

TEST_F(SectionThreadTest, StoppedRunGetsNothingMore) {
    service.setFault(DataPath, ServiceFault::Delay(300));
    const std::shared_ptr<ReportRun> run = Start(ReportKind::Topic, FormatHtmlFlash);
    SectionKinds()[0].launch(run);
    run->RequestStop();
    WaitForEnds(*run, 1);
    EXPECT_EQ(ContentLines(*run, "k4.1.5"), 0);
    EXPECT_EQ(RequestLines(*run, "k4.1.5"), 0);
    EXPECT_EQ(AllDocuments(folder_), 0u);

    // A section started on a stopped run asks nothing and is still counted.
    service.clearRequests();
    SectionKinds()[5].launch(run);
    WaitForEnds(*run, 2);
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(ContentLines(*run, "k1.1"), 0);
}

// --- failed requests ---

struct Fault {
    const char* name;
    ServiceFault fault;
};

const Fault Faults[] = {{"HTTP 500", ServiceFault::HttpStatus(500)},
                        {"empty reply", ServiceFault::EmptyReply()},
                        {"dropped connection", ServiceFault::DropConnection()}};

TEST_F(SectionThreadTest, FailedRequestEndsTheSectionAndTheReportGoesOn) {
    // How each section shows that its request failed: nothing to show.
    const auto nothing = [](TRptAnalyseGVar& state, const std::string& code) {
        return state.Content(code).empty();
    };
    const auto noChartData = [](TRptAnalyseGVar& state, const std::string& code) {
        return state.GetMyDataNum(code) == 0 && state.Content(code).find("itemxm") != npos;
    };
    const std::map<std::string, std::function<bool(TRptAnalyseGVar&, const std::string&)>> failed =
        {
            {"k4.1.5", nothing},
            {"k2.1.1", [](TRptAnalyseGVar& state,
                          const std::string& code) { return state.Content(code) == "0"; }},
            {"p3.1.1", nothing},
            // Ten years without counts: three empty cells each.
            {"k3.1.1",
             [](TRptAnalyseGVar& state, const std::string& code) {
                 return CountSubstr(state.Content(code), "<td></td>") == 30;
             }},
            {"k3.1.2", noChartData},
            {"k3.1.4", nothing},
            {"k3.1.5", nothing},
            {"k1.1", nothing},
            {"k2.2",
             [](TRptAnalyseGVar& state, const std::string& code) {
                 return state.Content(code).find(FormEncode("<itemxm></itemxm>")) != npos;
             }},
            {"k8.1",
             [](TRptAnalyseGVar& state, const std::string& code) {
                 return state.Content(code) == "<table><tr><td></td></tr></table>";
             }},
        };
    int shownDone = 0;
    for (const Fault& fault : Faults) {
        for (const SectionKind& kind : SectionKinds()) {
            SCOPED_TRACE(std::string(kind.name) + ", " + fault.name);
            const std::shared_ptr<ReportRun> run = Start(ReportKind::Topic, FormatHtmlFlash);
            service.setFault(kind.path, fault.fault);
            kind.launch(run);
            WaitForEnds(*run, 1);
            for (const std::string& code : kind.codes) {
                EXPECT_EQ(ContentLines(*run, code), 1) << code;
                EXPECT_TRUE(failed.at(code)(run->State(), code))
                    << code << ": " << run->State().Content(code).substr(0, 300);
                // Never shown as done while the run goes on.
                EXPECT_FALSE(RowReady(*run, code)) << code;
            }
            // The run knows the section failed, whatever it stored, and so
            // did each code it stored beside its own.
            EXPECT_EQ(run->FailedSections().size(), kind.codes.size());
            for (const std::string& code : kind.codes)
                EXPECT_TRUE(run->SectionFailed(code)) << code;
            // The report goes on: the next section of the run gets its answer,
            // and its section is no longer a failed one.
            service.clearFaults();
            kind.launch(run);
            WaitForEnds(*run, 2);
            for (const std::string& code : kind.codes) {
                EXPECT_FALSE(failed.at(code)(run->State(), code)) << code;
                shownDone += RowReady(*run, code) ? 1 : 0;
            }
            EXPECT_TRUE(run->FailedSections().empty());
        }
    }
    // The same sections are shown as done once their requests were answered.
    EXPECT_GT(shownDone, 0);
}

// A section's stored answer is had from the moment it is stored, while its
// thread goes on (to render its documents), so that those documents draw it;
// not a value stored for a request that failed, nor one of a section the wait
// gave up on.
TEST_F(SectionThreadTest, AStoredAnswerIsHadBeforeItsThreadEnds) {
    struct Case {
        const char* name;
        bool requestFails;
        bool givenUp;
        bool missing; // while the thread runs, and once it ended
    };
    const Case cases[] = {{"answered", false, false, false},
                          {"request failed", true, false, true},
                          {"given up on", false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.requestFails)
            service.setFault(DataPath, ServiceFault::HttpStatus(500));
        const std::shared_ptr<ReportRun> run = Start(ReportKind::Topic, FormatHtmlFlash);
        const auto missing = std::make_shared<std::atomic<int>>(-1);
        TSectionThread::Launch<NotingSection>(run, c.givenUp, missing);
        WaitForEnds(*run, 1);
        EXPECT_EQ(*missing, c.missing ? 1 : 0);
        EXPECT_EQ(run->SectionMissing("k2.1.1"), c.missing);
        service.clearFaults();
    }
}

// Two attempts of one section can run at once (a restart does not wait for
// the thread before it). What the earlier one stores or draws once the
// restart began counts for nothing: neither its "0" after a failed request
// nor a late answer replaces the restart's answer or its document.
TEST_F(SectionThreadTest, AnEarlierAttemptEndingAfterTheRestartStoredWritesNothing) {
    struct Case {
        const char* name;
        bool requestFails;
        const char* value;
    };
    const Case cases[] = {{"its request failed", true, "0"}, {"it was answered", false, "7"}};
    const std::string title = "完成主题相关科研产出总体分析_文献总体产出统计内容下载";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        window_->WinTmpPath.Set(folder.path());
        const std::shared_ptr<ReportRun> run = Start(ReportKind::Topic, FormatHtmlFlash);
        const auto earlier =
            TSectionThread::Launch<HeldCount>(run, std::string(c.value), c.requestFails, true);
        TSectionThread::Launch<HeldCount>(run, std::string("109"), false, false);
        EXPECT_TRUE(loop_.PumpUntil([&] { return run->State().FinishedCount >= 1; }));
        EXPECT_EQ(run->State().Content("k2.1.9"), "109");
        const std::vector<std::string> drawn = Documents(folder, title);
        EXPECT_EQ(drawn.size(), 1u);

        earlier->held = false;
        WaitForEnds(*run, 2);
        EXPECT_EQ(run->State().Content("k2.1.9"), "109");
        EXPECT_EQ(ContentLines(*run, "k2.1.9"), 1);
        EXPECT_EQ(run->SectionHas("k2.1.9"), SectionHaving::Had);
        EXPECT_EQ(Documents(folder, title), drawn);
        if (!drawn.empty()) {
            EXPECT_EQ(run->PreviewFileList.Get(GridRow(*run, "k2.1.9") - 1), drawn.front());
        }
    }
}

TEST_F(SectionThreadTest, FailedChartRequestsLeaveTheWordChartEmpty) {
    int second = 0;
    for (const Fault& fault : Faults) {
        for (const bool pictureFails : {false, true}) {
            // A picture name of its own, so no earlier picture can stand in.
            ScopedFixedNow now(DateTime{2012, 5, 6, 7, 8, ++second, 0});
            const std::string picture = "/makepng/KorimPng/4711/4711k2.2201205060708" +
                                        std::string(second < 10 ? "0" : "") + IntToStr(second) +
                                        ".png";
            const std::string path = pictureFails ? picture : ChartPath;
            SCOPED_TRACE(path + ", " + fault.name);
            TempDir folder;
            window_->WinTmpPath.Set(folder.path());
            const std::shared_ptr<ReportRun> run = Start(ReportKind::Topic, FormatWord);
            service.setFault(path, fault.fault);
            SectionKinds()[6].launch(run);
            WaitForEnds(*run, 1);
            EXPECT_EQ(ContentLines(*run, "k2.2"), 1);
            EXPECT_EQ(run->State().Content("k2.2"), "");
            // The section's own search was answered: only its picture is missing.
            EXPECT_FALSE(run->SectionFailed("k2.2"));
            // The co-occurrence table does not depend on the chart.
            EXPECT_TRUE(run->State().Content("k8.1").starts_with("<w:tbl>"));
            // Its document shows the Word empty marker.
            EXPECT_EQ(
                Documents(folder, "完成主题相关科研产出总体分析_学术关注趋势分析内容下载").size(),
                1u);
            service.clearFaults();
            SectionKinds()[6].launch(run);
            WaitForEnds(*run, 2);
            EXPECT_NE(run->State().Content("k2.2").find("<w:binData"), std::string::npos);
        }
    }
}

} // namespace
} // namespace korim::test
