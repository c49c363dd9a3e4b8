// The process grid's 【预览】 links of reports made in the window by the real
// section writers, for every kind and format that lists its sections: every
// ready row opens the document its writer wrote (the organisation's Word
// subject table, written apart from the other sections, among them), and a
// link whose document cannot be found says so.
#include "app/reports/PreviewWindows.h"
#include "app/reports/ReportTabs.h"
#include "app/window/MainForm.h"
#include "common/mainwindow/MainWindow.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/DesktopOpen.h"
#include "reportengine/run/CreatRpt.h"
#include "reportmodel/ReportRun.h"
#include "tests/app/ReportsPageFixture.h"
#include "tests/support/NamedCases.h"
#include "tests/support/gui/QtTestSupport.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

namespace korim {
namespace {

using test::PrintTo;

class PreviewLinksTest : public ReportsPageFixture,
                         public ::testing::WithParamInterface<ListedReportCase> {};

TEST_P(PreviewLinksTest, EveryReadyRowOpensTheDocumentItsWriterWrote) {
    const ListedReportCase& c = GetParam();
    ReportType = c.reportType;
    const auto thread =
        MadeReport(prompts, {.tab = c.tab, .input = c.input, .file = dir.path() + "report.doc"});
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
    const TProcessGrid& grid = core->AdvStringGrid1;
    ASSERT_GT(grid.RowCount(), 5);
    const bool word = c.reportType == 2;
    int ready = 0;
    for (int row = 1; row < grid.RowCount(); ++row) {
        if (grid.Cell(2, row) != GridPreviewLink)
            continue;
        ++ready;
        const std::string file = form->Tabs->PreviewDocument(row);
        EXPECT_TRUE(FileExists(file)) << "row " << row << " " << grid.Cell(0, row) << ": " << file;
        EXPECT_EQ(ExtractFilePath(file), SectionFolder()) << row;
        EXPECT_EQ(LowerCase(ExtractFileExt(file)), word ? ".doc" : ".htm") << row;
    }
    EXPECT_EQ(ready, grid.RowCount() - 1) << "every section of the report is ready";

    if (c.tab != KindTabOrganisation || !word)
        return;
    // The organisation's Word subject table, row 3, has its document written
    // apart from the other sections: its click hands the desktop that file.
    ASSERT_NE(grid.Cell(0, 3).find("学科科研产出统计表"), std::string::npos) << grid.Cell(0, 3);
    const test::OpenRecorder opened;
    const size_t told = prompts.Messages().size();
    form->Tabs->AdvStringGrid1ClickCell(3, 2);
    ASSERT_EQ(opened.Requests().size(), 1u);
    const std::string document = FromSystemPath(opened.Requests()[0].target);
    EXPECT_EQ(document, form->Tabs->PreviewDocument(3));
    EXPECT_NE(ExtractFileName(document).find("学科科研产出统计表"), std::string::npos) << document;
    EXPECT_NE(ReadFileBytes(document).value_or("").find("w:wordDocument"), std::string::npos);
    EXPECT_EQ(prompts.Messages().size(), told);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PreviewLinksTest, ::testing::ValuesIn(ListedReportCases),
                         test::CaseName());

// A ready row whose document is gone (the cache folder cleaned meanwhile):
// the click says so, names the section, and opens nothing.
class PreviewLinkTest : public ReportsPageFixture {};

TEST_F(PreviewLinkTest, APreviewWhoseDocumentIsGoneSaysSo) {
    ReportType = 0;
    const auto thread = MadeReport(prompts, {.tab = KindTabTopic, .input = "储能"});
    ASSERT_NE(thread, nullptr);
    const TProcessGrid& grid = core->AdvStringGrid1;
    ASSERT_EQ(grid.Cell(2, 1), GridPreviewLink);
    const std::string file = form->Tabs->PreviewDocument(1);
    ASSERT_TRUE(DeleteFile(file)) << file;
    const test::OpenRecorder opened;
    bool previewShown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, form, [&] {
        if (auto* preview = dynamic_cast<TfrmPreviewHtml*>(QApplication::activeModalWidget())) {
            previewShown = true;
            preview->reject();
        }
    });
    poll.start(5);
    const size_t told = prompts.Messages().size();
    form->Tabs->AdvStringGrid1ClickCell(1, 2);
    poll.stop();
    EXPECT_FALSE(previewShown);
    EXPECT_TRUE(opened.Requests().empty());
    ASSERT_EQ(prompts.Messages().size(), told + 1);
    EXPECT_EQ(prompts.Messages().back().Text,
              "没有找到“" + Trim(grid.Cell(0, 1)) + "”的预览文档。");
}

} // namespace
} // namespace korim
