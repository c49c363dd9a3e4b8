// A report of each kind, made in the window while the stand-in dies halfway,
// reads as incomplete wherever the user looks: the finished line says how
// many parts have no data and is shown whole, the process grid marks them,
// and the document itself says "未取得数据" where a section could not be had,
// never "空" (the word for a section the service answered without records).
// So does a report of each format that lacks a count, a clustering, two
// sections the wait gave up on or its chart pictures; a whole one says it is
// finished, and nothing more.
#include "app/reports/ReportInputPanel.h"
#include "app/reports/ReportTabs.h"
#include "app/widgets/CompletionBar.h"
#include "app/window/MainForm.h"
#include "client/SavedReports.h"
#include "common/mainwindow/MainWindow.h"
#include "common/mainwindow/ProcessGrid.h"
#include "common/mainwindow/ReportInputs.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/QtText.h"
#include "reportengine/classic/ClassicWorkers.h"
#include "reportengine/run/CreatRpt.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptModelGVar.h"
#include "reportmodel/SectionDocuments.h"
#include "tests/app/AppFixture.h"
#include "tests/support/HungService.h"
#include "tests/support/NamedCases.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/ReportFaults.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gui/QtTestSupport.h"
#include "wordreports/WordReportBuilders.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korim {
namespace {

using test::PumpQtUntil;

struct IncompleteCase {
    const char* name;
    int tab;
    const char* input; // the kind's main field
    int reportType;    // 0: HTML, 2: Word
};

const IncompleteCase IncompleteCases[] = {
    {"organisation_html", KindTabOrganisation, "清华大学", 0},
    {"organisation_word", KindTabOrganisation, "清华大学", 2},
    {"person_html", KindTabPerson, "张三", 0},
    {"person_word", KindTabPerson, "张三", 2},
    {"topic_html", KindTabTopic, "储能", 0},
    {"topic_word", KindTabTopic, "储能", 2},
    {"discipline_html", KindTabDiscipline, "TP", 0},
    {"discipline_word", KindTabDiscipline, "TP", 2},
};

// The service answers this many requests of the report, then dies.
constexpr int AnsweredBeforeDeath = 12;

// The window on its reports page, ready to make reports of every format.
class ReportsPageFixture : public test::ReportWindowFixture {
protected:
    void SetUp() override {
        ReportWindowFixture::SetUp();
        // No watch-list request after the report: its thread is no part of it.
        AddWatchAfterReport = false;
        RegisterWordReportBuilders();
        StartOnReportsPage();
    }

    // The report as the user asks for it: the kind's input typed, the make
    // button's menu entry chosen, a Word report's file named in its save
    // dialog. The run of the tab.
    std::shared_ptr<TCreatRpt> StartReport(int tab, const char* input, const char* entry) {
        test::Control<QTabBar>(*form, "CXClassTab")->setCurrentIndex(tab);
        panel->MainField(tab)->setText(ToQString(input));
        prompts.QueueFileName(dir.path() + "report.doc");
        panel->MakeButton(tab)->menu()->findChild<QAction*>(QLatin1String(entry))->trigger();
        return form->Tabs->TabRun(form->CurrentTabTag());
    }

    // The run's reports pass their pauses this many times faster; the
    // service keeps its own pace.
    test::ScopedClockScale clock_{1000};
    PromptScript prompts;

private:
    test::ScopedSettings settings_;
};

class IncompleteReportTest : public ReportsPageFixture,
                             public ::testing::WithParamInterface<IncompleteCase> {
protected:
    // The analysis report of the case, the service dying after its first
    // answers.
    std::shared_ptr<TCreatRpt> StartReport(const IncompleteCase& c) {
        ReportType = c.reportType;
        // It stops answering at that request, however fast the run asks;
        // the test then stops it.
        service.setFaultBelow("/es/", ServiceFault::FreezeService().after(AnsweredBeforeDeath));
        return ReportsPageFixture::StartReport(c.tab, c.input, "NbtnAnalyse");
    }
};

TEST_P(IncompleteReportTest, AReportWhoseServiceDiedReadsAsIncomplete) {
    const IncompleteCase& c = GetParam();
    const auto thread = StartReport(c);
    ASSERT_NE(thread, nullptr);
    bool died = false;
    ASSERT_TRUE(PumpQtUntil(
        [&] {
            if (!died && service.frozen()) {
                service.stop();
                died = true;
            }
            return thread->Finished();
        },
        std::chrono::minutes(5)))
        << "the run did not end";
    ASSERT_TRUE(died) << "the report ended before the service died";
    EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
    const std::shared_ptr<ReportRun> run = thread->Run();
    const std::vector<std::string> missing = run->MissingCodes.Get();
    ASSERT_FALSE(missing.empty());

    // The finished line: incomplete, with its count, shown whole.
    CompletionBar* const hint = test::Control<CompletionBar>(*form, "CompletionHint");
    ASSERT_TRUE(PumpQtUntil([&] { return !hint->isHidden(); }));
    const std::string said = hint->FullText();
    EXPECT_NE(said.find("生成完毕，但有" + IntToStr(static_cast<long long>(missing.size())) +
                        "个部分未取得数据"),
              std::string::npos)
        << said;
    EXPECT_EQ(FromQString(test::Control<QLabel>(*hint, "CompletionHintText")->text()), said);

    // The process grid marks each of them that has a row.
    const THashedStringList* table =
        RptModelGVar().SectionTable(run->Request.Kind, run->Request.Format);
    ASSERT_NE(table, nullptr);
    std::vector<int> rows;
    for (const std::string& code : missing)
        if (const int index = table->IndexOfName(code); index >= 0)
            rows.push_back(index + 1); // row 0 is the header
    ASSERT_FALSE(rows.empty());
    const TProcessGrid& grid = core->AdvStringGrid1;
    EXPECT_TRUE(PumpQtUntil([&] {
        return std::all_of(rows.begin(), rows.end(),
                           [&](int row) { return grid.Cell(2, row) == GridFailedText; });
    }));

    // The document says so where the sections are.
    const bool word = c.reportType == 2;
    const std::string file = word ? run->Request.WordFile : run->Request.OutputFile;
    const std::optional<std::string> bytes = ReadFileBytes(file);
    ASSERT_TRUE(bytes.has_value()) << file;
    const std::string document = word ? Utf8Decode(*bytes) : *bytes;
    EXPECT_NE(Pos(word ? NoDataWordContent : NoDataHtmlContent, document), 0u) << file;
}

INSTANTIATE_TEST_SUITE_P(Kinds, IncompleteReportTest, ::testing::ValuesIn(IncompleteCases),
                         test::CaseName());

// A report whose service died before it began, or refused every data
// request, got no data at all: it is a failed run, not a finished one, in
// every format. No document is written, the finished line says why (without
// links to a file) and so does the tab's page; the Word file chosen stays in
// the history as it was recorded when it was chosen, and no classic page is
// offered for saving.
struct NothingHadCase {
    const char* name;
    int tab;
    const char* input; // the kind's main field
    const char* entry; // of the make button's menu
    int reportType;    // the analysis report's format: 0 HTML, 2 Word
    // Every data request answered 500; else the service dies after the
    // sign-in.
    bool refused;
};

const NothingHadCase NothingHadCases[] = {
    {"topic_html", KindTabTopic, "储能", "NbtnAnalyse", 0, false},
    {"topic_word", KindTabTopic, "储能", "NbtnAnalyse", 2, false},
    {"combined_simple_dead", KindTabCombined, "清华大学", "NbtnSimple", 0, false},
    {"combined_detailed_refused", KindTabCombined, "清华大学", "NbtnComplex", 0, true},
    {"fund_simple_refused", KindTabFund, "国家自然科学基金", "NbtnSimple", 0, true},
    {"fund_detailed_dead", KindTabFund, "国家自然科学基金", "NbtnComplex", 0, false},
};

class NothingHadTest : public ReportsPageFixture,
                       public ::testing::WithParamInterface<NothingHadCase> {};

TEST_P(NothingHadTest, AReportThatGotNoDataIsAFailedRun) {
    const NothingHadCase& c = GetParam();
    const bool word = c.reportType == 2;
    const bool classic = !MakesAnalysisReports(c.tab);
    ReportType = c.reportType;
    if (c.refused) {
        for (const char* path : {"/es/DataFactory.ashx", "/es/RMSClusterFactory.ashx"})
            service.setFault(path, ServiceFault::HttpStatus(500));
    } else {
        // It stops answering at the report's first request; the test then
        // stops it.
        service.setFaultBelow("/es/", ServiceFault::FreezeService());
    }
    const auto thread = StartReport(c.tab, c.input, c.entry);
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(PumpQtUntil(
        [&] {
            if (service.frozen())
                service.stop();
            return thread->Finished();
        },
        std::chrono::minutes(5)))
        << "the run did not end";
    EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Failed);
    const std::shared_ptr<ReportRun> run = thread->Run();
    const std::string told = run->NothingHad.Get();
    EXPECT_TRUE(told.starts_with(c.refused ? "报告未生成：未能取得任何数据（"
                                           : "报告未生成：未能取得任何数据（无法连接服务器"))
        << told;
    if (classic) {
        // The nine databases in their order, then the failed term look-ups.
        const std::vector<std::string> missing = run->MissingCodes.Get();
        ASSERT_GE(missing.size(), 9u) << Join(missing, ",");
        for (int database = 1; database <= ClassicDatabaseCount; ++database)
            EXPECT_EQ(missing[static_cast<size_t>(database - 1)], ClassicDatabaseCaption(database));
        for (size_t i = ClassicDatabaseCount; i < missing.size(); ++i)
            EXPECT_TRUE(missing[i].starts_with("术语:")) << missing[i];
    }

    CompletionBar* const hint = test::Control<CompletionBar>(*form, "CompletionHint");
    ASSERT_TRUE(PumpQtUntil([&] { return !hint->isHidden(); }));
    EXPECT_EQ(hint->FullText(), told);
    EXPECT_TRUE(test::Control<QLabel>(*hint, "RzURLLabel3")->isHidden());
    EXPECT_TRUE(test::Control<QLabel>(*hint, "RzURLLabel4")->isHidden());
    EXPECT_FALSE(test::Control<QLabel>(*hint, "RzURLLabel5")->isHidden());

    const std::string page = ReadFileBytes(form->TabFile(form->CurrentTabTag())).value_or("");
    EXPECT_NE(page.find(EscapeMarkup(told)), std::string::npos) << page;
    EXPECT_EQ(page.find("生成完毕"), std::string::npos) << page;
    if (word) {
        EXPECT_FALSE(FileExists(run->Request.WordFile));
        const std::vector<HistoryEntry> history =
            ReadReportHistory(AppPath.Get() + "system.ini", true);
        ASSERT_FALSE(history.empty());
        EXPECT_EQ(history.front().path, run->Request.WordFile);
    } else {
        EXPECT_EQ(page.find("div name="), std::string::npos) << "no report in the page";
        EXPECT_EQ(page.find("报告核心要素"), std::string::npos) << "no report in the page";
        // The save of a classic report gives up on a failed run.
        ASSERT_TRUE(PumpQtUntil([&] {
            return !test::Control<TTimer>(*form, "tmr_JJ")->Enabled() &&
                   !test::Control<TTimer>(*form, "tmr_ZH")->Enabled();
        }));
        EXPECT_TRUE(prompts.FileDialogs().empty()) << "nothing to save";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, NothingHadTest, ::testing::ValuesIn(NothingHadCases),
                         test::CaseName());

// Each part of a topic report that could not be had, in each format, as the
// window's finished line tells it: every missing part counted once (the
// run's missing codes, which the process grid and batch mode read too), the
// charts not drawn counted apart; a report without gaps is told as finished
// and nothing more.
struct MissingPartsCase {
    const char* name;
    int tab;
    const char* entry; // of the make button's menu
    int reportType;    // the analysis report's format: 1 pictures (as archived), 2 Word
    test::PartsFault fault;
    std::vector<std::string> missing; // sorted
    bool chartsFail;
};

using test::PartsFault;
const MissingPartsCase MissingPartsCases[] = {
    {"html_whole", KindTabTopic, "NbtnAnalyse", 1, PartsFault::None, {}, false},
    {"html_count", KindTabTopic, "NbtnAnalyse", 1, PartsFault::CountFails, {"k2.1.3"}, false},
    {"html_cluster", KindTabTopic, "NbtnAnalyse", 1, PartsFault::ClusterFails, {"k3.1.3"}, false},
    {"html_hang",
     KindTabTopic,
     "NbtnAnalyse",
     1,
     PartsFault::SectionsHang,
     {"k10.2", "k9.1"},
     false},
    {"html_charts", KindTabTopic, "NbtnAnalyse", 1, PartsFault::ChartsRefused, {}, true},
    {"word_whole", KindTabTopic, "NbtnAnalyse", 2, PartsFault::None, {}, false},
    {"word_count",
     KindTabTopic,
     "NbtnAnalyse",
     2,
     PartsFault::CountFails,
     {"k2.1.3", "k3.3.6"},
     false},
    {"word_cluster", KindTabTopic, "NbtnAnalyse", 2, PartsFault::ClusterFails, {"k3.1.3"}, true},
    {"word_hang",
     KindTabTopic,
     "NbtnAnalyse",
     2,
     PartsFault::SectionsHang,
     {"k10.2", "k9.1"},
     false},
    {"word_charts", KindTabTopic, "NbtnAnalyse", 2, PartsFault::ChartsRefused, {}, true},
    {"classic_whole", KindTabCombined, "NbtnSimple", 0, PartsFault::None, {}, false},
    {"classic_count",
     KindTabCombined,
     "NbtnSimple",
     0,
     PartsFault::CountFails,
     {"会议论文"},
     false},
};

// The block of a page as it stands between its tags.
std::string PageBlock(const std::string& page, const std::string& code) {
    return TextBetween("<div name=\"" + code + "\"", "</div name=\"" + code + "\">", page);
}

class MissingPartsTest : public ReportsPageFixture,
                         public ::testing::WithParamInterface<MissingPartsCase> {};

TEST_P(MissingPartsTest, TheFinishedLineCountsEachPartThatCouldNotBeHad) {
    const MissingPartsCase& c = GetParam();
    // Two held sections keep a live service busy: it must not look dead.
    const test::ScopedHungServiceBound bound(test::ScopedHungServiceBound::From::Hang);
    const test::ScopedPartsFault fault(service, c.fault);
    if (c.fault == PartsFault::SectionsHang)
        test::GiveUpOnLastSectionsAfter(std::chrono::seconds(3));
    const bool word = c.reportType == 2;
    ReportType = c.reportType;
    const std::string file = dir.path() + "report" + (word ? ".doc" : ".htm");
    const auto thread = MakeTopicReport(prompts, c.tab, c.entry, file, std::chrono::minutes(5));
    ASSERT_NE(thread, nullptr) << "the run did not end";
    ASSERT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
    const std::shared_ptr<ReportRun> run = thread->Run();
    std::vector<std::string> missing = run->MissingCodes.Get();
    std::sort(missing.begin(), missing.end());
    EXPECT_EQ(missing, c.missing);
    EXPECT_EQ(!run->FailedCharts.Get().empty(), c.chartsFail) << Join(run->FailedCharts.Get(), ",");

    CompletionBar* const hint = test::Control<CompletionBar>(*form, "CompletionHint");
    ASSERT_TRUE(PumpQtUntil([&] { return !hint->isHidden(); }));
    const std::string said = hint->FullText();
    if (c.missing.empty() && !c.chartsFail) {
        EXPECT_EQ(said.find("但有"), std::string::npos) << said;
        EXPECT_NE(said.find("生成完毕!"), std::string::npos) << said;
    } else {
        EXPECT_EQ(said.find("生成完毕!"), std::string::npos) << said;
        if (!c.missing.empty()) {
            EXPECT_NE(said.find("但有" + IntToStr(static_cast<long long>(c.missing.size())) +
                                "个部分未取得数据"),
                      std::string::npos)
                << said;
        }
        if (c.chartsFail) {
            EXPECT_NE(said.find(IntToStr(static_cast<long long>(run->FailedCharts.Get().size())) +
                                "幅图表未能生成"),
                      std::string::npos)
                << said;
        }
    }

    // Sections the wait gave up on keep the template's blocks in a page, and
    // read as having no data in a Word document.
    if (c.fault == PartsFault::SectionsHang) {
        const std::string report =
            ReadFileBytes(word ? file : run->Request.OutputFile).value_or("");
        ASSERT_FALSE(report.empty());
        if (word) {
            EXPECT_NE(Pos(NoDataWordContent, Utf8Decode(report)), 0u);
        } else {
            const std::string model =
                ReadFileBytes(std::string(KORIM_PROGRAM_DIR) + "projmodel/htmlmodelkey.htm")
                    .value_or("");
            for (const std::string& code : c.missing) {
                EXPECT_FALSE(PageBlock(model, code).empty()) << code;
                EXPECT_EQ(PageBlock(report, code), PageBlock(model, code)) << code;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, MissingPartsTest, ::testing::ValuesIn(MissingPartsCases),
                         test::CaseName());

} // namespace
} // namespace korim
