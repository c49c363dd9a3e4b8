// Saved reports in the real window: a finished report saved as HTML and as an
// MHT archive and found in the history, two saved reports compared in the
// comparison window, and both spreadsheet exports read back; the comparison
// list of the main window with its tick limit; the save of a finished tab
// before it is reused, and the auto-save of fund and comprehensive reports.
#include "app/reports/ReportSaving.h"
#include "app/compare/CompareList.h"
#include "app/compare/ExcelExport.h"
#include "app/compare/ReportCompare.h"
#include "app/home/ReportHistory.h"
#include "app/reports/ReportAutoSave.h"
#include "app/reports/ReportInputPanel.h"
#include "app/reports/ReportLaunch.h"
#include "app/startup/Startup.h"
#include "app/widgets/CompletionBar.h"
#include "app/window/MainForm.h"
#include "client/ReportFigures.h"
#include "client/SavedReports.h"
#include "common/mainwindow/MainWindow.h"
#include "common/pages/MhtWriter.h"
#include "common/pages/MimeEncoding.h"
#include "common/settings/InputPrompts.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/XmlCheck.h"
#include "platform/gui/Browser.h"
#include "platform/gui/ClockTimer.h"
#include "platform/gui/DesktopOpen.h"
#include "platform/gui/QtPrompts.h"
#include "platform/gui/QtText.h"
#include "reportengine/run/ClassicBuilders.h"
#include "reportengine/run/CreatRpt.h"
#include "reportengine/run/HtmlReportBuilders.h"
#include "reportengine/run/ReportDispatch.h"
#include "reportmodel/ReportModelSetup.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/SectionDocuments.h"
#include "tests/app/AppFixture.h"
#include "tests/support/NamedCases.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/ReportFaults.h"
#include "tests/support/ScopedFileModesHold.h"
#include "tests/support/WorkbookReader.h"
#include "tests/support/gui/QtTestSupport.h"
#include "testservice/ClassicReplies.h"
#include "testservice/HostileAnswers.h"
#include "wordreports/WordReportBuilders.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <system_error>

namespace korim {
namespace {

using test::PrintTo;
using test::PumpQtUntil;

// A classic report page with the hidden totals and five-year blocks.
std::string ClassicReport(const std::string& kind, int base) {
    std::string totals = "<tr><td>统合统计</td>";
    for (int c = 0; c < 9; ++c)
        totals += "<td><a HREF=\"http://x/?q=" + std::to_string(c) + "\"  TARGET=_BLANK>" +
                  std::to_string(base + c) + "</a></td>";
    std::string years;
    for (int y = 0; y < 5; ++y) {
        years += "<tr><td class=\"time\">" + std::to_string(2015 + y) + "</td>";
        for (int c = 0; c < 9; ++c)
            years += "<td><a HREF=\"http://x/\"  TARGET=_BLANK>" + std::to_string(base + y) +
                     "</a></td>";
        years += "</tr>";
    }
    return "<html><head><meta charset=\"gb2312\"></head><body>报告<div name=\"RptAbstract\" "
           "style=\"display:none\" >" +
           kind +
           ";主题=x</div name=\"RptAbstract\"><div name=\"TableTotal\" "
           "style=\"display:none\" ><table><tr><th>库</th></tr><tr><th>-</th></tr>" +
           totals +
           "</tr></table></div name=\"TableTotal\"><div name=\"TableFiveYear\" "
           "style=\"display:block\" ><table><tr><th>a</th></tr><tr><th>b</th></tr>" +
           years + "</table></div name=\"TableFiveYear\"></body></html>";
}

// The two reports compared by the window's "比较", its page shown.
void CompareInWindow(TfrmCompareNew& window, const std::string& a, const std::string& b) {
    window.AddReportFile(a);
    window.AddReportFile(b);
    {
        test::ScopedClockScale fast(100);
        window.CompareBtn->click();
        ASSERT_TRUE(PumpQtUntil([&] { return !window.PagePending(); }));
    }
    ASSERT_TRUE(window.LastRun().ok) << window.LastRun().message;
}

class ReportSavingTest : public test::ReportWindowFixture {
protected:
    void SetUp() override {
        ReportWindowFixture::SetUp();
        StartOnReportsPage();
        ForceDirectories(out_.path());
    }

    void TearDown() override {
        ReportWindowFixture::TearDown();
        RegisterReportBuilder("TMyFunRptMain3Key", nullptr);
        RegisterReportBuilder("TMyFunRptMain3Org", nullptr);
    }

    // An HTML topic report made as a person would: the topic in its field,
    // then "分析报告".
    void MakeTopicReport(const std::string& topic = "储能") {
        ReportType = 0;
        ASSERT_NE(MadeReport(prompts, {.input = topic}, std::chrono::seconds(120)), nullptr);
        ASSERT_EQ(core->TabState(form->CurrentTabTag()), TabStateHtmlFinished);
    }

    // "分析报告" of the topic kind with the inputs as they stand.
    void StartTopicReport() { StartReport(prompts, {}); }

    // Saves the current tab under the name given, as a person would.
    void SaveTabAs(const std::string& file) {
        prompts.QueueFileName(file);
        ASSERT_TRUE(form->Saver->RW_SaveBtnClick());
        ASSERT_EQ(core->TabState(form->CurrentTabTag()), TabStateSaved);
    }

    QAction* TabMenuEntry(const char* name) const {
        return test::Control<QMenu>(*form, "TabPopupMenu")
            ->findChild<QAction*>(QLatin1String(name));
    }

    // Shows a file in the current report tab as a finished report.
    void ShowAsFinished(const std::string& file) {
        const std::string tag = form->CurrentTabTag();
        form->TabFileList.SetValue(tag, file);
        core->SetTabState(tag, TabStateHtmlFinished);
        form->WbMain()->Navigate(file);
        ASSERT_TRUE(PumpQtUntil([&] { return !form->WbMain()->Loading(); }));
    }

    // Whether the report browser comes to show the page of that name, loaded.
    bool BrowserShows(const std::string& name) const {
        return PumpQtUntil([&] {
            return !form->WbMain()->Loading() &&
                   form->WbMain()->LocationURL().find(name) != std::string::npos;
        });
    }

    // Counts the clicks of the kinds' hidden save buttons, by button name,
    // for as long as it lives.
    class SaveButtonClicks {
    public:
        explicit SaveButtonClicks(const TMainForm& form) {
            for (int kindTab = 0; kindTab < KindTabCount; ++kindTab) {
                const std::string name = std::string(KindTab(kindTab).prefix) + "_SaveBtn";
                QObject::connect(test::Control<QPushButton>(form, name.c_str()),
                                 &QPushButton::clicked, &context_,
                                 [this, name] { ++clicks_[name]; });
            }
        }
        // The clicks so far, as "JJ_SaveBtn=1 ..."; "" when none.
        std::string Text() const {
            std::string text;
            for (const auto& [name, count] : clicks_)
                text += (text.empty() ? "" : " ") + name + "=" + std::to_string(count);
            return text;
        }

    private:
        QObject context_;
        std::map<std::string, int> clicks_;
    };

    test::ScopedClockScale clock_{1000};
    PromptScript prompts;
    test::TempDir out_;
};

TEST_F(ReportSavingTest, FinishedReportSavedAsHtmlAndMhtIsInTheHistory) {
    QTabWidget* reportTabs = test::Control<QTabWidget>(*form, "PgCtrMain");
    MakeTopicReport();
    const std::string tag = form->CurrentTabTag();
    const std::string source = form->TabFileList.Values(tag);
    const std::string caption = FromQString(reportTabs->tabText(reportTabs->currentIndex()));
    const std::string html = out_.path() + "储能报告.htm";
    prompts.QueueFileName(html);
    ASSERT_TRUE(form->Saver->RW_SaveBtnClick());
    EXPECT_EQ(ReadFileBytes(html), ReadFileBytes(source));
    EXPECT_EQ(prompts.FileDialogs().back().FileName, caption); // the tab caption proposed
    EXPECT_EQ(prompts.Messages().back().Text, "报告已保存至" + html);
    EXPECT_EQ(core->TabState(tag), TabStateSaved);
    EXPECT_EQ(form->TabFileList.Values(tag), html);
    EXPECT_EQ(FromQString(reportTabs->tabText(reportTabs->currentIndex())), "储能报告.htm");
    EXPECT_NE(source, html);

    // The archive: the page the browser shows. The browser's save is timed on
    // the clock, which runs at its own pace here.
    test::ScopedClockScale realTime{1};
    ASSERT_TRUE(PumpQtUntil([&] {
        return !form->WbMain()->Loading() &&
               form->WbMain()->LocationURL().find(ExtractFileName(source)) != std::string::npos;
    }));
    const std::string mht = out_.path() + "储能报告.mht";
    prompts.QueueFileName(mht);
    ASSERT_TRUE(form->Saver->RW_SaveBtnClick());
    ASSERT_TRUE(PumpQtUntil([&] { return !form->Saver->Saving(); }, std::chrono::seconds(60)));
    EXPECT_EQ(prompts.Messages().back().Text, "报告已保存至" + mht);
    EXPECT_NE(ReadFileBytes(mht).value_or("").find("MIME-Version"), std::string::npos);

    // An archive cannot become an HTML copy.
    prompts.QueueFileName(out_.path() + "again.htm");
    EXPECT_FALSE(form->Saver->RW_SaveBtnClick());
    EXPECT_EQ(prompts.Messages().back().Text, "档案文件只能存为MHT格式!\r\n请检查!");

    std::vector<std::string> listed;
    for (const auto& entry : ReadReportHistory(AppPath.Get() + "system.ini", true))
        listed.push_back(entry.path);
    EXPECT_NE(std::find(listed.begin(), listed.end(), html), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), mht), listed.end());

    // The home page lists them; a double click opens the file with its program.
    test::Control<QToolButton>(*form, "HomeTBtn")->click();
    QTableWidget* grid = test::Control<ReportHistoryGrid>(*form, "Repor_list");
    int htmlRow = -1;
    for (int row = 0; row < grid->rowCount(); ++row)
        if (grid->item(row, 1) && FromQString(grid->item(row, 1)->text()) == html)
            htmlRow = row;
    ASSERT_GE(htmlRow, 0);
    EXPECT_EQ(grid->item(htmlRow, 2)->text().size(), 19);
    test::OpenRecorder opened;
    test::Control<ReportHistoryGrid>(*form, "Repor_list")->Repor_listDblClickCell(htmlRow, 1);
    ASSERT_EQ(opened.Requests().size(), 1u);
    EXPECT_EQ(FromSystemPath(opened.Requests()[0].target), html);
}

// A report page whose service fragments name local files, saved as an
// archive by the window: no local file goes in, and the user reads that the
// archive lacks what it could not take.
TEST_F(ReportSavingTest, AnArchiveOfAHostilePageHoldsNoLocalFileAndSaysWhatItLacks) {
    const std::string secret = "the user's private key material";
    const std::string privateFile = ToSystemPath(out_.path()) + "private.png";
    ASSERT_TRUE(WriteFileBytes(out_.path() + "private.png", "\x89PNG\r\n\x1A\n" + secret));
    const std::string page = form->TempPath + "TempRpt20240101_1_1.htm";
    ASSERT_TRUE(WriteFileBytes(page, "<html><head><meta charset=\"gb2312\"></head><body>"
                                     "<h2>代表性文献</h2><ul>" +
                                         standin::HostileHtmlItems({privateFile}) +
                                         "</ul></body></html>"));
    ShowAsFinished(page);
    test::ScopedClockScale realTime{1};
    ASSERT_TRUE(PumpQtUntil([&] {
        return !form->WbMain()->Loading() &&
               form->WbMain()->LocationURL().find("TempRpt20240101_1_1") != std::string::npos;
    }));
    const std::string mht = out_.path() + "hostile.mht";
    prompts.QueueFileName(mht);
    ASSERT_TRUE(form->Saver->RW_SaveBtnClick());
    ASSERT_TRUE(PumpQtUntil([&] { return !form->Saver->Saving(); }, std::chrono::seconds(60)));

    const std::string text = prompts.Messages().back().Text;
    EXPECT_EQ(text.rfind("报告已保存至" + mht + "\r\n有", 0), 0u) << text;
    EXPECT_NE(Pos("个图片或资源未能取得，未存入档案", text), 0u) << text;
    // The hint says it first, before the file's name that may be cut.
    const std::string hint =
        FromQString(test::Control<QLabel>(*test::Control<CompletionBar>(*form, "CompletionHint"),
                                          "CompletionHintText")
                        ->text());
    EXPECT_EQ(hint.rfind("有", 0), 0u) << hint;
    EXPECT_NE(Pos("个图片或资源", hint), 0u) << hint;
    const std::string archive = ReadFileBytes(mht).value_or("");
    ASSERT_NE(archive.find("MIME-Version"), std::string::npos);
    EXPECT_EQ(archive.find(ToSystemPath(dir.path())), std::string::npos);
    for (const std::string& leak :
         {secret, std::string("root:x:0:"), std::string("PRETTY_NAME"), std::string("maxErrCount")})
        EXPECT_EQ(archive.find(Base64Encode(leak).substr(0, 8)) == std::string::npos &&
                      archive.find(leak) == std::string::npos,
                  true)
            << leak;
}

TEST_F(ReportSavingTest, SaveRefusesARunningTabAndReportsAFailedCopy) {
    const std::string tag = form->CurrentTabTag();
    for (const char* state : {TabStateGenerating, TabStateOfflineGenerating}) {
        core->SetTabState(tag, state);
        EXPECT_FALSE(form->Saver->RW_SaveBtnClick());
        EXPECT_NE(prompts.Messages().back().Text.find("您还无法进行保存！"), std::string::npos);
    }
    EXPECT_TRUE(prompts.FileDialogs().empty());

    // The tab's file went away: the save says so and never claims success.
    ShowAsFinished(out_.path() + "gone.htm");
    prompts.QueueFileName(out_.path() + "copy.htm");
    EXPECT_FALSE(form->Saver->RW_SaveBtnClick());
    EXPECT_EQ(prompts.Messages().back().Title, "保存失败");
    for (const auto& message : prompts.Messages())
        EXPECT_EQ(message.Text.find("报告已保存至"), std::string::npos);
    EXPECT_NE(core->TabState(tag), TabStateSaved);
}

TEST_F(ReportSavingTest, TwoSavedReportsComparedAndExported) {
    const std::string a = out_.path() + "甲报告.htm";
    const std::string b = out_.path() + "乙报告.htm";
    ASSERT_TRUE(WriteFileBytes(a, ClassicReport("3", 100)));
    ASSERT_TRUE(WriteFileBytes(b, ClassicReport("3", 7)));

    TfrmCompareNew window(form->ExePath, out_.path() + "xlsx/", form);
    test::OpenRecorder opened;
    window.N23Click();
    EXPECT_EQ(prompts.Messages().back().Text, "请先生成比较数据！");
    window.AddReportFile(a);
    window.AddReportFile(b);
    window.AddReportFile(a); // listed once
    ASSERT_EQ(window.CompareChkLst->count(), 2);
    {
        // The page comes up after its pause.
        test::ScopedClockScale fast(100);
        window.CompareBtn->click();
        ASSERT_TRUE(PumpQtUntil([&] { return !window.PagePending(); }));
    }
    ASSERT_TRUE(window.LastRun().ok);
    const std::string page = ReadFileBytes(window.ComparePageFile()).value_or("");
    EXPECT_NE(page.find("<td  class=\"time\">甲报告</td><td><a HREF=\"http://x/?q=0\"  "
                        "TARGET=_BLANK>100</a></td>"),
              std::string::npos);
    EXPECT_NE(page.find("TARGET=_BLANK>15</a></td></tr>"), std::string::npos); // 乙's last cell
    EXPECT_NE(page.find("表1.1 主题科研产出综合对比表"), std::string::npos);
    EXPECT_NE(page.find("<td rowspan=\"2\" class=\"time\">"), std::string::npos);
    EXPECT_EQ(FromQString(window.RzStatusPane->text()), "比较报告结束！");

    window.resize(900, 560);
    window.show();
    ASSERT_TRUE(PumpQtUntil([&] {
        return !window.WbMain->Loading() &&
               window.WbMain->LocationURL().find("TempCompareRpt.htm") != std::string::npos;
    }));
    PumpQtUntil([] { return false; }, std::chrono::milliseconds(800));
    const QPixmap shot = window.grab();
    EXPECT_TRUE(
        shot.save(QString::fromStdString(test::ArtefactFolder() + "korim-report-compare.png")));

    // The page saved under the user's name.
    prompts.QueueFileName(out_.path() + "cmp.htm");
    window.N12Click();
    EXPECT_EQ(prompts.Messages().back().Text, "报告已保存至" + out_.path() + "cmp.htm");
    EXPECT_EQ(ReadFileBytes(out_.path() + "cmp.htm").value_or(""), page);

    // Exports: a workbook handed to the desktop.
    window.ExportBtn->click();
    ASSERT_EQ(opened.Requests().size(), 1u);
    const std::string compared = FromSystemPath(opened.Requests()[0].target);
    EXPECT_EQ(ExtractFileExt(compared), ".xlsx");
    EXPECT_TRUE(FileExists(compared));

    const std::string tag = form->CurrentTabTag();
    ShowAsFinished(a);
    form->MenuItem("Excel1")->trigger();
    EXPECT_EQ(prompts.Messages().back().Text, "报告尚未保存，请先进行保存！");
    core->SetTabState(tag, TabStateSaved);
    form->MenuItem("Excel1")->trigger();
    ASSERT_EQ(opened.Requests().size(), 2u);
    EXPECT_TRUE(FileExists(FromSystemPath(opened.Requests()[1].target)));
}

TEST_F(ReportSavingTest, ComparisonWindowMenusReachTheirActions) {
    const std::string a = out_.path() + "a.htm";
    const std::string b = out_.path() + "b.htm";
    ASSERT_TRUE(WriteFileBytes(a, ClassicReport("2", 5)));
    ASSERT_TRUE(WriteFileBytes(b, ClassicReport("2", 9)));
    TfrmCompareNew window(form->ExePath, out_.path() + "xlsx/", form);
    window.show();
    window.AddReportFile(a);
    window.AddReportFile(b);
    const auto ticks = [&] {
        std::string marks;
        for (int row = 0; row < window.CompareChkLst->count(); ++row)
            marks += window.CompareChkLst->item(row)->checkState() == Qt::Checked ? "x" : "-";
        return marks;
    };
    const auto popup = [&](const char* name) {
        return window.ListPopupMenu()->findChild<QAction*>(QLatin1String(name));
    };
    popup("popupN8")->trigger();
    EXPECT_EQ(ticks(), "--");
    window.CompareChkLst->item(0)->setCheckState(Qt::Checked);
    popup("popupN9")->trigger();
    EXPECT_EQ(ticks(), "-x");
    popup("popupN11")->trigger();
    EXPECT_EQ(prompts.Messages().back().Text, "请至少勾选两个报告文件！");
    window.MenuItem("N7")->trigger();
    EXPECT_EQ(ticks(), "xx");
    window.MenuItem("N11")->trigger();
    ASSERT_TRUE(window.LastRun().ok);
    EXPECT_EQ(window.LastRun().data.names, (std::vector<std::string>{"a", "b"}));

    test::OpenRecorder opened;
    window.MenuItem("N23")->trigger();
    window.MenuItem("N13")->trigger();
    ASSERT_EQ(opened.Requests().size(), 2u);
    EXPECT_EQ(ExtractFileExt(FromSystemPath(opened.Requests()[0].target)), ".xlsx");
    EXPECT_NE(opened.Requests()[1].target.find("/bbs/showtopic-29.aspx"), std::string::npos);
    EXPECT_EQ(window.MenuItem("N12")->shortcut(), QKeySequence(QKeySequence::Save));

    window.CompareChkLst->item(0)->setSelected(true);
    popup("popupN5")->trigger();
    EXPECT_EQ(window.ReportFiles(), (std::vector<std::string>{b}));
    window.MenuItem("X1")->trigger();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ReportSavingTest, ExcelMessagesTellWhatFailed) {
    const std::string a = out_.path() + "a.htm";
    ASSERT_TRUE(WriteFileBytes(a, ClassicReport("1", 1)));
    const OpenHook previous = SetOpenHook([](const OpenRequest&) { return false; });
    CompareRun run = ReadComparison({a, a});
    ASSERT_TRUE(run.ok);
    EXPECT_FALSE(ExportComparisonToExcel(run, out_.path()));
    EXPECT_TRUE(StartsText("系统没有安装Excel程序，请手动选择打开.\r\n文档已保存至",
                           prompts.Messages().back().Text))
        << prompts.Messages().back().Text;
    // A workbook that could not be written is the export's failure: under
    // its text a line names the file and the system's reason, here a folder
    // that cannot be made below a file.
    const auto toldUnwritten = [&](const std::string& text, const std::string& folder,
                                   const char* stem, int error) {
        const std::string told = prompts.Messages().back().Text;
        EXPECT_TRUE(StartsText(text + "\r\n无法写入文件：" + folder + stem, told)) << told;
        EXPECT_TRUE(EndsText(".xlsx（" + std::generic_category().message(error) + "）", told))
            << told;
    };
    EXPECT_FALSE(ExportComparisonToExcel(run, out_.path() + "a.htm/"));
    toldUnwritten("可能数据比较文件有问题，数据导出失败！", out_.path() + "a.htm/", "Compare",
                  ENOTDIR);
    SetOpenHook(previous);

    const std::string analysis = out_.path() + "b.htm";
    ASSERT_TRUE(WriteFileBytes(analysis, "<div name=\"TableTotal\"></div name=\"TableTotal\">"));
    EXPECT_FALSE(ExportReportToExcel(analysis, out_.path()));
    const auto messages = prompts.Messages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[messages.size() - 2].Text, "“b”文件，没有找到可比较数据。");
    EXPECT_EQ(messages.back().Text, "数据导出异常，请正确操作!");

    // A folder that refuses the write, for the saved report's export.
    const std::string locked = out_.path() + "locked/";
    ASSERT_TRUE(ForceDirectories(locked));
    ASSERT_EQ(::chmod(ToSystemPath(locked).c_str(), 0500), 0);
    const test::ScopedFileModesHold modesHold;
    if (WriteFileBytes(locked + "probe", ""))
        GTEST_SKIP() << "this thread writes into a folder of mode 0500 and cannot be kept from it";
    EXPECT_FALSE(ExportReportToExcel(a, locked));
    EXPECT_EQ(prompts.Messages().back().Title, "数据导出有错");
    toldUnwritten("数据导出有错，\r\n可能是因为文件正在被使用引起，\r\n请检查！", locked, "Report",
                  EACCES);
}

// A classic report saved as an archive (by the save's own writer) joins the
// comparison list beside a page of its kind, and compares and exports as the
// page it holds; an archive cut short holds no figures, and the comparison
// run that ends on it says in its status line that it made no page.
TEST_F(ReportSavingTest, AnArchivedReportComparesAndExportsAsItsPage) {
    const std::string page = out_.path() + "甲报告.htm";
    ASSERT_TRUE(WriteFileBytes(page, ClassicReport("3", 100)));
    const std::string archive = out_.path() + "甲报告.mht";
    ASSERT_TRUE(SaveBrowserAsMht(page, archive).saved);
    ASSERT_EQ(ReadFileBytes(archive).value_or("").find("name=\"TableTotal\""), std::string::npos);
    const std::string other = out_.path() + "乙报告.htm";
    ASSERT_TRUE(WriteFileBytes(other, ClassicReport("3", 7)));

    CompareListPanel* list = test::Control<CompareListPanel>(*form, "CompareRzPanel");
    for (const std::string& file : {other, archive}) {
        form->ANewtabExecute();
        form->TabFileList.SetValue(form->CurrentTabTag(), file);
        core->SetTabState(form->CurrentTabTag(), TabStateSaved);
        TabMenuEntry("N10")->trigger();
    }
    EXPECT_EQ(list->CompareFileList(), (std::vector<std::string>{other, archive}));

    test::OpenRecorder opened;
    TfrmCompareNew window(form->ExePath, out_.path() + "xlsx/", form);
    ASSERT_NO_FATAL_FAILURE(CompareInWindow(window, archive, other));
    const std::string compared = ReadFileBytes(window.ComparePageFile()).value_or("");
    EXPECT_NE(compared.find("<td  class=\"time\">甲报告</td><td><a HREF=\"http://x/?q=0\"  "
                            "TARGET=_BLANK>100</a></td>"),
              std::string::npos);
    EXPECT_NE(compared.find("<h3>2. 近5年科研产出对比</h3>"), std::string::npos);
    window.ExportBtn->click();
    // The archived tab's own export.
    form->MenuItem("Excel1")->trigger();
    ASSERT_EQ(opened.Requests().size(), 2u);
    const std::string book = FromSystemPath(opened.Requests()[1].target);
    EXPECT_TRUE(FileExists(book));
    if (test::WorkbookReaderAvailable()) {
        const std::string sheets = test::ReadWorkbook(book, out_.path() + "read");
        EXPECT_NE(sheets.find("A2=甲报告;B2=100;"), std::string::npos) << sheets;
    }

    const std::string bytes = ReadFileBytes(archive).value_or("");
    const std::string cut = out_.path() + "丙报告.mht";
    ASSERT_TRUE(WriteFileBytes(cut, bytes.substr(0, bytes.rfind("--"))));
    TfrmCompareNew broken(form->ExePath, out_.path() + "xlsx/", form);
    broken.AddReportFile(other);
    broken.AddReportFile(cut);
    broken.CompareBtn->click();
    EXPECT_FALSE(broken.PagePending());
    EXPECT_EQ(prompts.Messages().back().Text, "“丙报告”文件，没有找到可比较数据。");
    EXPECT_EQ(FromQString(broken.RzStatusPane->text()), "比较报告未完成，没有生成比较结果！");
    EXPECT_FALSE(ExportReportToExcel(cut, out_.path() + "xlsx/"));
    const auto messages = prompts.Messages();
    EXPECT_EQ(messages[messages.size() - 2].Text, "“丙报告”文件，没有找到可比较数据。");
}

// A saved report the program may not read is told as unreadable, not as a
// report without figures.
TEST_F(ReportSavingTest, AnUnreadableSavedReportIsToldAsUnreadable) {
    const std::string locked = out_.path() + "c.htm";
    ASSERT_TRUE(WriteFileBytes(locked, ClassicReport("1", 1)));
    ASSERT_EQ(::chmod(ToSystemPath(locked).c_str(), 0), 0);
    {
        const test::ScopedFileModesHold modesHold;
        if (ReadFileBytes(locked))
            GTEST_SKIP() << "this thread reads a file of mode 000 and cannot be kept from it";
        EXPECT_FALSE(ExportReportToExcel(locked, out_.path()));
    }
    const auto messages = prompts.Messages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[messages.size() - 2].Text, "“c”文件无法读取。");
    EXPECT_EQ(messages.back().Text, "数据导出异常，请正确操作!");
}

// Both exports where no program opens the written workbook, at once (the
// desktop takes nothing) or when the desktop's opener finds no program for it
// (exit 3, no program for .xlsx files): the export worked, so no error box;
// the box says that no program opened the workbook and where it lies, so the
// figures are not lost in the cache folder. A program the opener started and
// that later ended with a failure (exit 4) had the workbook: nothing is told.
TEST_F(ReportSavingTest, AnExportNothingOpensSaysWhereTheWorkbookIs) {
    const std::string a = out_.path() + "a.htm";
    const std::string b = out_.path() + "b.htm";
    ASSERT_TRUE(WriteFileBytes(a, ClassicReport("3", 5)));
    ASSERT_TRUE(WriteFileBytes(b, ClassicReport("3", 9)));
    TfrmCompareNew window(form->ExePath, out_.path() + "xlsx/", form);
    ASSERT_NO_FATAL_FAILURE(CompareInWindow(window, a, b));
    form->ANewtabExecute();
    form->TabFileList.SetValue(form->CurrentTabTag(), a);
    core->SetTabState(form->CurrentTabTag(), TabStateSaved);

    struct Export {
        const char* name;
        std::function<void()> run;
    };
    const Export exports[] = {
        {"comparison", [&] { window.ExportBtn->click(); }},
        {"saved report", [&] { form->MenuItem("Excel1")->trigger(); }},
    };
    for (const Export& e : exports) {
        {
            SCOPED_TRACE(std::string(e.name) + ", the started program exits 4");
            const size_t shown = prompts.Messages().size();
            const test::StandInOpener opener(4);
            e.run();
            ASSERT_TRUE(PumpQtUntil([&] {
                return opener.Ran() &&
                       QCoreApplication::instance()->findChildren<QProcess*>().isEmpty();
            }));
            EXPECT_TRUE(FileExists(FromSystemPath(opener.Target())));
            EXPECT_EQ(prompts.Messages().size(), shown);
        }
        for (const bool openerGivesUp : {true, false}) {
            SCOPED_TRACE(std::string(e.name) + (openerGivesUp ? ", opener exits 3" : ", at once"));
            const size_t shown = prompts.Messages().size();
            std::string workbook;
            if (openerGivesUp) {
                const test::StandInOpener opener(3);
                e.run();
                ASSERT_TRUE(PumpQtUntil([&] { return prompts.Messages().size() > shown; }))
                    << "nothing was said";
                workbook = FromSystemPath(opener.Target());
            } else {
                const test::OpenRecorder opened(false);
                e.run();
                ASSERT_EQ(opened.Requests().size(), 1u);
                workbook = FromSystemPath(opened.Requests()[0].target);
            }
            EXPECT_EQ(ExtractFileExt(workbook), ".xlsx");
            EXPECT_TRUE(FileExists(workbook)) << workbook;
            const auto messages = prompts.Messages();
            ASSERT_EQ(messages.size(), shown + 1);
            EXPECT_NE(messages.back().Icon, PromptIcon::Error);
            EXPECT_EQ(messages.back().Title, "");
            EXPECT_EQ(messages.back().Text,
                      "系统没有安装Excel程序，请手动选择打开.\r\n文档已保存至" + workbook);
        }
    }
}

// The nine cells of the totals row of a report's first hidden totals block
// (an analysis report's or a classic one's).
std::vector<std::string> TotalsCellsInFile(const std::string& file) {
    const std::string page = ReadFileBytes(file).value_or("");
    const size_t block = page.find("<div name=\"TableTotal\"");
    std::vector<std::string> cells;
    if (block == std::string::npos)
        return cells;
    size_t at = block;
    for (int row = 0; row < 3 && at != std::string::npos; ++row)
        at = page.find("<tr>", at + 1);
    const size_t end = page.find("</tr>", at);
    const std::string totals = page.substr(at, end - at);
    for (size_t cell = totals.find("<td>"); cell != std::string::npos;
         cell = totals.find("<td>", cell + 1))
        cells.push_back(totals.substr(cell + 4, totals.find("</td>", cell) - cell - 4));
    if (!cells.empty())
        cells.erase(cells.begin()); // the row's label
    return cells;
}

TEST_F(ReportSavingTest, TwoMadeReportsListedForComparisonShowTheirFigures) {
    MakeTopicReport("储能");
    const std::string first = out_.path() + "储能.htm";
    SaveTabAs(first);
    form->ANewtabExecute();
    MakeTopicReport("氢能");
    const std::string second = out_.path() + "氢能.htm";
    SaveTabAs(second);

    CompareListPanel* list = test::Control<CompareListPanel>(*form, "CompareRzPanel");
    EXPECT_TRUE(list->isHidden());
    test::Control<QTabWidget>(*form, "PgCtrMain")->setCurrentIndex(1);
    TabMenuEntry("N10")->trigger();
    TabMenuEntry("N10")->trigger();
    EXPECT_EQ(prompts.Messages().back().Text, "当前报告已加入对比列表！");
    test::Control<QTabWidget>(*form, "PgCtrMain")->setCurrentIndex(2);
    TabMenuEntry("N10")->trigger();
    ASSERT_EQ(list->CompareFileList(), (std::vector<std::string>{first, second}));
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->height(), 23 * 2 + 60);
    EXPECT_EQ(FromQString(list->CompareChkLst->item(1)->text()), "氢能.htm");
    EXPECT_EQ(list->TickedCount(), 2);

    // Each report's totals stand in the comparison table as in its file.
    std::vector<std::string> names;
    std::string page;
    CompareRun run;
    QTimer::singleShot(0, form, [&] {
        TfrmCompareNew* window = nullptr;
        for (QWidget* shown : QApplication::topLevelWidgets())
            if (auto* w = dynamic_cast<TfrmCompareNew*>(shown); w && w->isVisible())
                window = w;
        if (!window) {
            ADD_FAILURE() << "no comparison window";
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        run = window->LastRun();
        page = ReadFileBytes(window->ComparePageFile()).value_or("");
        for (int row = 0; row < window->CompareChkLst->count(); ++row)
            names.push_back(FromQString(window->CompareChkLst->item(row)->text()));
        window->MenuItem("X1")->trigger();
    });
    list->DoCompareBtn->click();
    EXPECT_EQ(names, (std::vector<std::string>{"储能.htm", "氢能.htm"}));
    ASSERT_TRUE(run.ok) << run.message;
    EXPECT_EQ(run.data.names, (std::vector<std::string>{"储能", "氢能"}));
    ASSERT_EQ(run.data.rows.size(), 2u);
    const std::string files[] = {first, second};
    for (size_t r = 0; r < 2; ++r) {
        const std::vector<std::string> cells = TotalsCellsInFile(files[r]);
        ASSERT_EQ(cells.size(), 9u) << files[r];
        std::string row = "<td  class=\"time\">" + run.data.names[r] + "</td>";
        for (size_t c = 0; c < 9; ++c) {
            EXPECT_EQ(run.data.rows[r][c], cells[c]) << r << " " << c;
            row += "<td>" + (cells[c].empty() ? std::string("0") : cells[c]) + "</td>";
        }
        EXPECT_NE(page.find(row), std::string::npos) << row;
    }
    EXPECT_NE(run.data.rows[0], run.data.rows[1]);

    // "清除" empties the list; "对比" then has nothing to compare.
    list->clearCompareLstBtn->click();
    EXPECT_TRUE(list->CompareFileList().empty());
    EXPECT_EQ(list->CompareChkLst->count(), 0);
    list->DoCompareBtn->click();
    EXPECT_EQ(prompts.Messages().back().Text, "请选择两个或两个以上的报告进行对比!");
    list->closeCompareBtn->click();
    EXPECT_TRUE(list->isHidden());
}

// A report on a topic made in the window while the service fails every
// search of the conference papers, the third of the nine databases: a
// classic one (of the comprehensive kind, saved by its auto-save, and that
// one saved again by the user as an archive) and a topic analysis report as
// HTML (saved by the user) and as Word.
struct UnfetchedCase {
    const char* name;
    int kindTab;
    const char* entry; // of the make button's menu
    int reportType;    // the analysis report's format: 0 HTML, 2 Word
    bool archive = false;
};

const UnfetchedCase UnfetchedCases[] = {
    {"classic", KindTabCombined, "NbtnSimple", 0},
    {"classic_archive", KindTabCombined, "NbtnSimple", 0, true},
    {"analysis_html", KindTabTopic, "NbtnAnalyse", 0},
    {"analysis_word", KindTabTopic, "NbtnAnalyse", 2},
};

class UnfetchedCountTest : public ReportSavingTest,
                           public ::testing::WithParamInterface<UnfetchedCase> {};

// `count` cells after the marker: the texts between "<td>" and "</td>".
std::vector<std::string> CellsAfter(const std::string& page, const std::string& marker,
                                    size_t count) {
    std::vector<std::string> cells;
    size_t at = page.find(marker);
    if (at == std::string::npos)
        return cells;
    at += marker.size();
    while (cells.size() < count && (at = page.find("<td>", at)) != std::string::npos) {
        const size_t end = page.find("</td>", at);
        cells.push_back(page.substr(at + 4, end - at - 4));
        at = end;
    }
    return cells;
}

// The sheet's line of a workbook read back, each cell ended by ";" ("" when
// it has none).
std::string SheetLine(const std::string& book, const std::string& sheet) {
    const size_t at = book.find(sheet + "|");
    return at == std::string::npos ? std::string()
                                   : book.substr(at, book.find('\n', at) - at) + ";";
}

// The report's comparison beside another, the comparison's workbook and the
// report's own workbook read that count as "未取得数据", never as 0: a text
// cell in the workbooks and no bar in the chart. Every other column holds its
// own database's count, a Word report's as much as an HTML one's.
TEST_P(UnfetchedCountTest, ReadsUnfetchedInTheComparisonAndBothWorkbooks) {
    const UnfetchedCase& c = GetParam();
    const bool word = c.reportType == 2;
    const bool classic = c.kindTab == KindTabCombined;
    constexpr size_t failed = 2; // 会议
    const test::ScopedPartsFault refused(service, test::PartsFault::CountFails);
    if (word)
        RegisterWordReportBuilders();
    AddWatchAfterReport = false;
    ReportType = c.reportType;
    std::string made = out_.path() + "储能" + c.name + (word ? ".doc" : ".htm");
    const auto thread = MadeReport(prompts,
                                   {.tab = c.kindTab,
                                    .element = ReportElement::Topic,
                                    .input = "储能",
                                    .entry = c.entry,
                                    .file = made},
                                   std::chrono::minutes(3));
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
    // The counts as the report itself shows them.
    std::vector<std::string> counts;
    if (word) {
        ASSERT_EQ(thread->Run()->Request.WordFile, made);
        const std::string bytes = ReadFileBytes(made).value_or("");
        EXPECT_EQ(XmlWellFormedError(bytes), "");
        const std::string totals =
            TextBetween("<!--TableTotal-->", "<!--EndTableTotal-->", Utf8Decode(bytes));
        EXPECT_EQ(CountSubstr(totals, "<![CDATA["), 9) << totals;
        for (int n = 1; n <= 9; ++n) {
            const std::string count = thread->Run()->State().Content("k2.1." + IntToStr(n));
            counts.push_back(Trim(count).empty() ? "0" : count);
        }
        counts[failed] = NoDataText;
    } else {
        if (!classic)
            SaveTabAs(made);
        for (const std::string& cell : TotalsCellsInFile(made))
            counts.push_back(CellCountText(cell));
        ASSERT_EQ(counts.size(), 9u);
        EXPECT_EQ(counts[failed], NoDataText);
    }
    if (c.archive) {
        // The comparison and both exports below then read the archive.
        const std::string archive = ChangeFileExt(made, ".mht");
        prompts.QueueFileName(archive, "档案文件 (*.mht)");
        ASSERT_TRUE(form->Saver->RW_SaveBtnClick());
        ASSERT_TRUE(PumpQtUntil([&] { return !form->Saver->Saving(); }, std::chrono::seconds(60)));
        ASSERT_EQ(prompts.Messages().back().Text, "报告已保存至" + archive);
        ASSERT_EQ(form->TabFileList.Values(form->CurrentTabTag()), archive);
        made = archive;
    }
    const std::string name = ReportDisplayName(made);

    // The comparison beside a classic report of the same kind.
    const std::string other = out_.path() + "乙报告.htm";
    ASSERT_TRUE(WriteFileBytes(other, ClassicReport("3", 7)));
    TfrmCompareNew window(form->ExePath, out_.path() + "xlsx/", form);
    ASSERT_NO_FATAL_FAILURE(CompareInWindow(window, made, other));
    const std::string page = ReadFileBytes(window.ComparePageFile()).value_or("");
    const std::vector<std::string> cells =
        CellsAfter(page, "<td  class=\"time\">" + name + "</td>", 9);
    ASSERT_EQ(cells.size(), 9u) << page;
    for (size_t db = 0; db < 9; ++db) {
        if (db == failed)
            EXPECT_EQ(cells[db], NoDataText);
        else
            EXPECT_EQ(CellCountText(cells[db]), counts[db]) << db;
    }
    // No bar in the totals chart, nor in the five years' (classic reports).
    EXPECT_EQ(CountSubstr(page, "title=\"未取得数据\"></td>"), classic ? 1 + 5 : 1);
    EXPECT_EQ(CountSubstr(page, "title=\"未取得数据\"><div"), 0);

    if (!test::WorkbookReaderAvailable())
        GTEST_SKIP() << "python3-openpyxl is not installed: the workbooks are not read back";
    // The report's row of a totals sheet: its name, then the nine counts.
    std::string totalsRow = "A2=" + name + ";";
    for (size_t db = 0; db < 9; ++db)
        totalsRow += std::string(1, static_cast<char>('B' + db)) + "2=" + counts[db] + ";";
    // Exports by the control given and reads the workbook handed to the
    // desktop: the report's totals in the second row of the totals sheet and,
    // for a classic report, 会议 unfetched in each year of the five-year sheet
    // (column and rows by the sheet's layout).
    test::OpenRecorder opened;
    const auto exported = [&](const std::function<void()>& exportBy, const std::string& totals,
                              const std::string& fiveYears, char column, int rowStep) {
        const size_t before = opened.Requests().size();
        exportBy();
        ASSERT_EQ(opened.Requests().size(), before + 1);
        const std::string book =
            test::ReadWorkbook(FromSystemPath(opened.Requests().back().target),
                               out_.path() + "book" + IntToStr(static_cast<long long>(before)));
        EXPECT_NE(SheetLine(book, totals).find(totalsRow), std::string::npos) << book;
        if (!classic)
            return;
        const std::string years = SheetLine(book, fiveYears);
        for (int year = 0; year < 5; ++year)
            EXPECT_NE(years.find(column + IntToStr(2 + year * rowStep) + "=未取得数据;"),
                      std::string::npos)
                << years;
    };
    exported([&] { window.ExportBtn->click(); }, "科研产出综合对比", "近5年科研产出对比", 'E', 2);

    // The report's own export reads only a classic report's tables.
    if (!classic) {
        EXPECT_FALSE(ExportReportToExcel(made, out_.path() + "xlsx/"));
        EXPECT_EQ(prompts.Messages().back().Text, "数据导出异常，请正确操作!");
        return;
    }
    exported([&] { form->MenuItem("Excel1")->trigger(); }, "综合科研产出1", "近5年科研产出1", 'D',
             1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnfetchedCountTest, ::testing::ValuesIn(UnfetchedCases),
                         test::CaseName());

TEST(CompareTickLimit, OnlyTickingPastNineIsRefused) {
    struct Case {
        int ticked;
        bool tickOn;
        bool allowed;
    };
    for (const Case& c :
         {Case{0, true, true}, Case{8, true, true}, Case{9, true, false}, Case{10, true, false},
          Case{9, false, true}, Case{10, false, true}, Case{1, false, true}})
        EXPECT_EQ(MayChangeCompareTick(c.ticked, c.tickOn), c.allowed)
            << c.ticked << (c.tickOn ? " on" : " off");
}

TEST_F(ReportSavingTest, ComparisonListTakesSavedReportsOfOneKindAndTicksAtMostNine) {
    CompareListPanel* list = test::Control<CompareListPanel>(*form, "CompareRzPanel");
    // The current tab as a report of the kind given, in the state given.
    int made = 0;
    const auto tabWith = [&](const char* state, const std::string& kind) {
        form->ANewtabExecute();
        const std::string file = out_.path() + "r" + std::to_string(++made) + ".htm";
        ASSERT_TRUE(WriteFileBytes(file, ClassicReport(kind, made)));
        form->TabFileList.SetValue(form->CurrentTabTag(), file);
        core->SetTabState(form->CurrentTabTag(), state);
    };
    struct Refusal {
        const char* state;
        const char* kind;
        const char* message;
    };
    tabWith(TabStateSaved, "3");
    TabMenuEntry("N10")->trigger();
    for (const Refusal& r : {
             Refusal{TabStateGenerating, "3", "报告正在生成，无法加入对比！"},
             Refusal{TabStateOfflineGenerating, "3", "报告正在生成，无法加入对比！"},
             Refusal{TabStateHtmlFinished, "3", "报告尚未保存，请先进行保存！"},
             Refusal{TabStateWordFinished, "3", "报告尚未保存，请先进行保存！"},
             Refusal{TabStateSaved, "1", "请选择相同类型的报告进行比较!"},
         }) {
        tabWith(r.state, r.kind);
        TabMenuEntry("N10")->trigger();
        EXPECT_EQ(prompts.Messages().back().Text, r.message) << r.state << " " << r.kind;
    }
    ASSERT_EQ(list->CompareChkLst->count(), 1);

    // Nine arrive ticked; the tenth comes unticked, with the limit said.
    for (int entry = 1; entry < 10; ++entry) {
        tabWith(TabStateSaved, "3");
        TabMenuEntry("N10")->trigger();
    }
    ASSERT_EQ(list->CompareChkLst->count(), 10);
    EXPECT_EQ(list->TickedCount(), 9);
    const std::string limit = "最多可选择对比项已到达上限：9";
    EXPECT_EQ(prompts.Messages().back().Text, limit);
    QListWidgetItem* tenth = list->CompareChkLst->item(9);
    EXPECT_EQ(tenth->checkState(), Qt::Unchecked);

    // At the limit ticking is refused, unticking is not.
    const size_t shown = prompts.Messages().size();
    tenth->setCheckState(Qt::Checked);
    EXPECT_EQ(tenth->checkState(), Qt::Unchecked);
    EXPECT_EQ(prompts.Messages().size(), shown + 1);
    list->CompareChkLst->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(list->TickedCount(), 8);
    tenth->setCheckState(Qt::Checked);
    EXPECT_EQ(tenth->checkState(), Qt::Checked);
    list->CompareChkLst->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(list->CompareChkLst->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list->TickedCount(), 9);
    EXPECT_EQ(prompts.Messages().size(), shown + 2);

    // The first entry's file gone: nothing more is added.
    ASSERT_TRUE(DeleteFile(list->CompareFileList().front()));
    tabWith(TabStateSaved, "3");
    TabMenuEntry("N10")->trigger();
    EXPECT_EQ(prompts.Messages().back().Text, "没找到已选择对比报告的文件，请重新选择！");
    EXPECT_EQ(list->CompareChkLst->count(), 10);
}

// Each kind's panel holds a hidden "保存报告" button that saves the tab shown.
TEST_F(ReportSavingTest, EachKindsHiddenSaveButtonSavesTheTabShown) {
    const std::string finished = out_.path() + "finished.htm";
    ASSERT_TRUE(WriteFileBytes(finished, ClassicReport("3", 40)));
    const std::string tag = form->CurrentTabTag();
    for (int kindTab = 0; kindTab < KindTabCount; ++kindTab) {
        const std::string prefix = KindTab(kindTab).prefix;
        SCOPED_TRACE(prefix);
        auto* button = test::Control<QPushButton>(*form, (prefix + "_SaveBtn").c_str());
        EXPECT_EQ(FromQString(button->text()), "保存报告");
        EXPECT_TRUE(button->isHidden());
        EXPECT_EQ(FromQString(button->parentWidget()->objectName()), "CX_" + prefix + "_Panel");
        ShowAsFinished(finished);
        const std::string saved = out_.path() + prefix + ".htm";
        prompts.QueueFileName(saved);
        button->click();
        EXPECT_EQ(ReadFileBytes(saved), ReadFileBytes(finished));
        EXPECT_EQ(core->TabState(tag), TabStateSaved);
        EXPECT_EQ(prompts.Messages().back().Text, "报告已保存至" + saved);
    }
}

// The reuse of a finished tab and its close save it by a click of the save
// button of the kind shown; a declined save still keeps the launch from
// taking the tab.
TEST_F(ReportSavingTest, ReuseAndCloseOfAFinishedTabClickTheShownKindsSaveButton) {
    const SaveButtonClicks clicks(*form);
    const std::string finished = out_.path() + "finished.htm";
    ASSERT_TRUE(WriteFileBytes(finished, ClassicReport("3", 40)));
    const std::string tag = form->CurrentTabTag();
    ShowAsFinished(finished);
    test::Control<QTabBar>(*form, "CXClassTab")->setCurrentIndex(KindTabTopic);
    panel->SetFieldText(panel->Field(KindTabTopic, ReportElement::Topic), "储能");
    ReportType = 0;
    StartTopicReport(); // the dialog cancelled
    EXPECT_EQ(clicks.Text(), "ZT_SaveBtn=1");
    EXPECT_EQ(form->Tabs->TabRun(tag), nullptr);
    EXPECT_EQ(core->TabState(tag), TabStateHtmlFinished);

    // Closed on the organisation kind: its button saves the report first.
    form->ANewtabExecute();
    ShowAsFinished(finished);
    test::Control<QTabBar>(*form, "CXClassTab")->setCurrentIndex(KindTabOrganisation);
    QTabWidget* reportTabs = test::Control<QTabWidget>(*form, "PgCtrMain");
    const int tabs = reportTabs->count();
    const std::string kept = out_.path() + "closed.htm";
    prompts.QueueFileName(kept);
    form->Tabs->ACloseTabExecute();
    EXPECT_EQ(clicks.Text(), "JG_SaveBtn=1 ZT_SaveBtn=1");
    EXPECT_EQ(ReadFileBytes(kept), ReadFileBytes(finished));
    EXPECT_EQ(reportTabs->count(), tabs - 1);
}

TEST_F(ReportSavingTest, FinishedTabIsSavedBeforeANewReportTakesIt) {
    const std::string tag = form->CurrentTabTag();
    const std::string finished = out_.path() + "finished.htm";
    ASSERT_TRUE(WriteFileBytes(finished, ClassicReport("3", 40)));
    ShowAsFinished(finished);
    test::Control<QTabBar>(*form, "CXClassTab")->setCurrentIndex(KindTabTopic);
    panel->SetFieldText(panel->Field(KindTabTopic, ReportElement::Topic), "储能");
    ReportType = 0;

    // Declined: the report stays and nothing starts.
    StartTopicReport();
    ASSERT_EQ(prompts.FileDialogs().size(), 1u);
    EXPECT_EQ(form->Tabs->TabRun(tag), nullptr);
    EXPECT_EQ(core->TabState(tag), TabStateHtmlFinished);
    EXPECT_FALSE(core->IsReportBusy());

    // Saved: the copy holds the finished report, then the new run starts.
    const std::string kept = out_.path() + "kept.htm";
    prompts.QueueFileName(kept);
    StartTopicReport();
    EXPECT_EQ(ReadFileBytes(kept), ReadFileBytes(finished));
    EXPECT_EQ(prompts.FileDialogs().size(), 2u);
    ASSERT_NE(form->Tabs->TabRun(tag), nullptr);
    EXPECT_EQ(core->TabState(tag), TabStateGenerating);
    EXPECT_NE(form->TabFileList.Values(tag), kept);
}

TEST_F(ReportSavingTest, FundAndComprehensiveReportsAreSavedOnceTheirRunHasFinished) {
    // The classic generator stands in as a page that is written when the test
    // lets it; the gate outlives the test body for a run still waiting there.
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        void Set(bool on) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                open = on;
            }
            opened.notify_all();
        }
    };
    const auto gate = std::make_shared<Gate>();
    const std::shared_ptr<void> openAtEnd(nullptr, [gate](void*) { gate->Set(true); });
    RegisterReportBuilder("TRptMainFunOrg", [gate](const ReportBuildCall& call) {
        std::unique_lock<std::mutex> lock(gate->mutex);
        gate->opened.wait(lock, [&] { return gate->open; });
        call.PageList->Add(ClassicReport("4", 3));
    });
    struct Case {
        int kindTab;
        ReportElement element;
        const char* input;
        TTimer* ReportAutoSave::*timer;
        const char* clicked; // the save button the timer clicks
    };
    for (const Case& c : {Case{KindTabFund, ReportElement::Fund, "国家自然科学基金",
                               &ReportAutoSave::tmr_JJ, "JJ_SaveBtn=1"},
                          Case{KindTabCombined, ReportElement::Organisation, "清华大学",
                               &ReportAutoSave::tmr_ZH, "ZH_SaveBtn=1"}}) {
        SCOPED_TRACE(c.input);
        const SaveButtonClicks clicks(*form);
        gate->Set(false);
        form->ANewtabExecute();
        const std::string tag = form->CurrentTabTag();
        StartReport(
            prompts,
            {.tab = c.kindTab, .element = c.element, .input = c.input, .entry = "NbtnSimple"});
        const auto run = form->Tabs->TabRun(tag);
        ASSERT_NE(run, nullptr);
        TTimer* timer = form->Launcher->AutoSave()->*c.timer;
        ASSERT_TRUE(timer->Enabled());

        // While the report is being written the timer saves nothing.
        const size_t dialogs = prompts.FileDialogs().size();
        const int ticks = timer->Ticks();
        ASSERT_TRUE(PumpQtUntil([&] { return timer->Ticks() > ticks + 5; }));
        EXPECT_EQ(prompts.FileDialogs().size(), dialogs);
        EXPECT_EQ(core->TabState(tag), TabStateGenerating);
        if (c.kindTab == KindTabCombined) {
            EXPECT_EQ(core->RptFormat.Get(), "0");
        }

        const std::string saved = out_.path() + c.input + ".htm";
        prompts.QueueFileName(saved);
        // The clock runs fast: the proposal's date lies between these two.
        const std::string before = DateToStr(Now());
        gate->Set(true);
        ASSERT_TRUE(PumpQtUntil([&] { return !timer->Enabled(); }));
        const std::string after = DateToStr(Now());
        ASSERT_EQ(prompts.FileDialogs().size(), dialogs + 1);
        const std::string proposed = prompts.FileDialogs().back().FileName;
        const std::string stem = std::string(c.input) + "_报告" + tag + "_";
        ASSERT_EQ(proposed.rfind(stem, 0), 0u) << proposed;
        const std::string date = proposed.substr(stem.size());
        EXPECT_TRUE(date >= before && date <= after)
            << date << " not in " << before << ".." << after;
        EXPECT_EQ(clicks.Text(), c.clicked);
        EXPECT_EQ(core->TabState(tag), TabStateSaved);
        EXPECT_EQ(form->TabFileList.Values(tag), saved);
        EXPECT_NE(ReadFileBytes(saved).value_or("").find("统合统计"), std::string::npos);
    }
    RegisterClassicReportBuilders();
}

// A fund report made as a person would ("简单报告" or "详细报告"), its page
// written by the stand-in builder at once.
class FundSavingTest : public ReportSavingTest {
protected:
    void SetUp() override {
        ReportSavingTest::SetUp();
        RegisterReportBuilder("TRptMainFunOrg", [](const ReportBuildCall& call) {
            call.PageList->Add(ClassicReport("4", 3));
        });
        form->Saver->SaveFolder = out_.path();
    }
    void TearDown() override {
        RegisterClassicReportBuilders();
        ReportSavingTest::TearDown();
    }

    void Make(int kindTab, ReportElement element, const char* input, const char* entry) {
        StartReport(prompts, {.tab = kindTab, .element = element, .input = input, .entry = entry});
    }

    // Makes a fund report in the current tab and lets its auto-save ask.
    void MakeFundAndLetItAsk(const char* entry) {
        const std::string tag = form->CurrentTabTag();
        const size_t dialogs = prompts.FileDialogs().size();
        Make(KindTabFund, ReportElement::Fund, "国家自然科学基金", entry);
        const auto run = form->Tabs->TabRun(tag);
        ASSERT_NE(run, nullptr);
        TTimer* timer = form->Launcher->AutoSave()->tmr_JJ;
        ASSERT_TRUE(PumpQtUntil([&] { return run->Finished() && !timer->Enabled(); },
                                std::chrono::seconds(120)));
        ASSERT_GT(prompts.FileDialogs().size(), dialogs);
    }
};

TEST_F(FundSavingTest, ADeclinedOverwriteGoesBackToTheDialogAndTheReportKeepsItsOwnName) {
    const std::string tag = form->CurrentTabTag();
    const std::string taken = out_.path() + "taken.htm";
    ASSERT_TRUE(WriteFileBytes(taken, "earlier report"));
    // The auto-save: an existing name, "否", then the dialog again, cancelled.
    prompts.QueueFileName(taken);
    prompts.QueueAnswer(PromptAnswer::No);
    prompts.QueueFileName(std::nullopt);
    const size_t dialogs = prompts.FileDialogs().size();
    MakeFundAndLetItAsk("NbtnComplex");
    ASSERT_EQ(prompts.FileDialogs().size(), dialogs + 2);
    const FilePrompt again = prompts.FileDialogs().back();
    EXPECT_EQ(again.FileName, "taken.htm");
    EXPECT_EQ(IncludeTrailingPathDelimiter(again.Folder), out_.path());
    EXPECT_EQ(ReadFileBytes(taken), "earlier report");
    EXPECT_EQ(core->TabState(tag), TabStateHtmlFinished);
    const std::string fundPage = form->TabFileList.Values(tag);
    const std::string fundProposal = prompts.FileDialogs()[dialogs].FileName;
    EXPECT_EQ(fundProposal.rfind("国家自然科学基金_报告" + tag + "_", 0), 0u) << fundProposal;

    // The next report of another kind in this tab first saves the fund
    // report: under the fund's name, with the fund report's content.
    const std::string kept = out_.path() + "kept.htm";
    prompts.QueueFileName(kept);
    Make(KindTabCombined, ReportElement::Organisation, "北京大学", "NbtnComplex");
    ASSERT_EQ(prompts.FileDialogs().size(), dialogs + 3);
    const std::string proposed = prompts.FileDialogs().back().FileName;
    EXPECT_EQ(proposed.rfind("国家自然科学基金_报告" + tag + "_", 0), 0u) << proposed;
    EXPECT_EQ(ReadFileBytes(kept), ReadFileBytes(fundPage));
    const auto combined = form->Tabs->TabRun(tag);
    ASSERT_NE(combined, nullptr);
    core->StopAllRuns();
    ASSERT_TRUE(PumpQtUntil([&] { return combined->Finished(); }));
}

TEST_F(FundSavingTest, SimpleAndDetailedReportsOfOneFundAreProposedDifferentNames) {
    // The simple report is saved under the name proposed.
    prompts.QueueFileName(std::nullopt);
    MakeFundAndLetItAsk("NbtnSimple");
    const std::string simple = prompts.FileDialogs().back().FileName;
    ASSERT_TRUE(WriteFileBytes(out_.path() + simple + ".htm", "simple"));
    // The detailed one made after it in the same tab and saved by its
    // auto-save, after the tab's simple report was saved before the reuse.
    prompts.QueueFileName(out_.path() + simple + ".htm");
    prompts.QueueAnswer(PromptAnswer::Yes);
    prompts.QueueFileName(std::nullopt);
    MakeFundAndLetItAsk("NbtnComplex");
    const std::string detailed = prompts.FileDialogs().back().FileName;
    EXPECT_NE(detailed, simple);
    // The clock runs fast: only on one day do the two names otherwise agree.
    if (detailed.substr(detailed.size() - 10) == simple.substr(simple.size() - 10)) {
        EXPECT_NE(detailed.find("_详细报告_"), std::string::npos) << detailed;
    }
}

// With two tabs, the older Flash report keeps its chart movie when it is
// saved after a newer report of another format.
TEST_F(ReportSavingTest, AnOlderFlashReportIsSavedWithItsChartsAfterANewerFormat) {
    QTabWidget* reportTabs = test::Control<QTabWidget>(*form, "PgCtrMain");
    ASSERT_TRUE(WriteFileBytes(form->ScratchFolder() + "KorimChart.swf", "movie"));
    MakeTopicReport();
    QWidget* flashTab = reportTabs->currentWidget();
    form->ANewtabExecute();
    const std::string pictures = form->CurrentTabTag();
    ReportType = 1;
    StartTopicReport();
    const auto run = form->Tabs->TabRun(pictures);
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(PumpQtUntil([&] { return run->Finished(); }, std::chrono::seconds(120)));
    ASSERT_EQ(run->Format(), FormatHtmlPictures);
    ASSERT_EQ(core->RptFormat.Get(), FormatHtmlPictures);

    SaveTabAs(out_.path() + "pictures.htm");
    EXPECT_FALSE(DirectoryExists(out_.path() + "pictures_files"));
    reportTabs->setCurrentWidget(flashTab);
    SaveTabAs(out_.path() + "flash.htm");
    EXPECT_EQ(ReadFileBytes(out_.path() + "flash_files/KorimChart.swf"), "movie");
}

// "立即生成" on a finished report tab first offers that report for saving,
// then makes the new report; declined, it says that nothing was started.
TEST_F(ReportSavingTest, GenerateNowOnAFinishedTabOffersItsReportFirst) {
    MakeTopicReport();
    const std::string tag = form->CurrentTabTag();
    const size_t dialogs = prompts.FileDialogs().size();
    const size_t messages = prompts.Messages().size();
    test::Control<QToolButton>(*form, "RZB_Now_Report")->click();
    ASSERT_EQ(prompts.FileDialogs().size(), dialogs + 1);
    EXPECT_EQ(core->TabState(tag), TabStateHtmlFinished);
    EXPECT_EQ(form->Tabs->TabRun(tag)->Format(), FormatHtmlFlash);
    EXPECT_EQ(prompts.Messages().size(), messages);
    EXPECT_EQ(form->Popup()->Text(), "报告未生成");

    const std::string kept = out_.path() + "now.htm";
    prompts.QueueFileName(kept);
    test::Control<QToolButton>(*form, "RZB_Now_Report")->click();
    EXPECT_TRUE(FileExists(kept));
    const auto run = form->Tabs->TabRun(tag);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(core->TabState(tag), TabStateGenerating);
    core->StopAllRuns();
    ASSERT_TRUE(PumpQtUntil([&] { return run->Finished(); }));
}

// The archive type chosen in the save dialog, the proposed name left as it
// is: the report is written as an archive.
TEST_F(ReportSavingTest, TheArchiveTypeWithTheProposedNameWritesAnArchive) {
    QTabWidget* reportTabs = test::Control<QTabWidget>(*form, "PgCtrMain");
    const std::string page = form->TempPath + "TempRpt20240101_1_3.htm";
    ASSERT_TRUE(WriteFileBytes(page, ClassicReport("3", 1)));
    ShowAsFinished(page);
    test::ScopedClockScale realTime{1};
    ASSERT_TRUE(BrowserShows("TempRpt20240101_1_3"));
    const std::string proposed = FromQString(reportTabs->tabText(reportTabs->currentIndex()));
    form->Saver->SaveFolder = out_.path();
    prompts.QueueFileName(out_.path() + proposed, "档案文件 (*.mht)");
    ASSERT_TRUE(form->Saver->RW_SaveBtnClick());
    ASSERT_TRUE(PumpQtUntil([&] { return !form->Saver->Saving(); }, std::chrono::seconds(60)));
    EXPECT_EQ(prompts.FileDialogs().back().FileName, proposed);
    const std::string mht = out_.path() + proposed + ".mht";
    EXPECT_EQ(prompts.Messages().back().Text, "报告已保存至" + mht);
    EXPECT_NE(ReadFileBytes(mht).value_or("").find("MIME-Version"), std::string::npos);
    EXPECT_FALSE(FileExists(out_.path() + proposed + ".htm"));
    EXPECT_EQ(form->TabFileList.Values(form->CurrentTabTag()), mht);
}

// An archive that cannot be saved says why, in the user's words.
TEST_F(ReportSavingTest, AFailedArchiveSaysWhy) {
    const std::string page = form->TempPath + "TempRpt20240101_1_2.htm";
    ASSERT_TRUE(WriteFileBytes(page, ClassicReport("3", 1)));
    ShowAsFinished(page);
    test::ScopedClockScale realTime{1};
    ASSERT_TRUE(BrowserShows("TempRpt20240101_1_2"));
    const struct {
        const char* name;
        std::function<void(const std::string& file)> setUp;
        const char* why;
    } cases[] = {
        {"page gone", [&](const std::string&) { ASSERT_TRUE(DeleteFile(page)); },
         "报告页面无法读取："},
        {"file is a folder",
         [&](const std::string& file) {
             ASSERT_TRUE(WriteFileBytes(page, ClassicReport("3", 1)));
             ASSERT_TRUE(ForceDirectories(file));
             prompts.QueueAnswer(PromptAnswer::Yes);
         },
         "无法写入文件："},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = out_.path() + c.name + ".mht";
        c.setUp(file);
        prompts.QueueFileName(file);
        ASSERT_TRUE(form->Saver->RW_SaveBtnClick());
        ASSERT_TRUE(PumpQtUntil([&] { return !form->Saver->Saving(); }, std::chrono::seconds(60)));
        EXPECT_EQ(prompts.Messages().back().Title, "保存失败");
        EXPECT_EQ(prompts.Messages().back().Text, c.why + file);
        EXPECT_EQ(core->TabState(form->CurrentTabTag()), TabStateHtmlFinished);
    }
}

} // namespace
} // namespace korim
