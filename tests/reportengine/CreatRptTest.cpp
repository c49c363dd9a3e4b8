/*
 * Tests the report run started by TCreatRpt (online) and TCreatRptSrv (offline). Each run works on
 * its own thread against a MainWindow: it opens a log entry with the service, finds a builder by
 * class name through the dispatch table and calls it, then writes the tab state, busy state, grid,
 * shown pages and the closing log request back through the window's UI thread. The fixture puts in
 * a fake UI, a temp folder, a scaled clock and a fake service, and replaces builders with
 * recorders that copy what the builder saw into BuilderCall. A run's calls into the window wait
 * for the UI thread, so tests pump the UI loop until the run ends. Subclasses cover stops, tab
 * closes and a window thread that stops taking calls.
 */
#include "reportengine/run/CreatRpt.h"

#include "common/mainwindow/MainWindow.h"
#include "common/settings/Settings.h"
#include "common/settings/UserInfo.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/StallLimit.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "reportengine/run/CreatRptSrv.h"
#include "reportengine/run/ReportDispatch.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptModelGVar.h"
#include "tests/common/ServiceSettingsFixture.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/NamedCases.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/ScopedReportBuilder.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace korim {
namespace {

// Service path that gets the run's log requests; LogTypes and logRequestsMeanwhile count only
// requests sent here.
constexpr const char* UserPath = "/es/UserFactory.ashx";
// Page that WriteReport puts into the output file; comparing the file with it shows that the
// builder's page, not a waiting page, is what stays on disk.
constexpr const char* ReportPage = "<html><body><h2>主题分析报告</h2></body></html>";

// What a builder saw of its call, copied on the run thread.
struct BuilderCall {
    // These pointers are recorded so tests can compare object identity, both with the thread's own
    // run and between two runs in different tabs.
    ReportRun* run = nullptr;
    TRptAnalyseGVar* state = nullptr;
    TRptFunction* function = nullptr;
    TStringList* pageList = nullptr;
    ReportKind kind = ReportKind::Combined;
    std::string format;
    TFiveElement inputs;
    std::string outputFile, tabTag;
    std::string wordFile;
    std::string topicInput, topicExpr, authorExpr, orgRestriction;
    // The "Meanwhile" fields are read while the builder is running, so they show the state during
    // the build rather than after the run ended.
    std::string tabStateMeanwhile;
    bool busyMeanwhile = false;
    bool currentRun = false;
    // Number of log requests sent before the builder ran; 1 means the log was opened before the
    // build started.
    size_t logRequestsMeanwhile = 0;
};

using test::ScopedReportBuilder;

// Gives each test a window with tabs "0" to "2" in state "0", a current user, a temp folder and a
// UI loop to pump. Tests build requests with Fields and start runs with StartRun, which sets state
// in the same order as StartReport.
class CreatRptTest : public test::ServiceSettingsFixture {
protected:
    // The current main window is saved before it is replaced, so TearDown can put it back.
    void SetUp() override {
        ServiceSettingsFixture::SetUp();
        InstallSectionTables();
        TSysUserInfoRec user;
        // These ids come back as the uid and rid fields of the opening log request.
        user.uid = 4711;
        user.regid = 815;
        SysUserInfoRec.Set(user);
        CurDisciplineText.Set("");
        // A classic page ends with this note just before its closing line, as
        // ClassicPageGetsItsTailAndIsSavedAndShown checks.
        DataSourceNoteHtml.Set("<p>数据来源说明</p>");
        previousWindow_ = CurrentMainWindow();
        SetCurrentMainWindow(window);
        window->SetUi(&ui);
        window->WinTmpPath.Set(dir.path());
        // Tabs "1" and "2" start in state "0". In single-run tests tab "2" is left alone and is
        // compared with TabStateEmpty.
        for (const char* line : {"0=0", "1=0", "2=0"})
            window->TabStateList.Add(line);
        window->RptFinished = 0;
        // Tab "1" is the shown tab, so its view is refreshed during runs. A test sets another tab
        // to skip those view pauses.
        ui.activeTab = "1";
    }

    // Every run is stopped and the loop is pumped until none is left before the UI is detached.
    // Otherwise a run thread could still call into a window whose UI is gone.
    void TearDown() override {
        window->StopAllRuns();
        loop.PumpUntil([&] { return window->RunningReports() == 0; });
        window->SetUi(nullptr);
        SetCurrentMainWindow(previousWindow_);
        SetCurrentReportRun(nullptr);
        ServiceSettingsFixture::TearDown();
    }

    // The request StartReport gives a run, with the tab's report file.
    ReportRequest Fields(ReportKind kind, const std::string& tab = "1") {
        // For tab "1" the output file is "<dir>TempRpt1.htm". TabState "0" is the earlier state
        // that a failed run writes back, which is why the failure test sets "2".
        ReportRequest fields;
        fields.Kind = kind;
        fields.OutputFile = dir.path() + "TempRpt" + tab + ".htm";
        fields.TabTag = tab;
        fields.TabState = "0";
        return fields;
    }

    // Starts a run as StartReport does: format code and busy state first.
    std::shared_ptr<TCreatRpt> StartRun(ReportRequest fields, const std::string& format) {
        // The format goes on both the request and the window, and the busy state and generating
        // mark are set before the thread starts. That way tests see both from the run's first
        // moment.
        fields.Format = format;
        window->RptFormat.Set(format);
        window->BeginReportBusy(fields.Kind);
        window->SetTabState(fields.TabTag, TabStateGenerating);
        return TCreatRpt::Start(std::move(fields), window);
    }

    // What the window gives an offline run in tab "1".
    static ReportRequest OfflineTab(const std::string& page) {
        // No Kind or Format is set: the offline start takes these from its RecRptSrvParm record.
        ReportRequest tab;
        tab.TabTag = "1";
        tab.TabState = "0";
        tab.OutputFile = page;
        return tab;
    }

    // Inside a void helper, a failed ASSERT returns only from the helper, not from the calling
    // test.
    void RunToEnd(const std::shared_ptr<ReportRunThread>& thread) {
        ASSERT_TRUE(loop.PumpUntil([&] { return thread->Finished(); }));
    }

    // A builder that records its call and then does the rest.
    ReportBuilder Recording(std::function<void(const ReportBuildCall&)> then = nullptr) {
        // Runs on the run thread, so window and service reads here show the state while the build
        // is going on. The push is guarded because two runs can be inside builders at once.
        return [this, then](const ReportBuildCall& call) {
            BuilderCall seen;
            seen.run = call.Run.get();
            seen.state = &call.Run->State();
            seen.function = &call.Run->Function();
            seen.pageList = call.PageList;
            seen.kind = RequestOf(call).Kind;
            seen.format = RequestOf(call).Format;
            seen.inputs = RequestOf(call).Inputs;
            seen.outputFile = RequestOf(call).OutputFile;
            seen.tabTag = RequestOf(call).TabTag;
            seen.wordFile = RequestOf(call).WordFile;
            seen.topicInput = call.Run->Function().TopicInput.Get();
            seen.topicExpr = call.Run->Function().TopicExpr.Get();
            seen.authorExpr = call.Run->Function().AuthorExpr.Get();
            seen.orgRestriction = call.Run->Function().OrgRestriction.Get();
            seen.tabStateMeanwhile = window->TabState(RequestOf(call).TabTag);
            // Counts as busy only when the busy flag is set and at least one run is counted as
            // running.
            seen.busyMeanwhile = window->IsReportBusy() && window->RunningReports() > 0;
            // True when the report run that is current on this thread is the one the builder was
            // given.
            seen.currentRun = CurrentReportRun() == call.Run;
            seen.logRequestsMeanwhile = service.requestsTo(UserPath).size();
            {
                std::lock_guard<std::mutex> lock(callsMutex);
                calls.push_back(seen);
            }
            // The record is made before the follow-up step, so a step that fails or throws still
            // leaves its call in calls.
            if (then)
                then(call);
        };
    }

    static void WriteReport(const ReportBuildCall& call) {
        // Writes to the request's HTML output file, which the run checks for after the build.
        ASSERT_TRUE(WriteFileBytes(RequestOf(call).OutputFile, ReportPage));
    }

    // Returns the type field of each log request in order; a finished run gives {"slc", "slu"},
    // and a failed or stopped run ends on "slc".
    std::vector<std::string> LogTypes() const {
        std::vector<std::string> types;
        for (const ServiceRequest& request : service.requestsTo(UserPath))
            types.push_back(request.field("type"));
        return types;
    }

    std::string FileText(const std::string& file) const {
        // A missing file reads as "<missing>", so it compares unequal to any expected text instead
        // of failing on an empty optional.
        return ReadFileBytes(file).value_or("<missing>");
    }

    // Grid rows below the header that still wait / show a preview link.
    int GridRows(const char* action) const {
        int rows = 0;
        for (int row = 1; row < window->AdvStringGrid1.RowCount(); ++row)
            rows += window->AdvStringGrid1.Cell(2, row) == action;
        return rows;
    }

    // AwayWindowScope puts this scale back to 1 for its tests.
    test::ScopedClockScale clock{1000};
    test::TestUiLoop loop;
    test::TempDir dir;
    test::FakeMainWindowUi ui;
    // Held in a shared_ptr because the start functions take it and the run keeps it for as long as
    // it runs.
    std::shared_ptr<MainWindow> window = std::make_shared<MainWindow>();
    // Collects status lines for the whole test; the failure test uses a capture of its own for
    // each case.
    StatusCapture status;
    std::mutex callsMutex;
    // Filled from run threads under callsMutex; read after the runs have ended.
    std::vector<BuilderCall> calls;

private:
    std::shared_ptr<MainWindow> previousWindow_;
};

// Format "3" for a topic report goes to TMyFunRptMain3Key, as the dispatch table test lists.
TEST_F(CreatRptTest, TopicReportRunsThroughEveryStepToAFinishedTab) {
    ScopedReportBuilder builder("TMyFunRptMain3Key", Recording(WriteReport));
    ReportRequest fields = Fields(ReportKind::Topic);
    fields.Inputs.TopicText = "纳米材料";
    fields.OrgRestriction = "北京大学";
    const auto thread = StartRun(fields, "3");
    RunToEnd(thread);

    EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
    ASSERT_EQ(calls.size(), 1u);
    const BuilderCall& call = calls[0];
    // The builder got the very run object the thread reports, and that run was current on its
    // thread.
    EXPECT_EQ(call.run, thread->Run().get());
    EXPECT_TRUE(call.currentRun);
    EXPECT_EQ(call.kind, ReportKind::Topic);
    EXPECT_EQ(call.format, "3");
    EXPECT_EQ(call.inputs.TopicText, "纳米材料");
    EXPECT_EQ(call.outputFile, fields.OutputFile);
    EXPECT_EQ(call.tabTag, "1");
    EXPECT_EQ(call.pageList, &thread->PageList());
    EXPECT_EQ(call.topicInput, "纳米材料");
    // The run derives a search expression from the topic input; only its presence is checked.
    EXPECT_FALSE(call.topicExpr.empty());
    EXPECT_EQ(call.orgRestriction, "北京大学");

    // Tab states in order: launched, generating while the builder runs, finished.
    EXPECT_EQ(call.tabStateMeanwhile, TabStateGenerating);
    EXPECT_EQ(window->TabStateList.Values("1"), TabStateHtmlFinished);
    // Only the run's own tab changes.
    EXPECT_EQ(window->TabStateList.Values("2"), TabStateEmpty);

    // Busy while the report runs, over afterwards.
    EXPECT_TRUE(call.busyMeanwhile);
    EXPECT_FALSE(window->IsReportBusy());
    EXPECT_EQ(window->RunningReports(), 0);
    EXPECT_FALSE(window->RzProgressStatus.Visible());
    // The launch buttons were turned off when the run began and back on when it ended.
    EXPECT_EQ(ui.launchButtons, (std::vector<bool>{false, true}));

    // The log is opened before the builder runs and closed with its own id.
    EXPECT_EQ(call.logRequestsMeanwhile, 1u);
    const auto log = service.requestsTo(UserPath);
    ASSERT_EQ(log.size(), 2u);
    // sconf is "format;name=value;" in UTF-8, here "3;主题词=纳米材料;".
    EXPECT_EQ(log[0].field("type"), "slc");
    EXPECT_EQ(log[0].field("uid"), "4711");
    EXPECT_EQ(log[0].field("rid"), "815");
    EXPECT_EQ(log[0].field("sconf"), Utf8Encode("3;主题词=纳米材料;"));
    EXPECT_EQ(log[1].field("type"), "slu");
    // The closing request carries the id of this run's log entry.
    EXPECT_EQ(log[1].field("sid"), "1");

    // The tab first showed the waiting page, then the report.
    ASSERT_EQ(ui.loads.size(), 2u);
    // The first load is the one-line waiting page; the second is the builder's report file.
    EXPECT_EQ(ui.loads[0].fileLines, 1);
    EXPECT_EQ(ui.loads[1].fileName, fields.OutputFile);
    EXPECT_EQ(FileText(fields.OutputFile), ReportPage);

    // Every section row of the topic report became a preview link.
    EXPECT_GT(GridRows(GridPreviewLink), 10);
    EXPECT_EQ(GridRows(GridWaitingText), 0);
    // It says it is finished, and its links open the page.
    EXPECT_EQ(ui.completionHints,
              (std::vector<std::string>{"报告[" + fields.OutputFile + "]生成完毕!"}));
    EXPECT_EQ(window->LastRptFile.Get(), fields.OutputFile);
    EXPECT_EQ(window->RptFinished, 1);
    EXPECT_TRUE(status.Has(StatusKind::Info, "报告生成完毕！"));
    EXPECT_EQ(ui.offUiThreadCalls, 0);
}

TEST_F(CreatRptTest, WordReportShowsItsReadyPageAndTheCompletionHint) {
    const std::string wordFile = dir.path() + "主题报告.doc";
    // Format "5" is the Word edition: the builder writes the Word file, and the HTML page is
    // replaced by a ready page.
    ScopedReportBuilder builder(
        "TMyFunRptMain3KeyWord", Recording([](const ReportBuildCall& call) {
            ASSERT_TRUE(WriteFileBytes(RequestOf(call).WordFile, "<w:wordDocument/>"));
        }));
    ReportRequest fields = Fields(ReportKind::Topic);
    fields.WordFile = wordFile;
    fields.Inputs.TopicText = "石墨烯";
    const auto thread = StartRun(fields, "5");
    RunToEnd(thread);

    EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].wordFile, wordFile);
    EXPECT_EQ(window->TabStateList.Values("1"), TabStateWordFinished);
    // The ready page text, followed by the "\r\n" that the save adds.
    EXPECT_EQ(FileText(fields.OutputFile),
              "<html><body>主题分析报告Word版生成完毕，请查看...</body></html>\r\n");
    // For a Word run the last report file is the Word file, not the HTML page.
    EXPECT_EQ(window->LastRptFile.Get(), wordFile);
    EXPECT_EQ(ui.completionHints, (std::vector<std::string>{"报告[" + wordFile + "]生成完毕!"}));
    EXPECT_EQ(LogTypes(), (std::vector<std::string>{"slc", "slu"}));
}

TEST_F(CreatRptTest, ClassicPageGetsItsTailAndIsSavedAndShown) {
    // A classic builder only appends lines to the shared page list; the run saves that list
    // itself.
    ScopedReportBuilder builder("TRptMainFunOrg", Recording([](const ReportBuildCall& call) {
                                    call.PageList->Add("<h2>机构概况</h2>");
                                }));
    ReportRequest fields = Fields(ReportKind::Organisation);
    fields.Inputs.OrgText = "清华大学";
    const auto thread = StartRun(fields, "2");
    RunToEnd(thread);

    EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].format, "2");
    TStringList page;
    ASSERT_TRUE(page.LoadFromFile(fields.OutputFile));
    // The page grew from the report head, never from a waiting page: the
    // saved report has its title, its inputs and the style sheet.
    const std::string text = page.Text();
    EXPECT_EQ(text.find("正在生成"), std::string::npos);
    EXPECT_NE(text.find("<h2>清华大学报告</h2>"), std::string::npos);
    EXPECT_NE(text.find("<dt>机构名称：</dt><dd>清华大学</dd>"), std::string::npos);
    EXPECT_NE(text.find("<style"), std::string::npos);
    const int count = page.Count();
    ASSERT_GT(count, 3);
    // The last three lines are the builder's section, the data source note and the closing tag, in
    // that order.
    EXPECT_EQ(page[count - 3], "<h2>机构概况</h2>");
    EXPECT_EQ(page[count - 2], "<p>数据来源说明</p>");
    EXPECT_EQ(page[count - 1], "</body> </html>");
    EXPECT_EQ(window->TabStateList.Values("1"), TabStateHtmlFinished);
    EXPECT_EQ(ui.loads.back().fileLines, count);
    // The tab showed the head before the sections came.
    EXPECT_EQ(ui.loads.front().fileLines, count - 3);
    // A classic page fills no grid: the hint says it is finished.
    EXPECT_EQ(ui.completionHints,
              (std::vector<std::string>{"报告[" + fields.OutputFile + "]生成完毕!"}));
    EXPECT_EQ(window->LastRptFile.Get(), fields.OutputFile);
}

// Combined and fund reports have no analysis editions: a format left set by
// another report page becomes the detailed classic one.
TEST_F(CreatRptTest, CombinedAndFundKindsMakeAnalysisFormatsAsDetailedClassic) {
    // Each case gives a kind, the window's format, the builder expected for it, and the format the
    // builder should see.
    struct Case {
        ReportKind kind;
        const char* format;
        const char* builder;
        const char* madeFormat;
    };
    // Analysis formats 3 to 5 become "2". Format "1" stays for combined reports, and "2" stays for
    // fund reports. A trace line such as "格式3按详细报告" appears only when the format was changed.
    const Case cases[] = {
        {ReportKind::Combined, "3", "TRptMainFunction", "2"},
        {ReportKind::Combined, "5", "TRptMainFunction", "2"},
        {ReportKind::Combined, "1", "TRptMainFunction", "1"},
        {ReportKind::Fund, "3", "TRptMainFunOrg", "2"},
        {ReportKind::Fund, "4", "TRptMainFunOrg", "2"},
        {ReportKind::Fund, "2", "TRptMainFunOrg", "2"},
    };
    for (const Case& c : cases) {
        // The records are cleared and the builder re-registered for each case, so each case sees
        // only its own call and its own builder.
        calls.clear();
        ScopedReportBuilder builder(c.builder, Recording());
        ReportRequest fields = Fields(c.kind);
        fields.Inputs.FundText = "国家自然科学基金";
        const auto thread = StartRun(fields, c.format);
        RunToEnd(thread);
        EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Finished) << c.format;
        ASSERT_EQ(calls.size(), 1u) << c.builder << " " << c.format;
        EXPECT_EQ(calls[0].format, c.madeFormat);
        EXPECT_EQ(status.Has(StatusKind::Trace, std::string("格式") + c.format + "按详细报告"),
                  std::string(c.format) != c.madeFormat)
            << c.format;
    }
}

// Inputs with markup characters and brackets show how the head writes text.
TEST_F(CreatRptTest, ReportHeadShowsTheInputsAsText) {
    ScopedReportBuilder builder("TRptMainFunction", Recording());
    ReportRequest fields = Fields(ReportKind::Combined);
    fields.Inputs.OrgText = "甲<b>大学+乙&研究所";
    fields.Inputs.PersonText = "(张三)";
    fields.Inputs.DisciplineText = "TP3";
    fields.DisciplineNames = "计算技术<script>";
    const auto thread = StartRun(fields, "2");
    RunToEnd(thread);

    const std::string page = FileText(fields.OutputFile);
    // '<', '>' and '&' are escaped; the '+' between organisations stays in the title but becomes
    // '、' in the list.
    EXPECT_NE(page.find("<h2>甲&lt;b&gt;大学+乙&amp;研究所报告</h2>"), std::string::npos);
    EXPECT_NE(page.find("<dt>机构名称：</dt><dd>甲&lt;b&gt;大学、乙&amp;研究所</dd>"),
              std::string::npos);
    EXPECT_NE(page.find("<dt>人物：</dt><dd>(张三)</dd>"), std::string::npos);
    EXPECT_NE(page.find("<dt>学　　科：</dt><dd>计算技术&lt;script&gt;</dd>"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_EQ(page.find("RptAbstract"), std::string::npos);
    EXPECT_NE(page.find("<title>Velmora报告</title>"), std::string::npos);

    // The log keeps the person as typed; the builders get it without brackets.
    ASSERT_EQ(calls.size(), 1u);
    // Brackets around the person are stripped for the builder input and the run state, but the log
    // text keeps "(张三)".
    EXPECT_EQ(calls[0].inputs.PersonText, "张三");
    EXPECT_EQ(calls[0].state->Elements().PersonText, "张三");
    EXPECT_FALSE(calls[0].authorExpr.empty());
    EXPECT_EQ(thread->LogText(), "0;机构名称=甲<b>大学+乙&研究所;人物=(张三);学科=TP3;");
}

// A title comes from the fund name when one is set, otherwise from the organisation, otherwise
// just "报告". A discipline query adds a log item but changes no title.
TEST_F(CreatRptTest, HeadTitleAndLogText) {
    struct Case {
        const char* organisation;
        const char* fund;
        const char* curDiscipline;
        const char* title;
        const char* logText;
    };
    const Case cases[] = {
        {"", "", "", "<h2>报告</h2>", "0;"},
        {"甲", "", "", "<h2>甲报告</h2>", "0;机构名称=甲;"},
        {"甲", "乙基金", "", "<h2>乙基金报告</h2>", "0;机构名称=甲;基金名称=乙基金;"},
        {"", "", "(计算机)", "<h2>报告</h2>", "0;即学科：(计算机);"},
    };
    // Registered once: each case reuses tab "1" after the previous run has ended.
    ScopedReportBuilder builder("TRptMainFunction", Recording());
    for (const Case& c : cases) {
        ReportRequest fields = Fields(ReportKind::Combined);
        fields.Queries.Discipline = c.curDiscipline;
        fields.Inputs.OrgText = c.organisation;
        fields.Inputs.FundText = c.fund;
        const auto thread = StartRun(fields, "1");
        RunToEnd(thread);
        EXPECT_NE(FileText(fields.OutputFile).find(c.title), std::string::npos) << c.title;
        EXPECT_EQ(thread->LogText(), c.logText);
    }
}

TEST_F(CreatRptTest, FailuresWriteTheEarlierTabStateBackAndEndTheBusyState) {
    struct Case {
        const char* name;
        const char* format;
        const char* builderName; // nullptr: none registered
        ReportBuilder builder;
        const char* failure;
    };
    // The cases are: no builder registered, a builder throwing, a report not written, an empty
    // report file, a Word file missing, and a final save that fails. Each has its own failure
    // text.
    const Case cases[] = {
        {"missing builder", "3", nullptr, nullptr, "没有生成此报告的程序：TMyFunRptMain3Key"},
        {"builder throws", "3", "TMyFunRptMain3Key",
         [](const ReportBuildCall&) { throw std::runtime_error("模板缺失"); }, "模板缺失"},
        {"report not written", "3", "TMyFunRptMain3Key", [](const ReportBuildCall&) {},
         "报告文件没有生成"},
        {"report emptied", "4", "TMyFunRptMain3KeyPng",
         [](const ReportBuildCall& call) {
             // An output file of zero bytes counts as not written.
             EXPECT_TRUE(WriteFileBytes(RequestOf(call).OutputFile, ""));
         },
         "报告文件没有生成"},
        {"Word file not written", "5", "TMyFunRptMain3KeyWord", [](const ReportBuildCall&) {},
         "Word报告文件没有生成"},
        // The last save of the page cannot replace a folder.
        {"final save fails", "2", "TRptMainFunOrg",
         [](const ReportBuildCall& call) {
             // A folder is put where the page file goes, so the run's last save of the page fails.
             DeleteFile(RequestOf(call).OutputFile);
             ForceDirectories(RequestOf(call).OutputFile + "/");
         },
         "报告文件无法保存"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A unique_ptr lets a case register no builder, and the builder's registration ends with
        // each iteration.
        std::unique_ptr<ScopedReportBuilder> builder;
        if (c.builderName)
            builder = std::make_unique<ScopedReportBuilder>(c.builderName, c.builder);
        StatusCapture capture;
        // Reset for each case, so a zero shows that this case did not count a finished report.
        window->RptFinished = 0;
        ReportRequest fields = Fields(ReportKind::Topic);
        fields.Inputs.TopicText = "纳米";
        // An output file per format keeps the cases from seeing each other's pages.
        fields.OutputFile = dir.path() + "failed-" + c.format + ".htm";
        fields.TabState = "2";
        fields.WordFile = dir.path() + "none.doc";
        const auto thread = StartRun(fields, c.format);
        RunToEnd(thread);

        // After a failure the tab gets back the state it had before, "2", and the busy state ends,
        // but the log entry stays open.
        EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Failed);
        EXPECT_TRUE(capture.Has(StatusKind::Failure, c.failure));
        EXPECT_TRUE(capture.Has(StatusKind::Info, "生成报告过程出错！"));
        EXPECT_EQ(window->TabStateList.Values("1"), "2");
        EXPECT_FALSE(window->IsReportBusy());
        EXPECT_EQ(window->RunningReports(), 0);
        EXPECT_EQ(window->RptFinished, 0);
        // The log stays open; the grid is not turned into links.
        EXPECT_EQ(LogTypes().back(), "slc");
        EXPECT_EQ(GridRows(GridPreviewLink), 0);
        EXPECT_TRUE(ui.completionHints.empty());
    }
}

TEST_F(CreatRptTest, ASecondRunCannotStartInATabWhoseRunStillRuns) {
    std::atomic<bool> release{false};
    // The builder holds the run in tab "1" until the test releases it, so the second start meets a
    // running run in the same tab.
    ScopedReportBuilder builder("TMyFunRptMain3Key", [&](const ReportBuildCall& call) {
        call.Run->PollUntil([&] { return release.load(); }, 100);
        WriteReport(call);
    });
    ReportRequest fields = Fields(ReportKind::Topic);
    fields.Inputs.TopicText = "纳米";
    const auto first = StartRun(fields, "3");
    // Start throws, and no second run is counted.
    EXPECT_THROW(TCreatRpt::Start(fields, window), std::runtime_error);
    EXPECT_EQ(window->RunningReports(), 1);

    release = true;
    RunToEnd(first);
    EXPECT_EQ(first->Outcome(), ReportRunOutcome::Finished);
    // Once the first run has ended, the same tab takes a new run.
    const auto again = StartRun(fields, "3");
    RunToEnd(again);
    EXPECT_EQ(again->Outcome(), ReportRunOutcome::Finished);
}

TEST_F(CreatRptTest, TwoRunsInTwoTabsShareNoObjects) {
    std::atomic<int> inBuilder{0};
    // Each builder waits until both are inside, so the two runs really overlap while they write
    // their state and files.
    ScopedReportBuilder builder(
        "TMyFunRptMain3Key", Recording([&](const ReportBuildCall& call) {
            ++inBuilder;
            // Both runs are inside their builders at once.
            call.Run->PollUntil([&] { return inBuilder.load() == 2; }, 100);
            call.Run->State().AppendContent("k1.1", RequestOf(call).Inputs.TopicText);
            EXPECT_TRUE(WriteFileBytes(RequestOf(call).OutputFile,
                                       "<html>" + RequestOf(call).Inputs.TopicText + "</html>"));
        }));
    ReportRequest first = Fields(ReportKind::Topic, "1");
    first.Inputs.TopicText = "纳米";
    ReportRequest second = Fields(ReportKind::Topic, "2");
    second.Inputs.TopicText = "石墨烯";
    const auto a = StartRun(first, "3");
    const auto b = StartRun(second, "3");
    RunToEnd(a);
    RunToEnd(b);

    ASSERT_EQ(calls.size(), 2u);
    // The calls are keyed by tab because the order in which the two builders record is not fixed.
    std::map<std::string, BuilderCall> byTab;
    for (const BuilderCall& call : calls)
        byTab[call.tabTag] = call;
    const BuilderCall& one = byTab["1"];
    const BuilderCall& two = byTab["2"];
    EXPECT_NE(one.run, two.run);
    EXPECT_NE(one.state, two.state);
    EXPECT_NE(one.function, two.function);
    EXPECT_NE(one.pageList, two.pageList);
    EXPECT_EQ(one.topicInput, "纳米");
    EXPECT_EQ(two.topicInput, "石墨烯");
    // Content written into one run's state is not seen in the other's.
    EXPECT_EQ(a->Run()->State().Content("k1.1"), "纳米");
    EXPECT_EQ(b->Run()->State().Content("k1.1"), "石墨烯");
    EXPECT_EQ(FileText(first.OutputFile), "<html>纳米</html>");
    EXPECT_EQ(FileText(second.OutputFile), "<html>石墨烯</html>");
    EXPECT_EQ(window->TabStateList.Values("1"), TabStateHtmlFinished);
    EXPECT_EQ(window->TabStateList.Values("2"), TabStateHtmlFinished);
    EXPECT_FALSE(window->IsReportBusy());
    EXPECT_EQ(ui.launchButtons.back(), true);
    // Each run closed its own log entry.
    std::set<std::string> closed;
    for (const ServiceRequest& request : service.requestsTo(UserPath))
        if (request.field("type") == "slu")
            closed.insert(request.field("sid"));
    // Each run closes its own log entry; with two entries the closing ids are "1" and "2".
    EXPECT_EQ(closed, (std::set<std::string>{"1", "2"}));
}

// A stop ends the run at its next step, poll or wait: nothing more is written
// into the tab, the tab is not marked finished, the busy state ends.
// The clock is manual and moves only while a thread pauses on it; from the
// stop on it stands still, so only the stop can end the run's waits, whatever
// the machine's load.
class CreatRptStopTest : public CreatRptTest {
protected:
    // Sets the flag only after StopTabRun returns, so ExpectStoppedCleanly sees the stop as done.
    void StopTab() {
        window->StopTabRun("1");
        stopped = true;
    }

    // Pumps the UI loop until done() holds, moving the clock in small steps
    // while the run pauses.
    bool PumpAdvancing(const std::function<bool()>& done) {
        // Each pump moves the manual clock by 10 while a thread waits on it, so run pauses can end
        // before the stop.
        return loop.PumpUntil([&] {
            test::AdvanceWhileWaiting(10);
            return done();
        });
    }

    // The checks every stop test shares after a run has been stopped.
    void ExpectStoppedCleanly(const std::shared_ptr<TCreatRpt>& thread) {
        // The stop may come from another thread (a service handler).
        ASSERT_TRUE(PumpAdvancing([&] { return stopped.load(); }));
        // The clock is read once the stop has happened. Pumping from here does not move it, so the
        // run can end only through the stop. An unchanged tick count afterwards proves that.
        const uint64_t stoppedAt = GetTickCount();
        const bool endedStill =
            loop.PumpUntil([&] { return thread->Finished(); }, std::chrono::seconds(60));
        EXPECT_TRUE(endedStill) << "a wait of the run outlasted the stop";
        EXPECT_EQ(GetTickCount(), stoppedAt);
        // If a wait outlasted the stop, the clock is moved on anyway so the remaining checks still
        // run.
        if (!endedStill) {
            ASSERT_TRUE(PumpAdvancing([&] { return thread->Finished(); }));
        }
        EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Stopped);
        // A stop keeps the generating mark; unlike a failure, it does not write the earlier state
        // back.
        EXPECT_EQ(window->TabStateList.Values("1"), TabStateGenerating);
        EXPECT_FALSE(window->IsReportBusy());
        EXPECT_EQ(window->RunningReports(), 0);
        EXPECT_EQ(ui.launchButtons.back(), true);
        EXPECT_EQ(window->RptFinished, 0);
        EXPECT_EQ(GridRows(GridPreviewLink), 0);
        // Only the opening request was sent: a stopped run does not close its log entry.
        EXPECT_EQ(LogTypes().size(), 1u) << "the log is not closed";
        EXPECT_TRUE(status.Has(StatusKind::Info, "报告生成已停止"));
    }

    test::ScopedManualClock manual;
    std::atomic<bool> stopped{false};
};

TEST_F(CreatRptStopTest, StopBeforeDispatchCallsNoBuilder) {
    ScopedReportBuilder builder("TMyFunRptMain3Key", Recording(WriteReport));
    // The stop comes while the report log is being opened.
    service.handle(UserPath, [this](const ServiceRequest&) {
        StopTab();
        ServiceReply reply;
        reply.body = "9";
        return reply;
    });
    ReportRequest fields = Fields(ReportKind::Topic);
    fields.Inputs.TopicText = "纳米";
    const auto thread = StartRun(fields, "3");
    ExpectStoppedCleanly(thread);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(ui.loads.size(), 1u) << "only the waiting page was shown";
    // The page file still holds only the waiting page for topic reports, plus the "\r\n" that the
    // save adds.
    EXPECT_EQ(FileText(fields.OutputFile),
              std::string(OnlineRunVariant.WaitingPages[KindCode(ReportKind::Topic)]) + "\r\n");
}

TEST_F(CreatRptStopTest, StopDuringTheSectionWaitEndsItAtOnce) {
    std::atomic<bool> waiting{false};
    std::atomic<bool> waitEnded{false};
    ScopedReportBuilder builder("TMyFunRptMain3Key", [&](const ReportBuildCall& call) {
        // A section that never ends: only the stop ends the wait.
        call.Run->State().RunningCount = 1;
        waiting = true;
        waitEnded = !call.Run->State().WaitSearchThreads();
        // A builder that goes on writing is not shown.
        WriteReport(call);
    });
    ReportRequest fields = Fields(ReportKind::Topic);
    fields.Inputs.TopicText = "纳米";
    const auto thread = StartRun(fields, "3");
    ASSERT_TRUE(PumpAdvancing([&] { return waiting.load(); }));
    StopTab();
    ExpectStoppedCleanly(thread);
    EXPECT_TRUE(waitEnded);
    for (const auto& load : ui.loads)
        EXPECT_EQ(load.fileLines, 1) << "the report itself is never shown";
    EXPECT_GT(GridRows(GridWaitingText), 0) << "the sections stay waiting";
}

TEST_F(CreatRptStopTest, StopBeforeTheFinalSaveKeepsThePageAsItWas) {
    std::atomic<bool> built{false};
    ScopedReportBuilder builder("TRptMainFunOrg", [&](const ReportBuildCall& call) {
        call.PageList->Add("<h2>机构概况</h2>");
        built = true;
    });
    ReportRequest fields = Fields(ReportKind::Organisation);
    fields.Inputs.OrgText = "清华大学";
    // With tab "2" shown there are no view pauses in tab "1", so the stop lands on the pause
    // before the final save.
    ui.activeTab = "2"; // no view pauses: the last step is the pause before the save
    const auto thread = StartRun(fields, "2");
    ASSERT_TRUE(PumpAdvancing([&] { return built.load(); }));
    StopTab();
    ExpectStoppedCleanly(thread);
    const std::string page = FileText(fields.OutputFile);
    // The page file has neither the section nor the closing tail, because the final save never
    // happened.
    EXPECT_EQ(page.find("机构概况"), std::string::npos);
    EXPECT_EQ(page.find("</body> </html>"), std::string::npos);
}

TEST_F(CreatRptStopTest, StopDuringTheLastViewRefreshLeavesTheTabUnmarked) {
    std::atomic<bool> built{false};
    // The builder finishes at once, so the stop lands in the view's refresh pause that follows the
    // build.
    ScopedReportBuilder builder("TMyFunRptMain3Key", [&](const ReportBuildCall& call) {
        WriteReport(call);
        built = true;
    });
    ReportRequest fields = Fields(ReportKind::Topic);
    fields.Inputs.TopicText = "纳米";
    const auto thread = StartRun(fields, "3");
    // The view's pause at 99 % is 3000 ms of clock time.
    ASSERT_TRUE(PumpAdvancing([&] { return built.load(); }));
    StopTab();
    ExpectStoppedCleanly(thread);
    for (const auto& load : ui.loads)
        EXPECT_EQ(load.fileLines, 1) << "the report itself is never shown";
}

TEST_F(CreatRptTest, OfflineRunKeepsItsOwnStateTextsAndLeavesTheGridAlone) {
    ScopedReportBuilder builder("TMyFunRptMain3Key", Recording(WriteReport));
    RecRptSrvParm parm;
    parm.Format = "3";
    // Kind 3 with format "3" goes to the topic builder TMyFunRptMain3Key; kind 9 is rejected at
    // start.
    parm.Kind = 3;
    parm.Topic = "纳米";
    parm.Person = "(李四)";
    parm.OrgExpansion = "北京 大学";
    // The window's format is set to something else to show that the record's format is the one
    // used.
    window->RptFormat.Set("1"); // the record's format counts, not the window's
    const auto thread = TCreatRptSrv::Start(parm, OfflineTab(dir.path() + "offline.htm"), window);
    RunToEnd(thread);

    EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].format, "3");
    EXPECT_EQ(calls[0].tabStateMeanwhile, TabStateOfflineGenerating);
    // Offline, the person keeps its brackets, and the organisation restriction is taken from the
    // record's expansion as given.
    EXPECT_EQ(calls[0].inputs.PersonText, "(李四)");
    EXPECT_EQ(calls[0].orgRestriction, "北京 大学");
    // The offline topic input is the topic after ExpandEnglishTerms.
    EXPECT_EQ(calls[0].topicInput, TRptFunction().ExpandEnglishTerms("纳米"));
    // The log text begins with the record's Kind, 3, and lists the person before the topic.
    EXPECT_EQ(thread->LogText(), "3;人物=(李四);主题=纳米;");
    EXPECT_EQ(window->TabStateList.Values("1"), TabStateHtmlFinished);
    // An offline run leaves the process grid to whichever run filled it last.
    EXPECT_NE(window->AdvStringGrid1.RunId(), thread->Run()->Id()) << "the grid is not filled";
    EXPECT_EQ(ui.loads[0].fileLines, 1);
    EXPECT_EQ(window->RptFinished, 1);
    EXPECT_FALSE(window->IsReportBusy());

    parm.Kind = 9;
    EXPECT_THROW(TCreatRptSrv::Start(parm, OfflineTab(dir.path() + "x.htm"), window),
                 std::runtime_error);
}

TEST_F(CreatRptTest, OfflineWordRunShowsItsOwnReadyPage) {
    ScopedReportBuilder builder("TMyFunRptMain3OrgWord", [](const ReportBuildCall& call) {
        EXPECT_TRUE(WriteFileBytes(RequestOf(call).WordFile, "<w:wordDocument/>"));
    });
    RecRptSrvParm parm;
    parm.Format = "5";
    // Kind 1 with format "5" goes to TMyFunRptMain3OrgWord; the offline ready page has a text of
    // its own.
    parm.Kind = 1;
    parm.Organisation = "某研究所";
    const std::string page = dir.path() + "offline.htm";
    ReportRequest tab = OfflineTab(page);
    tab.WordFile = dir.path() + "offline.doc";
    const auto thread = TCreatRptSrv::Start(parm, std::move(tab), window);
    RunToEnd(thread);

    EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
    EXPECT_EQ(FileText(page),
              "<html><body>机构分析报告Server版生成完毕，请检查...</body></html>\r\n");
    EXPECT_EQ(window->TabStateList.Values("1"), TabStateWordFinished);
    EXPECT_EQ(window->LastRptFile.Get(), dir.path() + "offline.doc");
}

// The tab closed at different instants of its run, from before the run's
// first step to the write that marks its report finished: the tab keeps the
// state of the close, and nothing of the run reaches the tab after it.
enum class CloseAt { BeforeTheFirstStep, WhileTheBuilderRuns, BeforeTheFinishedMark };
// The name is used to label each parameterised instance.
struct CloseCase {
    const char* name;
    CloseAt at;
};
using test::PrintTo;
const CloseCase CloseCases[] = {
    {"BeforeTheFirstStep", CloseAt::BeforeTheFirstStep},
    {"WhileTheBuilderRuns", CloseAt::WhileTheBuilderRuns},
    {"BeforeTheFinishedMark", CloseAt::BeforeTheFinishedMark},
};

// Runs TheTabKeepsTheStateOfItsClose once for each entry in CloseCases.
class CreatRptCloseTest : public CreatRptTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CreatRptCloseTest, TheTabKeepsTheStateOfItsClose) {
    // Whatever the instant of the close, the run must end as Stopped, the tab must keep the
    // closing state, and no further load may reach the tab.
    const CloseAt at = GetParam().at;
    std::atomic<bool> building{false};
    ScopedReportBuilder builder("TMyFunRptMain3Key", [&](const ReportBuildCall& call) {
        building = true;
        if (at == CloseAt::WhileTheBuilderRuns)
            call.Run->Pause(60000); // ends with the close
        WriteReport(call);
    });
    ReportRequest fields = Fields(ReportKind::Topic);
    fields.Inputs.TopicText = "纳米";
    const auto thread = StartRun(fields, "3");
    // The run's calls into the window wait for this (the UI) thread: until it
    // pumps, the run cannot get past its next one.
    switch (at) {
    // Nothing is pumped first, so the run's first call into the window is still pending when the
    // tab closes.
    case CloseAt::BeforeTheFirstStep:
        break;
    case CloseAt::WhileTheBuilderRuns:
        ASSERT_TRUE(loop.PumpUntil([&] { return building.load(); }));
        break;
    case CloseAt::BeforeTheFinishedMark:
        // The waiting page and then the report were shown; the write that
        // marks the tab finished comes next.
        ASSERT_TRUE(loop.PumpUntil([&] { return ui.loads.size() >= 2; }));
        break;
    }
    // The loads so far are counted before the close; any later load would come from the run after
    // the close.
    const size_t shown = ui.loads.size();
    // The state passed here is what the tab must still hold after the run ends, so any later write
    // by the run would show.
    window->CloseTabRun("1", TabStateWordFinished);
    RunToEnd(thread);
    EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Stopped);
    EXPECT_EQ(window->TabStateList.Values("1"), TabStateWordFinished);
    EXPECT_EQ(ui.loads.size(), shown) << "nothing is shown in the closed tab";
    EXPECT_FALSE(window->IsReportBusy());
    EXPECT_EQ(window->RunningReports(), 0);
}

// test::CaseName builds each instance's name from the case's name field.
INSTANTIATE_TEST_SUITE_P(Cases, CreatRptCloseTest, ::testing::ValuesIn(CloseCases),
                         test::CaseName());

// The window's thread as a report thread meets it: it takes calls until the
// test sends it away, then holds every call handed to it (none runs) until
// the test brings it back.
class AwayWindow : public UiDispatcher {
public:
    // Wraps the real dispatcher and passes calls through until GoAway is called.
    explicit AwayWindow(std::shared_ptr<UiDispatcher> inner) : inner_(std::move(inner)) {}

    // While away, a call is kept and true is returned, so the poster cannot tell it was not
    // delivered.
    bool Post(std::function<void()> call) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!away_)
            return inner_->Post(std::move(call));
        held_.push_back(std::move(call));
        return true;
    }
    bool IsUiThread() const override { return inner_->IsUiThread(); }

    void GoAway() {
        std::lock_guard<std::mutex> lock(mutex_);
        away_ = true;
    }
    // Held calls are taken out under the lock but posted after it is released, in the order they
    // came.
    void ComeBack() {
        std::vector<std::function<void()>> held;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            away_ = false;
            held.swap(held_);
        }
        for (auto& call : held)
            inner_->Post(std::move(call));
    }

private:
    // The wrapped dispatcher that is present while the window has not gone away.
    const std::shared_ptr<UiDispatcher> inner_;
    std::mutex mutex_;
    bool away_ = false;
    std::vector<std::function<void()>> held_;
};

// The window's thread as the tests below hold it: the bound is three minutes,
// the clock stands but for the waits (a wait's bound is its own), and the
// window's thread takes calls until it goes away.
struct AwayWindowScope {
    // 3 * 60 * 1000 = 180000 ms, the three minutes named in the expected failure line.
    static constexpr int64_t Bound = 3 * 60 * 1000;
    test::ScopedSettings settings;
    const test::ScopedClockScale realScale{1};
    const test::ScopedAdvancingClock moving{1000};
    // Wraps the dispatcher that is current when the scope is built; previous keeps it so the
    // destructor can put it back.
    const std::shared_ptr<AwayWindow> away = std::make_shared<AwayWindow>(CurrentUiDispatcher());
    const std::shared_ptr<UiDispatcher> previous = SetUiDispatcher(away);

    // The stall limit is set in the body, after every member, the settings among them, has been
    // built.
    AwayWindowScope() { PageStallLimitMs = Bound; }
    // The old dispatcher is restored before the members are destroyed in reverse order.
    ~AwayWindowScope() { SetUiDispatcher(previous); }
};

// A window's thread that takes none of a finished report's end steps: the
// report thread gives them up within one bound, with one line, and ends;
// nothing given up runs later. Once the window's thread takes calls again,
// the next run's steps are waited for as before.
TEST_F(CreatRptTest, AWindowThatTakesNoEndStepHoldsTheRunOneBoundAndIsTold) {
    const AwayWindowScope scope;
    constexpr int64_t Bound = AwayWindowScope::Bound;
    AwayWindow* const away = scope.away.get();
    std::atomic<bool> sentAway{false};
    std::atomic<uint64_t> wentAway{0};
    // Only the first run sends the window away; the later run in tab "2" uses the same builder and
    // must find the window present.
    ScopedReportBuilder builder("TMyFunRptMain3Key", Recording([&](const ReportBuildCall& call) {
                                    WriteReport(call);
                                    if (sentAway)
                                        return;
                                    wentAway = GetTickCount();
                                    away->GoAway();
                                    sentAway = true;
                                }));
    ReportRequest fields = Fields(ReportKind::Topic);
    fields.Inputs.TopicText = "纳米材料";
    const auto thread = StartRun(fields, "3");
    // Loads counted once the window is away; a later count above this means a given-up load came
    // through after ComeBack.
    const size_t loadsBefore = [&] {
        EXPECT_TRUE(loop.PumpUntil([&] { return sentAway.load(); }, std::chrono::seconds(60)));
        return ui.loads.size();
    }();
    const auto ended = [&] { return window->RunningReports() == 0 && !window->IsReportBusy(); };
    const bool endedAlone = loop.PumpUntil(ended, std::chrono::seconds(60));
    const uint64_t took = GetTickCount() - wentAway;
    // The window comes back before the ASSERT, so a failed check does not leave TearDown pumping
    // with the window away.
    away->ComeBack();
    ASSERT_TRUE(endedAlone) << "the run did not end while the window took nothing";
    // The run ended no sooner than one bound after the window went away, and before two bounds had
    // passed.
    EXPECT_GE(took, static_cast<uint64_t>(Bound));
    EXPECT_LT(took, static_cast<uint64_t>(2 * Bound));
    EXPECT_EQ(status.Texts(StatusKind::Failure),
              std::vector<std::string>{
                  "报告页面未能显示：等待窗口确认报告标签页，窗口3分钟没有应答，已放弃等待"});
    RunToEnd(thread);
    EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
    EXPECT_EQ(ui.loads.size(), loadsBefore) << "a load given up came later";
    EXPECT_TRUE(ui.completionHints.empty()) << "a hint given up came later";
    // The finished mark was among the steps given up, so the tab is still marked as generating.
    EXPECT_EQ(window->TabStateList.Values("1"), TabStateGenerating);

    // The window's thread is back: a run in the next tab ends as usual.
    fields = Fields(ReportKind::Topic, "2");
    fields.Inputs.TopicText = "石墨烯";
    ui.activeTab = "2";
    const auto next = StartRun(fields, "3");
    RunToEnd(next);
    EXPECT_EQ(next->Outcome(), ReportRunOutcome::Finished);
    EXPECT_EQ(window->TabStateList.Values("2"), TabStateHtmlFinished);
    EXPECT_EQ(ui.completionHints,
              (std::vector<std::string>{"报告[" + fields.OutputFile + "]生成完毕!"}));
    // The run after ComeBack adds no failure line.
    EXPECT_EQ(status.Texts(StatusKind::Failure).size(), 1u);
}

// A window's thread that takes nothing from the run's start: its first step
// is given up at the bound, told once, and the rest, the process grid's rows
// among them, at once; the run ends without the window.
TEST_F(CreatRptTest, AWindowThatTakesNothingFromTheStartHoldsTheRunOneBound) {
    const AwayWindowScope scope;
    constexpr int64_t Bound = AwayWindowScope::Bound;
    AwayWindow* const away = scope.away.get();
    // The builder asks the window nothing itself.
    ScopedReportBuilder builder("TMyFunRptMain3Key", WriteReport);
    ReportRequest fields = Fields(ReportKind::Topic);
    fields.Inputs.TopicText = "纳米材料";
    // The window goes away before the run starts, so even the run's first step finds no window to
    // take it.
    away->GoAway();
    const uint64_t wentAway = GetTickCount();
    const auto thread = StartRun(fields, "3");
    const auto ended = [&] { return window->RunningReports() == 0 && !window->IsReportBusy(); };
    const bool endedAlone = loop.PumpUntil(ended, std::chrono::seconds(60));
    const uint64_t took = GetTickCount() - wentAway;
    away->ComeBack();
    ASSERT_TRUE(endedAlone) << "the run did not end while the window took nothing";
    // Only an upper limit is checked: the rest of the steps, once the first is given up, add no
    // further bound.
    EXPECT_LT(took, static_cast<uint64_t>(2 * Bound));
    EXPECT_EQ(status.Texts(StatusKind::Failure).size(), 1u);
    RunToEnd(thread);
    // No preview rows after the window returns shows that the given-up grid steps were dropped,
    // not just held back.
    EXPECT_EQ(window->AdvStringGrid1.PreviewRowCount(), 0) << "a grid given up was filled later";
}

// The builder class picked for each kind and format. Some kinds share the classic builder
// TRptMainFunOrg.
TEST(ReportDispatchTest, EveryKindAndFormatHasItsBuilderClass) {
    struct Case {
        ReportKind kind;
        const char* format;
        const char* builder;
    };
    const Case cases[] = {
        {ReportKind::Organisation, "3", "TMyFunRptMain3Org"},
        {ReportKind::Organisation, "4", "TMyFunRptMain3OrgPng"},
        {ReportKind::Organisation, "5", "TMyFunRptMain3OrgWord"},
        {ReportKind::Organisation, "1", "TRptMainFunOrg"},
        {ReportKind::Person, "3", "TMyFunRptMain3Person"},
        {ReportKind::Person, "5", "TMyFunRptMain3PersonWord"},
        {ReportKind::Topic, "3", "TMyFunRptMain3Key"},
        {ReportKind::Topic, "4", "TMyFunRptMain3KeyPng"},
        {ReportKind::Topic, "2", "TRptMainFunOrg"},
        {ReportKind::Discipline, "4", "TMyFunRptMain3SubjectPng"},
        {ReportKind::Discipline, "5", "TMyFunRptMain3SubjectWord"},
        {ReportKind::Combined, "2", "TRptMainFunction"},
        {ReportKind::Fund, "1", "TRptMainFunOrg"},
    };
    // The kind code and format are printed with each mismatch to show which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(DispatchedBuilderName(c.kind, c.format), c.builder)
            << KindCode(c.kind) << " " << c.format;
}

TEST(ReportDispatchTest, RegisteredBuildersAreFoundByClassUntilRemoved) {
    EXPECT_FALSE(FindReportBuilder("TestOnlyBuilder"));
    int calls = 0;
    RegisterReportBuilder("TestOnlyBuilder", [&](const ReportBuildCall&) { ++calls; });
    const ReportBuilder found = FindReportBuilder("TestOnlyBuilder");
    ASSERT_TRUE(found);
    found(ReportBuildCall{});
    EXPECT_EQ(calls, 1);
    // Registering nullptr under a name removes the builder, so a later lookup finds nothing.
    RegisterReportBuilder("TestOnlyBuilder", nullptr);
    EXPECT_FALSE(FindReportBuilder("TestOnlyBuilder"));
}

} // namespace
} // namespace korim
