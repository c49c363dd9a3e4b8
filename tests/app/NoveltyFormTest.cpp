// The novelty form page offscreen: refusals that open a picker, the pickers
// and the strategy panel under their edits, a report made against the stand-in
// and shown in the page's browser, and the save.
#include "app/novelty/NoveltyForm.h"

#include "common/mainwindow/MainWindow.h"
#include "platform/Files.h"
#include "platform/UserPrompts.h"
#include "platform/gui/Browser.h"
#include "platform/gui/QtText.h"
#include "tests/app/AppFixture.h"
#include "tests/support/gui/QtTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korim {
namespace {

using test::PumpQtUntil;

constexpr const char* DataPath = "/es/DataFactory.ashx";

class NoveltyFormTest : public test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        DisplayNum = 5;
        page_ = std::make_unique<NoveltyFormPage>();
        page_->ReportFolder = dir.path();
        page_->OnRunEnded = [this](bool written) { written_ = written; };
        page_->resize(1000, 600);
        page_->show();
    }
    void TearDown() override {
        page_.reset();
        AppFixture::TearDown();
    }

    void Fill() {
        page_->CX_CNTM_BtnEdt->setText(ToQString("锂电池隔膜"));
        page_->CX_KeyPoint_Memo->setPlainText(ToQString("隔膜的陶瓷涂层"));
        page_->CX_SCH_BtnEdt->setText(ToQString("锂电池*隔膜"));
    }

    static void Untick(QListWidget* list) {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(Qt::Unchecked);
    }

    // Opens a picker with its button, leaves only these rows ticked and closes it.
    static void Pick(QLineEdit* edit, QListWidget* list, const std::vector<int>& rows) {
        edit->actions().value(0)->trigger();
        ASSERT_TRUE(list->isVisible());
        Untick(list);
        for (const int row : rows)
            list->item(row)->setCheckState(Qt::Checked);
        edit->actions().value(0)->trigger();
        ASSERT_FALSE(list->isVisible());
    }

    // Runs JavaScript (program text) in the page's browser; its answer as text.
    std::string PageScript(const std::string& script) {
        std::optional<QString> answer;
        page_->WebKjcx->page()->runJavaScript(
            ToQString(script), [&](const QVariant& value) { answer = value.toString(); });
        PumpQtUntil([&] { return answer.has_value(); });
        return answer ? FromQString(*answer) : std::string();
    }

    test::ScopedClockScale clock_{1000};
    std::unique_ptr<NoveltyFormPage> page_;
    std::optional<bool> written_;
};

TEST_F(NoveltyFormTest, AMissingScopeOpensItsPickerAfterTheMessage) {
    const struct {
        QLineEdit* edit;
        QListWidget* list;
        const char* message;
    } cases[] = {
        {page_->CX_FldScope_BtnEdt, page_->cxFldRzChkLst, "请选择检索限定字段！"},
        {page_->CX_DBScope_BtnEdt, page_->cxDBRzChkLst, "请选择检索范围！"},
    };
    Fill();
    for (const auto& c : cases) {
        PromptScript prompts;
        Pick(c.edit, c.list, {});
        EXPECT_TRUE(c.edit->text().isEmpty()) << c.message;
        page_->CX_MakeBtn->click();
        ASSERT_EQ(prompts.Messages().size(), 1u) << c.message;
        EXPECT_EQ(prompts.Messages()[0].Text, c.message);
        EXPECT_TRUE(c.list->isVisible()) << c.message;
        EXPECT_FALSE(page_->Running());
        // A tick in the open list shows in the edit at once.
        c.list->item(0)->setCheckState(Qt::Checked);
        EXPECT_EQ(c.edit->text(), c.list->item(0)->text());
        c.edit->actions().value(0)->trigger();
        EXPECT_FALSE(c.list->isVisible());
    }
    EXPECT_TRUE(service.requestsTo(DataPath).empty());
    EXPECT_FALSE(CurrentMainWindow()->IsReportBusy());
}

TEST_F(NoveltyFormTest, PickersAndTheStrategyPanelDropDownUnderTheirEdits) {
    struct Popup {
        QLineEdit* edit;
        QWidget* popup;
    };
    const Popup popups[] = {
        {page_->CX_DBScope_BtnEdt, page_->cxDBRzChkLst},
        {page_->CX_FldScope_BtnEdt, page_->cxFldRzChkLst},
        {page_->CX_SCH_BtnEdt, page_->CXAutoKeyRzPanel},
    };
    EXPECT_EQ(FromQString(page_->CX_DBScope_BtnEdt->text()),
              "中文期刊+学位论文+会议论文+科技成果+中国专利+外国专利+外文期刊+外文会议");
    EXPECT_EQ(FromQString(page_->CX_FldScope_BtnEdt->text()), "标题+关键词+摘要");
    page_->CX_AutoKeyMemo->setPlainText(QStringLiteral("old"));
    for (const Popup& p : popups) {
        const std::string name = FromQString(p.edit->objectName());
        p.edit->actions().value(0)->trigger();
        ASSERT_TRUE(p.popup->isVisible()) << name;
        const QPoint below = p.edit->mapTo(page_.get(), QPoint(0, p.edit->height()));
        EXPECT_EQ(p.popup->geometry().topLeft(), below) << name;
        EXPECT_EQ(p.popup->width(), p.edit->width()) << name;
        p.edit->actions().value(0)->trigger();
        EXPECT_FALSE(p.popup->isVisible()) << name;
    }
    // The strategy panel came up with its prompt in place of the old text.
    EXPECT_TRUE(page_->CX_AutoKeyMemo->toPlainText().isEmpty());
    EXPECT_EQ(FromQString(page_->CX_AutoKeyMemo->placeholderText()),
              "请输入查新项目简介或技术要点，由系统自动获取辅助检索词。");

    // Closed, the edit names the ticked items.
    Pick(page_->CX_DBScope_BtnEdt, page_->cxDBRzChkLst, {1, 6});
    EXPECT_EQ(FromQString(page_->CX_DBScope_BtnEdt->text()), "学位论文+外文期刊");
}

TEST_F(NoveltyFormTest, SavingBeforeAnyReportSaysThereIsNothingToSave) {
    PromptScript prompts;
    // A file left by an earlier session is not this page's report.
    ASSERT_TRUE(WriteFileBytes(page_->ReportFile(), "old"));
    page_->CX_SaveBtn->click();
    EXPECT_TRUE(prompts.FileDialogs().empty());
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].Text, "还没有可保存的查新报告，请先生成报告。");
}

TEST_F(NoveltyFormTest, TheReportIsShownInThePageAndSavedAsAWebPage) {
    PromptScript prompts;
    Fill();
    page_->CX_Syear_CBx->setCurrentIndex(3);
    Pick(page_->CX_DBScope_BtnEdt, page_->cxDBRzChkLst, {0, 1});
    page_->CX_MakeBtn->click();
    EXPECT_TRUE(page_->Running());
    EXPECT_FALSE(page_->CX_MakeBtn->isEnabled());
    EXPECT_TRUE(CurrentMainWindow()->ReportBusyFlags[BusyNovelty].load());
    // Saving while it runs would copy a head without results.
    page_->CX_SaveBtn->click();
    EXPECT_TRUE(prompts.FileDialogs().empty());
    ASSERT_TRUE(PumpQtUntil([&] { return written_.has_value(); }));
    ASSERT_TRUE(*written_);
    EXPECT_FALSE(CurrentMainWindow()->IsReportBusy());
    EXPECT_TRUE(page_->CX_MakeBtn->isEnabled());

    // One search per chosen database, over the chosen years.
    std::vector<std::string> searched;
    for (const ServiceRequest& r : service.requestsTo(DataPath))
        if (r.field("fmtType") == "5")
            searched.push_back(r.field("dbType"));
    std::sort(searched.begin(), searched.end());
    EXPECT_EQ(searched, (std::vector<std::string>{"102", "204"}));
    const std::string report = ReadFileBytes(page_->ReportFile()).value_or("");
    const std::string years = FromQString(page_->CX_Syear_CBx->currentText()) + "～" +
                              FromQString(page_->CX_Eyear_CBx->currentText()) + "年";
    EXPECT_NE(report.find(years), std::string::npos);
    EXPECT_NE(report.find("中文期刊+学位论文"), std::string::npos);

    // The browser read the page: its title and the project's name. The head
    // was shown first under the same address, and the browser replaces a
    // load by a later one without a word, so neither the address nor the end
    // of some load tells that the finished report is there: its closing
    // lines, loaded whole, do.
    ASSERT_TRUE(PumpQtUntil([&] {
        return PageScript("document.readyState === 'complete' && document.body !== null && "
                          "document.body.textContent.includes('查新结果仅供参考')") == "true";
    }));
    EXPECT_TRUE(page_->WebKjcx->LocationURL().ends_with("TempRptKjcx.htm"));
    EXPECT_EQ(PageScript("document.title + '|' + "
                         "document.querySelector('dl.title_dl dd').textContent.trim()"),
              "查新报告|锂电池隔膜");

    // Saved as .htm whatever type was chosen.
    prompts.QueueFileName(dir.path() + "mine", "档案文件 (*.mht)");
    page_->CX_SaveBtn->click();
    ASSERT_EQ(prompts.FileDialogs().size(), 1u);
    EXPECT_EQ(prompts.FileDialogs()[0].FileName, "查新报告");
    EXPECT_EQ(prompts.FileDialogs()[0].Filter, "报告文件 (*.htm)|*.htm|档案文件 (*.mht)|*.mht");
    const std::string saved = dir.path() + "mine.htm";
    EXPECT_EQ(ReadFileBytes(saved).value_or(""), report);
    EXPECT_EQ(prompts.Messages().back().Text, "报告已保存至" + saved);
    EXPECT_EQ(*page_->SaveFolder, dir.path());

    // An existing file stays on No; a folder that does not exist fails aloud.
    ASSERT_TRUE(WriteFileBytes(saved, "older"));
    prompts.QueueFileName(saved);
    prompts.QueueAnswer(PromptAnswer::No);
    page_->CX_SaveBtn->click();
    EXPECT_EQ(prompts.Messages().back().Text, "文件已存在，是否覆盖！");
    EXPECT_EQ(ReadFileBytes(saved).value_or(""), "older");
    const std::string nowhere = dir.path() + "missing/report.htm";
    prompts.QueueFileName(nowhere);
    page_->CX_SaveBtn->click();
    EXPECT_EQ(prompts.Messages().back().Title, "保存失败");
    EXPECT_EQ(prompts.Messages().back().Text, "无法写入文件：" + nowhere);
    EXPECT_FALSE(FileExists(nowhere));
}

} // namespace
} // namespace korim
