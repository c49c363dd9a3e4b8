// A report of each kind, made in the window while the stand-in dies halfway,
// reads as incomplete wherever the user looks: the finished line says how
// many parts have no data and is shown whole, the process grid marks them,
// and the document itself says "未取得数据" where a section could not be had,
// never "空" (the word for a section the service answered without records).
// So does a report of each format that lacks a count, a clustering, two
// sections the wait gave up on or its chart pictures; a whole one says it is
// finished, and nothing more.
#include "app/reports/ReportTabs.h"
#include "app/widgets/CompletionBar.h"
#include "app/window/MainForm.h"
#include "client/SavedReports.h"
#include "common/mainwindow/MainWindow.h"
#include "common/mainwindow/ProcessGrid.h"
#include "common/mainwindow/ReportInputs.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Clock.h"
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
#include "tests/app/ReportsPageFixture.h"
#include "tests/support/HungService.h"
#include "tests/support/NamedCases.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/ReportFaults.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gui/QtTestSupport.h"
#include "wordreports/WordReportBuilders.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTableView>
#include <QTextBlock>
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

using test::PrintTo;
using test::PumpQtUntil;

using IncompleteCase = ListedReportCase;

// The service answers this many requests of the report, then dies.
constexpr int AnsweredBeforeDeath = 12;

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
        return ReportWindowFixture::StartReport(
            prompts, {.tab = c.tab, .input = c.input, .file = dir.path() + "report.doc"});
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

INSTANTIATE_TEST_SUITE_P(Kinds, IncompleteReportTest, ::testing::ValuesIn(ListedReportCases),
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
    const auto thread = StartReport(
        prompts,
        {.tab = c.tab, .input = c.input, .entry = c.entry, .file = dir.path() + "report.doc"});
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
    // Nor could the recommendation tables show the conference papers' column.
    {"classic_count",
     KindTabCombined,
     "NbtnSimple",
     0,
     PartsFault::CountFails,
     {"2.1研究领域推荐机构", "2.2研究领域推荐人物", "会议论文"},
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
    const auto thread = MadeReport(prompts, {.tab = c.tab,
                                             .element = ReportElement::Topic,
                                             .input = "储能",
                                             .entry = c.entry,
                                             .file = file});
    ASSERT_NE(thread, nullptr);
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

    // Sections the wait gave up on read as having no data, in a page as in a
    // Word document: not as the template's text, which says nothing was found.
    if (c.fault == PartsFault::SectionsHang) {
        const std::string report =
            ReadFileBytes(word ? file : run->Request.OutputFile).value_or("");
        ASSERT_FALSE(report.empty());
        if (word) {
            EXPECT_NE(Pos(NoDataWordContent, Utf8Decode(report)), 0u);
        } else {
            for (const std::string& code : c.missing)
                EXPECT_EQ(PageBlock(report, code), ">" + std::string(NoDataHtmlContent)) << code;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, MissingPartsTest, ::testing::ValuesIn(MissingPartsCases),
                         test::CaseName());

// A left click of the user at a point of the widget.
void ClickAt(QWidget* widget, QPoint at) {
    const QPointF local(at);
    const QPointF global(widget->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// After a report that lacks a part, the user opens the lower pane with its
// button, finds the process grid in front, clicks the information tab and
// reads the line that names the part; the expression tab shows its own memo
// over the same place. The memo's pop-up menu saves what it reads to the
// file named in the save dialog.
TEST_F(ReportsPageFixture, TheInformationTabNamesTheMissingPartAndItsMenuSavesIt) {
    const test::ScopedPartsFault fault(service, PartsFault::ClusterFails);
    ReportType = 1;
    const auto thread = MadeReport(prompts, {.input = "储能"});
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
    ASSERT_EQ(thread->Run()->MissingCodes.Get(), std::vector<std::string>{"k3.1.3"});
    const std::string named = "报告中1个部分未取得数据：k3.1.3";
    auto* const memo = test::Control<QPlainTextEdit>(*form, "InfoMemo");
    ASSERT_TRUE(PumpQtUntil([&] {
        return !test::Control<CompletionBar>(*form, "CompletionHint")->isHidden() &&
               FromQString(memo->toPlainText()).find(named) != std::string::npos;
    }));
    // The run leaves the bar with its finished line; the button opens the
    // pane whole, the process grid in front under the memos' tabs.
    ASSERT_TRUE(form->HintBarOnly());
    test::Control<QToolButton>(*form, "BmpBTN_Cross")->click();
    auto* const tabs = test::Control<QTabBar>(*form, "InfoTabControl");
    auto* const grid = test::Control<QTableView>(*form, "ScrollB_Process");
    auto* const expressions = test::Control<QPlainTextEdit>(*form, "ExpressMemo");
    ASSERT_TRUE(PumpQtUntil([&] { return tabs->isVisible() && grid->isVisible(); }));
    EXPECT_FALSE(memo->isVisible());
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(FromQString(tabs->tabText(static_cast<int>(MemoTab::Info))), "信息");
    EXPECT_EQ(FromQString(tabs->tabText(static_cast<int>(MemoTab::Express))), "检索式");

    // Each tab brings its memo over the grid, the tab already selected too.
    const struct {
        MemoTab tab;
        QPlainTextEdit* shown;
    } clicks[] = {{MemoTab::Info, memo}, {MemoTab::Express, expressions}, {MemoTab::Info, memo}};
    for (const auto& click : clicks) {
        const int index = static_cast<int>(click.tab);
        SCOPED_TRACE(index);
        ClickAt(tabs, tabs->tabRect(index).center());
        EXPECT_TRUE(PumpQtUntil([&] { return click.shown->isVisible(); }));
        EXPECT_EQ(tabs->currentIndex(), index);
        EXPECT_FALSE(grid->isVisible());
        EXPECT_GT(click.shown->height(), 0);
    }
    // A click beside the tabs leaves the memo in front as it is.
    const QPoint beside(tabs->width() - 2, tabs->height() / 2);
    ASSERT_EQ(tabs->tabAt(beside), -1);
    ClickAt(tabs, beside);
    EXPECT_EQ(tabs->currentIndex(), static_cast<int>(MemoTab::Info));
    EXPECT_TRUE(memo->isVisible());
    bool read = false;
    for (QTextBlock line = memo->document()->begin(); line.isValid(); line = line.next())
        read = read || FromQString(line.text()).ends_with(named);
    EXPECT_TRUE(read) << FromQString(memo->toPlainText());
    EXPECT_TRUE(form->grab().save(
        QString::fromStdString(test::ArtefactFolder() + "korim-information-tab.png")));

    // A right click on the memo, "保存信息" in its menu, a name in the dialog.
    QWidget* const page = memo->viewport();
    const QPoint at(10, 10);
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, page->mapToGlobal(at));
    QApplication::sendEvent(page, &rightClick);
    auto* const menu = test::Control<QMenu>(*form, "infoPMenu");
    ASSERT_TRUE(PumpQtUntil([&] { return menu->isVisible(); }));
    QAction* const save = menu->findChild<QAction*>(QStringLiteral("saveInfoN"));
    ASSERT_NE(save, nullptr);
    ASSERT_EQ(FromQString(save->text()), "保存信息");
    ASSERT_TRUE(save->isEnabled());
    const std::string file = dir.path() + "info.txt";
    prompts.QueueFileName(file);
    ClickAt(menu, menu->actionGeometry(save).center());
    ASSERT_TRUE(PumpQtUntil([&] { return FileExists(file); }));
    EXPECT_FALSE(menu->isVisible());
    ASSERT_FALSE(prompts.FileDialogs().empty());
    EXPECT_EQ(prompts.FileDialogs().back().FileName, "KORIM生成过程信息-" + DateDigits(Now()));
    const std::string saved = ReadFileBytes(file).value_or("");
    EXPECT_NE(saved.find(Utf8Encode(named + "\r\n")), std::string::npos) << saved;
}

// The top-output tables (recommended organisations and persons) of each
// kind that has them, in each format, when the conference papers could not
// be had. A column whose ranking could not be had reads "未取得数据" in every
// row, never "0", and its table is counted and named as a part without data;
// a ranking that was had shows its counts, and its table is complete. The
// analysis reports rank apart from the count, so a failed count leaves their
// tables whole; the classic reports ask a database's ranking only once its
// count came, so a failed count leaves its column without data too. Word
// shows each name's counts from a count request of its own, which neither
// fault touches: its cells are counts either way. The parts without data are
// named in the information lines as the finished line counts them. In the
// classic reports a failed ranking is a part of the recommendation tables
// alone, and of the detailed report's database section, whose ranking
// headings then read "未取得数据"; a failed count is a part of its own.
struct RankingCase {
    std::string name;
    int tab;
    ReportElement element; // the input given
    const char* input;
    const char* entry; // of the make button's menu
    int reportType;    // the analysis report's format: 0 HTML, 1 pictures, 2 Word
    PartsFault fault;
    // The kind's top-output tables in the order the document has them: the
    // analysis reports' codes, the classic ones' titles after their number.
    std::vector<std::string> tables;
    bool columnMissing; // the conference column could not be had
    // The classic reports: all their parts without data, sorted.
    std::vector<std::string> classicMissing;
};

std::vector<RankingCase> RankingCases() {
    struct Kind {
        const char* name;
        int tab;
        ReportElement element;
        const char* input;
        std::vector<std::string> tables;
    };
    const Kind kinds[] = {
        {"topic", KindTabTopic, ReportElement::Topic, "储能", {"k9.2", "k9.3"}},
        {"discipline", KindTabDiscipline, ReportElement::Discipline, "TP", {"s10.1", "s10.2"}},
        {"organisation", KindTabOrganisation, ReportElement::Organisation, "清华大学", {"o10.1"}},
    };
    const std::pair<const char*, int> formats[] = {{"html", 0}, {"pictures", 1}, {"word", 2}};
    const std::pair<const char*, PartsFault> faults[] = {{"ranking", PartsFault::RankingFails},
                                                         {"count", PartsFault::CountFails}};
    std::vector<RankingCase> cases;
    for (const Kind& kind : kinds)
        for (const auto& [format, type] : formats)
            for (const auto& [fault, code] : faults)
                cases.push_back({std::string(kind.name) + "_" + format + "_" + fault,
                                 kind.tab,
                                 kind.element,
                                 kind.input,
                                 "NbtnAnalyse",
                                 type,
                                 code,
                                 kind.tables,
                                 code == PartsFault::RankingFails,
                                 {}});
    struct Classic {
        const char* format;
        const char* entry;
        const char* tablesNumber; // of the recommendation section
    };
    const Classic classic[] = {{"simple", "NbtnSimple", "2"}, {"detailed", "NbtnComplex", "3"}};
    for (const auto& [format, entry, number] : classic) {
        for (const auto& [fault, code] : faults) {
            const bool detailed = std::string(format) == "detailed";
            std::vector<std::string> missing = {std::string(number) + ".1研究领域推荐机构",
                                                std::string(number) + ".2研究领域推荐人物"};
            if (code == PartsFault::CountFails || detailed)
                missing.emplace_back("会议论文");
            std::sort(missing.begin(), missing.end());
            cases.push_back({std::string("classic_") + format + "_" + fault,
                             KindTabCombined,
                             ReportElement::Topic,
                             "储能",
                             entry,
                             0,
                             code,
                             {"研究领域推荐机构", "研究领域推荐人物"},
                             true,
                             missing});
        }
    }
    return cases;
}

using Cells = std::vector<std::string>;

// The top-output tables of a document in their order, each as its rows of
// cell texts: the tables headed by a name column and the six databases.
std::vector<std::vector<Cells>> TopTables(const std::string& document, bool word) {
    const std::string start = word ? "<w:tbl>" : "<table";
    const std::string end = word ? "</w:tbl>" : "</table>";
    const std::string rowMark = word ? "<w:tr>" : "<tr>";
    const Cells databases = {"科技成果", "标准", "专利", "学位论文", "期刊论文", "会议论文"};
    std::vector<std::vector<Cells>> tables;
    for (size_t at = 0; (at = document.find(start, at)) != std::string::npos; ++at) {
        std::vector<Cells> rows;
        for (const std::string& row :
             Split(document.substr(at, document.find(end, at) - at), rowMark)) {
            Cells cells;
            if (word) {
                for (size_t t = 0; (t = row.find("<w:t>", t)) != std::string::npos; ++t)
                    cells.push_back(ReplaceAll(
                        ReplaceAll(TextBetween("<w:t>", "</w:t>", row.substr(t)), "<![CDATA[", ""),
                        "]]>", ""));
            } else {
                for (const std::string& cell :
                     Split(ReplaceAll(ReplaceAll(row, "</th>", "</td>"), "<th>", "<td>"), "<td>"))
                    cells.push_back(RegexReplace(cell, "<[^>]*>", ""));
                if (!cells.empty())
                    cells.erase(cells.begin()); // what stands before the first cell
            }
            if (cells.size() == databases.size() + 1)
                rows.push_back(cells);
        }
        if (!rows.empty() && Cells(rows.front().begin() + 1, rows.front().end()) == databases)
            tables.push_back(rows);
    }
    return tables;
}

class RankingColumnsTest : public ReportsPageFixture,
                           public ::testing::WithParamInterface<RankingCase> {};

TEST_P(RankingColumnsTest, AColumnThatCouldNotBeHadReadsSoAndItsTableIsNamed) {
    const RankingCase& c = GetParam();
    const test::ScopedPartsFault fault(service, c.fault);
    const bool word = c.reportType == 2;
    const bool classic = c.tab == KindTabCombined;
    ReportType = c.reportType;
    const std::string file = dir.path() + "report" + (word ? ".doc" : ".htm");
    const std::shared_ptr<TCreatRpt> thread = MadeReport(
        prompts,
        {.tab = c.tab, .element = c.element, .input = c.input, .entry = c.entry, .file = file});
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
    const std::shared_ptr<ReportRun> run = thread->Run();

    // The cells of each table: the conference papers' column (the last one)
    // without data in every row, or as the service counted; no other column
    // without data.
    const std::string bytes =
        ReadFileBytes(word || classic ? file : run->Request.OutputFile).value_or("");
    const std::vector<std::vector<Cells>> tables =
        TopTables(word ? Utf8Decode(bytes) : bytes, word);
    ASSERT_EQ(tables.size(), c.tables.size());
    const bool noData = c.columnMissing && !word;
    for (const std::vector<Cells>& rows : tables) {
        ASSERT_GT(rows.size(), 1u) << "names ranked in the other databases";
        bool counted = false;
        for (size_t r = 1; r < rows.size(); ++r) {
            for (size_t column = 1; column + 1 < rows[r].size(); ++column)
                EXPECT_NE(rows[r][column], NoDataText) << rows[r][0];
            EXPECT_EQ(rows[r].back() == NoDataText, noData) << rows[r][0];
            counted = counted || StrToIntDef(rows[r].back(), 0) > 0;
        }
        if (!noData) {
            EXPECT_TRUE(counted) << "the conference papers were counted";
        }
    }

    // Each table is named among the parts without data when its column is,
    // and counted in the finished line; the process grid marks it.
    const std::vector<std::string> missing = run->MissingCodes.Get();
    const auto named = [&](const std::string& table) {
        return std::any_of(missing.begin(), missing.end(),
                           [&](const std::string& code) { return code.ends_with(table); });
    };
    for (const std::string& table : c.tables)
        EXPECT_EQ(named(table), c.columnMissing) << table << ": " << Join(missing, "，");
    CompletionBar* const hint = test::Control<CompletionBar>(*form, "CompletionHint");
    ASSERT_TRUE(PumpQtUntil([&] { return !hint->isHidden(); }));
    const std::string said = hint->FullText();
    EXPECT_NE(
        said.find("但有" + IntToStr(static_cast<long long>(missing.size())) + "个部分未取得数据"),
        std::string::npos)
        << said;
    // The information lines name them, as the finished line counts them.
    if (!missing.empty()) {
        const QPlainTextEdit* const memo = test::Control<QPlainTextEdit>(*form, "InfoMemo");
        const std::string told = "个部分未取得数据：" + Join(missing, "，");
        EXPECT_TRUE(PumpQtUntil([&] {
            return FromQString(memo->toPlainText()).find(told) != std::string::npos;
        })) << FromQString(memo->toPlainText());
    }
    if (classic) {
        std::vector<std::string> sorted = missing;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, c.classicMissing);
        // The overview names a database under the counts it lacks, never
        // for its ranking.
        EXPECT_EQ(bytes.find(std::string(NoDataText) + "：会议论文") != std::string::npos,
                  c.fault == PartsFault::CountFails);
        // Each ranking heading of the detailed report's database sections
        // has its table, or reads that it could not be had.
        int conferenceHeadings = 0;
        for (size_t at = 0; (at = bytes.find("<h4>", at)) != std::string::npos; ++at) {
            const std::string heading = TextBetween("<h4>", "</h4>", bytes.substr(at));
            if (!heading.ends_with("较多的机构") && !heading.ends_with("较多的人物"))
                continue;
            const size_t body = bytes.find("</h4>", at) + 5;
            const std::string content = bytes.substr(body, bytes.find("<h", body) - body);
            const bool conference = heading.find("会议论文较多的") != std::string::npos;
            conferenceHeadings += conference ? 1 : 0;
            if (conference && c.fault == PartsFault::RankingFails) {
                EXPECT_NE(content.find(NoDataText), std::string::npos) << heading << content;
            } else {
                EXPECT_NE(content.find("<table"), std::string::npos) << heading << content;
            }
        }
        const bool detailedRanking =
            std::string(c.entry) == "NbtnComplex" && c.fault == PartsFault::RankingFails;
        EXPECT_EQ(conferenceHeadings, detailedRanking ? 2 : 0);
    }
    const THashedStringList* grid =
        RptModelGVar().SectionTable(run->Request.Kind, run->Request.Format);
    if (!grid)
        return; // the classic reports have no process grid
    const auto marked = [&](const std::string& code) {
        const int row = grid->IndexOfName(code) + 1; // row 0 is the header
        return row > 0 && core->AdvStringGrid1.Cell(2, row) == GridFailedText;
    };
    // The grid is marked in one step: once it shows the parts the run
    // named, it shows all it will.
    EXPECT_TRUE(PumpQtUntil([&] {
        return std::all_of(missing.begin(), missing.end(), [&](const std::string& code) {
            return grid->IndexOfName(code) < 0 || marked(code);
        });
    }));
    for (const std::string& table : c.tables) {
        ASSERT_GE(grid->IndexOfName(table), 0) << table;
        EXPECT_EQ(marked(table), c.columnMissing) << table;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, RankingColumnsTest, ::testing::ValuesIn(RankingCases()),
                         test::CaseName());

} // namespace
} // namespace korim
