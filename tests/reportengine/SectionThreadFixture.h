#pragma once
// Section threads against the in-process stand-in service: every host is the
// service, a test main window with a fake display side writes its section
// documents into a temporary folder, the test thread is the UI thread and the
// clock runs fast, so the launch pauses cost nothing.
#include "common/expr/RptFunction.h"
#include "common/mainwindow/MainWindow.h"
#include "common/settings/ReportCodes.h"
#include "common/settings/Settings.h"
#include "common/settings/UserInfo.h"
#include "platform/Text.h"
#include "reportengine/run/CreatRpt.h"
#include "reportengine/sections/SectionPlan.h"
#include "reportengine/sections/SectionThread.h"
#include "reportmodel/ReportModelSetup.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/RptModelGVar.h"
#include "tests/reportengine/LastSectionsWait.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/ReportRunSetup.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace korim::test {

// The ten-year clustering's name, as requests carry it.
inline constexpr const char* TenYearsUtf8 = "\xE5\x8D\x81\xE5\xB9\xB4"; // "十年"

// The plan row of a search-like section thread (search, count, thesaurus,
// person). Its texts point into the strings given: launch the thread within
// the same expression.
inline SectionPlanRow SearchLikeRow(const std::string& code, const std::string& type,
                                    const std::string& dbType, const std::string& fmtType,
                                    int pageno, int pagerecno, bool showup) {
    return FullSearchRow(code.c_str(), PlanThread::Search, type.c_str(), dbType.c_str(),
                         fmtType.c_str(), pageno, pagerecno, showup, PlanQuery::Journal);
}
// The plan row of a cluster thread, with the same proviso.
inline SectionPlanRow ClusterRowOf(const std::string& code, const std::string& kind,
                                   const std::string& rmsName, const std::string& sortBool,
                                   const std::string& resultNum, const std::string& cType,
                                   bool chart) {
    return ClusterRow(code.c_str(), kind.c_str(), rmsName.c_str(), sortBool.c_str(),
                      resultNum.c_str(), cType.c_str(), PlanQuery::Journal, chart);
}

inline constexpr const char* DataPath = "/es/DataFactory.ashx";
inline constexpr const char* ClusterPath = "/es/RMSClusterFactory.ashx";
inline constexpr const char* ChartPath = "/makepng/ChartTelerikXml.aspx";
inline constexpr int ThreadTestUserId = 4711;

// The searches of one database fail on every attempt (HTTP 500); answer
// answers the others.
inline ServiceHandler FailingDatabase(std::string dbType, ServiceHandler answer) {
    return [dbType = std::move(dbType), answer = std::move(answer)](const ServiceRequest& r) {
        if (r.field("dbType") != dbType)
            return answer(r);
        ServiceReply failed;
        failed.status = 500;
        return failed;
    };
}
inline constexpr const char* ThreadTestLinkBase = "http://site.example/s/R.aspx?src=C77&c=";

class SectionThreadTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        ServiceHost.Set(service.hostAndPort());
        ChartHost.Set(service.hostAndPort());
        PictureHost.Set(service.hostAndPort());
        SearchLinkBase.Set(ThreadTestLinkBase);
        MaxErrCount = 1;
        ProxyEnabled = false;
        TSysUserInfoRec user;
        user.uid = ThreadTestUserId;
        SysUserInfoRec.Set(user);
        // As the program does once at start: section tables and document builders.
        InstallReportModel();
        // The whole reports ask for every section, while the service and the
        // threads take real time: the wait for the last sections gives up
        // only on one that hangs for real seconds.
        GiveUpOnLastSectionsAfter(std::chrono::seconds(30));
        previousWindow_ = CurrentMainWindow();
        window_ = NewWindow(folder_);
        SetCurrentMainWindow(window_);
    }
    void TearDown() override {
        for (const auto& window : windows_)
            window->SetUi(nullptr);
        SetCurrentReportRun(nullptr);
        SetCurrentMainWindow(previousWindow_);
        ServiceFixture::TearDown();
    }

    // A main window writing its section documents into the folder.
    std::shared_ptr<MainWindow> NewWindow(const TempDir& folder) {
        auto window = std::make_shared<MainWindow>();
        window->SetUi(&ui_);
        window->WinTmpPath.Set(folder.path());
        windows_.push_back(window);
        return window;
    }

    // A new current run of the kind and format code on a window (the test's
    // own by default), its process grid filled.
    std::shared_ptr<ReportRun> Start(ReportKind kind, const std::string& format,
                                     std::shared_ptr<MainWindow> window = nullptr) {
        return StartReportRun(window ? window : window_, inputs_, kind, format);
    }

    // What the report-run thread sets in the expression builder before a
    // builder runs.
    static void PrepareExpressions(ReportRun& run) {
        TRptFunction& f = run.Function();
        if (!run.State().Elements().PersonText.empty())
            f.AuthorExpr.Set(f.ExpandEnglishAuthor(run.State().Elements().PersonText));
        if (!run.Request.Inputs.TopicText.empty()) {
            f.TopicInput.Set(run.Request.Inputs.TopicText);
            f.TopicExpr.Set(f.ExpandExpr(run.Request.Inputs.TopicText));
        }
    }

    // The report-run thread started as the make handler starts it: the
    // format code, the busy state and the tab shown as generating first.
    std::shared_ptr<TCreatRpt> StartReportThread(ReportRequest request, const std::string& format) {
        request.Format = format;
        window_->RptFormat.Set(format);
        window_->BeginReportBusy(request.Kind);
        window_->SetTabState(request.TabTag, TabStateGenerating);
        return TCreatRpt::Start(std::move(request), window_);
    }

    // The topic report on "储能" in the format, made by the report-run thread
    // into tab "1" with its page in the file; the thread, ended unless the
    // wait for it gave up. A Word run writes wordFile.
    std::shared_ptr<TCreatRpt> RunTopicReport(const std::string& format, const std::string& page,
                                              const std::string& wordFile = {}) {
        const auto thread = StartTopicReport(format, page, wordFile);
        // A hang guard only: a whole report with its chart pictures drawn
        // takes over 20 s under ThreadSanitizer on a loaded machine.
        loop_.PumpUntil([&] { return thread->Finished(); }, std::chrono::minutes(2));
        return thread;
    }
    // The same, started and not waited for.
    std::shared_ptr<TCreatRpt> StartTopicReport(const std::string& format, const std::string& page,
                                                const std::string& wordFile = {}) {
        ReportRequest fields;
        fields.WordFile = wordFile;
        fields.Kind = ReportKind::Topic;
        fields.Inputs.TopicText = "储能";
        fields.OutputFile = page;
        fields.TabTag = "1";
        fields.TabState = "0";
        return StartReportThread(fields, format);
    }

    // The threads of the run's thread list that still run.
    static int RunningThreads(ReportRun& run) {
        int count = 0;
        for (const std::shared_ptr<TThread>& thread : run.State().Threads())
            count += !thread->Finished();
        return count;
    }

    // Pumps the UI loop until the run has counted n section ends.
    void WaitForEnds(ReportRun& run, int n) {
        ASSERT_TRUE(loop_.PumpUntil([&] { return run.State().FinishedCount >= n; }))
            << "ended: " << run.State().FinishedCount << " of " << n;
        // Nothing more arrives: no section is counted twice.
        loop_.Pump();
        EXPECT_EQ(run.State().FinishedCount, n);
        EXPECT_EQ(run.State().RunningCount, 0);
    }

    // The content lines and request lines stored under a code (any case).
    static int ContentLines(ReportRun& run, const std::string& code) {
        return run.State().WithLock(
            [&](TRptAnalyseGVar::Lists& lists) { return CountNamed(lists.ContentStore, code); });
    }
    static int RequestLines(ReportRun& run, const std::string& code) {
        return run.State().WithLock(
            [&](TRptAnalyseGVar::Lists& lists) { return CountNamed(lists.RequestList, code); });
    }

    // The section documents in a folder whose names start with the title.
    static std::vector<std::string> Documents(const TempDir& folder, const std::string& title) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            const std::string name = Utf8Decode(entry.path().filename().string());
            if (name.starts_with(title))
                names.push_back(name);
        }
        return names;
    }
    std::vector<std::string> Documents(const std::string& title) const {
        return Documents(folder_, title);
    }
    static size_t AllDocuments(const TempDir& folder) {
        size_t n = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator(folder.path()))
            ++n;
        return n;
    }

    // The process-grid row of a code in its run's section table; 0 for none.
    static int GridRow(const ReportRun& run, const std::string& code) {
        const THashedStringList* table =
            RptModelGVar().SectionTable(run.Request.Kind, run.Request.Format);
        return table ? table->IndexOfName(code) + 1 : 0;
    }
    static bool RowReady(const ReportRun& run, const std::string& code) {
        const int row = GridRow(run, code);
        return row > 0 && run.Grid().Picture(1, row) == GridReadyPicture &&
               run.Grid().Cell(2, row) == GridPreviewLink;
    }

    // The values of a field in the requests a path received.
    std::vector<std::string> FieldOf(const std::string& path, const std::string& name) const {
        std::vector<std::string> values;
        for (const ServiceRequest& request : service.requestsTo(path))
            values.push_back(request.field(name));
        return values;
    }

    ScopedClockScale clock_{1000};
    TestUiLoop loop_;
    TempDir folder_;
    FakeMainWindowUi ui_;
    std::vector<std::shared_ptr<MainWindow>> windows_;
    std::shared_ptr<MainWindow> window_;
    TFiveElement inputs_{"", "", "锂离子电池", "", ""};

private:
    static int CountNamed(const TStringList& list, const std::string& code) {
        int n = 0;
        for (int i = 0; i < list.Count(); ++i)
            if (SameText(list.Names(i), code))
                ++n;
        return n;
    }

    ScopedSettings settings_;
    std::shared_ptr<MainWindow> previousWindow_;
};

} // namespace korim::test
