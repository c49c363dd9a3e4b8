// Saved reports in the real window: a finished report saved as HTML and as an
// MHT archive and found in the history, two saved reports compared in the
// comparison window, and both spreadsheet exports read back.
#include "app/ReportSaving.h"
#include "app/ExcelExport.h"
#include "app/MainForm.h"
#include "app/ReportCompare.h"
#include "app/ReportFigures.h"
#include "app/ReportHistory.h"
#include "app/ReportInputPanel.h"
#include "app/ReportLaunch.h"
#include "app/SavedReports.h"
#include "app/Startup.h"
#include "common/mainwindow/MainWindow.h"
#include "common/settings/InputPrompts.h"
#include "common/settings/Settings.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/Browser.h"
#include "platform/gui/DesktopOpen.h"
#include "platform/gui/QtText.h"
#include "reportengine/CreatRpt.h"
#include "reportengine/HtmlReportBuilders.h"
#include "reportengine/ReportDispatch.h"
#include "reportmodel/ReportModelSetup.h"
#include "tests/app/AppFixture.h"
#include "tests/support/gui/QtTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace korim {
namespace {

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

class ReportSavingTest : public test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        const auto tree = ReadFileBytes(std::string(KORIM_PROGRAM_DIR) + "CategoryResource.xml");
        ASSERT_TRUE(tree.has_value());
        ASSERT_TRUE(WriteFileBytes(dir.path() + "CategoryResource.xml", *tree));
        InstallReportModel();
        RegisterHtmlReportBuilders();
        savedReportType_ = ReportType.load();
        StartupOptions options;
        options.instanceFolder = InstanceFolder();
        outcome_ = StartKorim(options);
        ASSERT_TRUE(outcome_.runLoop);
        form = outcome_.mainForm.get();
        ASSERT_TRUE(PumpQtUntil([&] { return form->Initialised(); }));
        core = CurrentMainWindow();
        core->ModelPath.Set(std::string(KORIM_PROGRAM_DIR) + "projmodel/");
        core->WinTmpPath.Set(sections_.path());
        form->ChuangxinTBtn->click();
        ForceDirectories(out_.path());
    }

    void TearDown() override {
        if (form) {
            core->StopAllRuns();
            PumpQtUntil([&] { return core->RunningReports() == 0; });
        }
        outcome_ = StartupOutcome();
        RegisterReportBuilder("TMyFunRptMain3Key", nullptr);
        RegisterReportBuilder("TMyFunRptMain3Org", nullptr);
        ReportType = savedReportType_;
        AppFixture::TearDown();
    }

    // A topic report made as a person would: typed, then "分析报告".
    void MakeTopicReport() {
        ReportType = 0;
        ReportInputPanel* panel = form->Launcher->Panel();
        form->CXClassTab->setCurrentIndex(KindTabTopic);
        QLineEdit* field = panel->Field(KindTabTopic, ReportElement::Topic);
        field->setFocus();
        for (const QChar c : ToQString("储能")) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
        }
        panel->MakeButton(KindTabTopic)
            ->menu()
            ->findChild<QAction*>(QLatin1String("NbtnAnalyse"))
            ->trigger();
        const auto run = form->Launcher->TabRun(form->CurrentTabTag());
        ASSERT_NE(run, nullptr);
        ASSERT_TRUE(PumpQtUntil([&] { return run->Finished(); }, std::chrono::seconds(120)));
        ASSERT_EQ(core->TabState(form->CurrentTabTag()), TabStateHtmlFinished);
    }

    // Shows a file in the current report tab as a finished report.
    void ShowAsFinished(const std::string& file) {
        const std::string tag = form->CurrentTabTag();
        form->TabFileList.SetValue(tag, file);
        core->SetTabState(tag, TabStateHtmlFinished);
        form->WbMain()->Navigate(file);
        ASSERT_TRUE(PumpQtUntil([&] { return !form->WbMain()->Loading(); }));
    }

    test::ScopedClockScale clock_{1000};
    PromptScript prompts;
    test::TempDir sections_;
    test::TempDir out_;
    TMainForm* form = nullptr;
    std::shared_ptr<MainWindow> core;

private:
    StartupOutcome outcome_;
    int savedReportType_ = 2;
};

TEST_F(ReportSavingTest, FinishedReportSavedAsHtmlAndMhtIsInTheHistory) {
    MakeTopicReport();
    const std::string tag = form->CurrentTabTag();
    const std::string source = form->TabFileList.Values(tag);
    const std::string caption =
        FromQString(form->PgCtrMain->tabText(form->PgCtrMain->currentIndex()));
    const std::string html = out_.path() + "储能报告.htm";
    prompts.QueueFileName(html);
    ASSERT_TRUE(form->Saver->RW_SaveBtnClick());
    EXPECT_EQ(ReadFileBytes(html), ReadFileBytes(source));
    EXPECT_EQ(prompts.FileDialogs().back().FileName, caption); // the tab caption proposed
    EXPECT_EQ(prompts.Messages().back().Text, "报告已保存至" + html);
    EXPECT_EQ(core->TabState(tag), TabStateSaved);
    EXPECT_EQ(form->TabFileList.Values(tag), html);
    EXPECT_EQ(FromQString(form->PgCtrMain->tabText(form->PgCtrMain->currentIndex())),
              "储能报告.htm");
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
    form->HomeTBtn->click();
    QTableWidget* grid = form->Repor_list;
    int htmlRow = -1;
    for (int row = 0; row < grid->rowCount(); ++row)
        if (grid->item(row, 1) && FromQString(grid->item(row, 1)->text()) == html)
            htmlRow = row;
    ASSERT_GE(htmlRow, 0);
    EXPECT_EQ(grid->item(htmlRow, 2)->text().size(), 19);
    test::OpenRecorder opened;
    form->Repor_list->Repor_listDblClickCell(htmlRow, 1);
    ASSERT_EQ(opened.Requests().size(), 1u);
    EXPECT_EQ(FromSystemPath(opened.Requests()[0].target), html);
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
    window.CompareBtn->click();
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

TEST_F(ReportSavingTest, ExcelMessagesTellWhatFailed) {
    const std::string a = out_.path() + "a.htm";
    ASSERT_TRUE(WriteFileBytes(a, ClassicReport("1", 1)));
    const OpenHook previous = SetOpenHook([](const OpenRequest&) { return false; });
    CompareRun run = ReadComparison({a, a});
    ASSERT_TRUE(run.ok);
    EXPECT_FALSE(ExportComparisonToExcel(run, out_.path()));
    EXPECT_EQ(prompts.Messages().back().Text, "系统可能没有安装MS Excel软件，无法导出数据！");
    EXPECT_FALSE(ExportComparisonToExcel(run, out_.path() + "a.htm/"));
    EXPECT_EQ(prompts.Messages().back().Text, "可能数据比较文件有问题，数据导出失败！");
    SetOpenHook(previous);

    const std::string analysis = out_.path() + "b.htm";
    ASSERT_TRUE(WriteFileBytes(analysis, "<div name=\"TableTotal\"></div name=\"TableTotal\">"));
    EXPECT_FALSE(ExportReportToExcel(analysis, out_.path()));
    const auto messages = prompts.Messages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[messages.size() - 2].Text, "“b”文件，没有找到可比较数据。");
    EXPECT_EQ(messages.back().Text, "数据导出异常，请正确操作!");
}

} // namespace
} // namespace korim
