// The similar-paper page offscreen: the make button's checks, the run under
// the busy flag against the stand-in, the report in the page's browser and
// the save.
#include "app/novelty/SimilarPaperPage.h"

#include "common/mainwindow/MainWindow.h"
#include "common/settings/Settings.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/Browser.h"
#include "platform/gui/QtText.h"
#include "tests/app/AppFixture.h"
#include "tests/support/gui/QtTestSupport.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korim {
namespace {

// The two service routes the page calls. The tests count requests to each route to tell how far a
// run got before it stopped.
constexpr const char* GuidancePath = "/es/GuidanceFactory.ashx";
constexpr const char* DataPath = "/es/DataFactory.ashx";

class SimilarPaperPageTest : public test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // These values are set before the page is built, so every test starts the page from the
        // same search mode and display count.
        SearchMode = -1;
        DisplayNum = 3;
        // Only a request whose "type" field is "5" gets a body, which is the keyword list and the
        // class codes, each separated by '%'. Any other type gets an empty reply.
        service.handle(GuidancePath, [](const ServiceRequest& request) {
            ServiceReply reply;
            if (request.field("type") == "5")
                reply.body = Utf8Encode("<auto><autokey><![CDATA[储能%电池%材料%隔膜]]></autokey>"
                                        "<autoclass><![CDATA[TM912%TQ152]]></autoclass></auto>");
            return reply;
        });
        page_ = std::make_unique<SimilarPaperPage>();
        // The report file lives in the test folder. The browser check later matches its name, and
        // the save tests compare their copies against its bytes.
        page_->ReportFile = dir.path() + "test2.htm";
        // The page finishes a run only through this callback, so the tests pump Qt until outcome_
        // holds a value.
        page_->OnRunEnded = [this](const SimilarPaperOutcome& outcome) { outcome_ = outcome; };
    }
    void TearDown() override {
        // The page is destroyed before the fixture's own teardown runs, so it never outlives the
        // application the fixture set up.
        page_.reset();
        AppFixture::TearDown();
    }

    void Fill(const std::string& title, const std::string& abstract) {
        page_->EdtTitle->setText(ToQString(title));
        page_->LW_ZY_Memo->setPlainText(ToQString(abstract));
    }

    // The abstract is 60 characters, 180 bytes in UTF-8, and it passes the length check. The third
    // refused case uses 99 ASCII letters, which fail it.
    static std::string Abstract() {
        std::string s;
        for (int i = 0; i < 60; ++i)
            s += "摘";
        return s;
    }

    std::unique_ptr<SimilarPaperPage> page_;
    std::optional<SimilarPaperOutcome> outcome_;
};

TEST_F(SimilarPaperPageTest, RefusedInputsAskNothingOfTheService) {
    struct Case {
        std::string title;
        std::string abstract;
        const char* message;
    };
    // The second case uses the title box's prompt text, and the page treats it as an empty title.
    const Case cases[] = {
        {"", Abstract(), "论文标题不能为空！"},
        {"请输入要检测的论文标题", Abstract(), "论文标题不能为空！"},
        {"一种储能电池", std::string(99, 'a'), "论文摘要内容不能太少，请检查！"},
    };
    for (const Case& c : cases) {
        // A fresh script in each iteration makes every case show exactly one message of its own.
        PromptScript prompts;
        Fill(c.title, c.abstract);
        page_->LW_MakeBtn->click();
        ASSERT_EQ(prompts.Messages().size(), 1u);
        EXPECT_EQ(prompts.Messages()[0].Text, c.message);
        EXPECT_EQ(prompts.Messages()[0].Title, "提示");
        EXPECT_FALSE(page_->Running());
    }
    // None of the refusals reaches the service, so the input checks come before any request.
    EXPECT_TRUE(service.requestsTo(GuidancePath).empty());
    EXPECT_FALSE(CurrentMainWindow()->IsReportBusy());
}

TEST_F(SimilarPaperPageTest, TheReportIsShownAndSaved) {
    PromptScript prompts;
    Fill("一种储能电池", Abstract());
    page_->LW_MakeBtn->click();
    // While the run is going, the button is disabled, the page's busy flag is set on the main
    // window and the report format reads "11".
    EXPECT_TRUE(page_->Running());
    EXPECT_FALSE(page_->LW_MakeBtn->isEnabled());
    EXPECT_TRUE(CurrentMainWindow()->ReportBusyFlags[BusySimilarPaper].load());
    EXPECT_EQ(CurrentMainWindow()->RptFormat.Get(), "11");
    ASSERT_TRUE(test::PumpQtUntil([&] { return outcome_.has_value(); }));

    EXPECT_EQ(outcome_->Status, SimilarPaperOutcome::Result::Done) << outcome_->Message;
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_FALSE(CurrentMainWindow()->IsReportBusy());
    EXPECT_TRUE(page_->LW_MakeBtn->isEnabled());
    // The service sent the class codes as "TM912%TQ152", and the page shows them joined by '；'.
    EXPECT_EQ(FromQString(page_->EdtFenLei->text()), "TM912；TQ152");
    // Four keywords: 90, 75 and 50 percent, each over three databases.
    EXPECT_EQ(service.requestsTo(DataPath).size(), 9u);
    ASSERT_TRUE(test::PumpQtUntil([&] {
        // The report is read only after the browser has navigated to it and finished loading.
        return page_->WbCx->LocationURL().ends_with("test2.htm") && !page_->WbCx->Loading();
    }));
    const std::string report = ReadFileBytes(page_->ReportFile).value_or("");
    EXPECT_NE(report.find("0.3与论文《一种储能电池》相似度>50%的论文"), std::string::npos);

    // "相似论文" is proposed; the page is saved as .htm whatever was typed.
    prompts.QueueFileName(dir.path() + "mine.mht");
    // Typing mine.mht with "相似论文" proposed still writes mine.htm, and the saved bytes equal the
    // report.
    page_->LW_SaveBtn->click();
    ASSERT_EQ(prompts.FileDialogs().size(), 1u);
    EXPECT_EQ(prompts.FileDialogs()[0].FileName, "相似论文");
    const std::string saved = dir.path() + "mine.htm";
    EXPECT_EQ(ReadFileBytes(saved).value_or(""), report);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].Text, "报告已保存至" + saved);

    // An existing file is replaced only on Yes.
    for (const PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
        ASSERT_TRUE(WriteFileBytes(saved, "older"));
        const size_t before = prompts.Messages().size();
        prompts.QueueFileName(saved);
        prompts.QueueAnswer(answer);
        page_->LW_SaveBtn->click();
        const std::vector<MessagePrompt> asked = prompts.Messages();
        ASSERT_EQ(asked.size(), before + (answer == PromptAnswer::Yes ? 2 : 1));
        EXPECT_EQ(asked[before].Text, "文件已存在，是否覆盖！");
        EXPECT_EQ(asked[before].Buttons, PromptButtons::YesNo);
        EXPECT_EQ(ReadFileBytes(saved).value_or(""),
                  answer == PromptAnswer::Yes ? report : std::string("older"));
    }
}

TEST_F(SimilarPaperPageTest, AFailedRunEndsTheBusyStateAndSaysSo) {
    PromptScript prompts;
    // Dropping the guidance connection makes the run end as KeywordRequestFailed before any data
    // request goes out.
    service.setFault(GuidancePath, ServiceFault::DropConnection());
    Fill("一种储能电池", Abstract());
    page_->LW_MakeBtn->click();
    ASSERT_TRUE(test::PumpQtUntil([&] { return outcome_.has_value(); }));
    EXPECT_EQ(outcome_->Status, SimilarPaperOutcome::Result::KeywordRequestFailed);
    EXPECT_FALSE(CurrentMainWindow()->IsReportBusy());
    EXPECT_TRUE(page_->LW_MakeBtn->isEnabled());
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_NE(prompts.Messages()[0].Text.find("相似论文报告没有生成"), std::string::npos);
    EXPECT_TRUE(service.requestsTo(DataPath).empty());

    // Nothing made yet: a save says there is nothing to save.
    prompts.QueueFileName(dir.path() + "none.htm");
    // No report was made, so a save writes no file and its last message has the title "保存失败".
    page_->LW_SaveBtn->click();
    EXPECT_FALSE(FileExists(dir.path() + "none.htm"));
    EXPECT_EQ(prompts.Messages().back().Title, "保存失败");
}

} // namespace
} // namespace korim
