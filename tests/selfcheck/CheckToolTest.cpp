// The self-check window's behaviour without the window: a scan on a worker
// reaching the view section by section, and the report mailed once per scan.
#include "selfcheck/CheckTool.h"
#include "common/settings/UserInfo.h"
#include "platform/Text.h"
#include "tests/selfcheck/SelfCheckFixture.h"
#include "tests/support/StandInProgram.h"
#include "tests/support/UiLoop.h"

#include <gtest/gtest.h>

namespace korim::test {
namespace {

class FakeView : public CheckToolView {
public:
    void ClearReport() override {
        lines.clear();
        ++clears;
    }
    void AppendLines(const std::vector<std::string>& section) override {
        lines.insert(lines.end(), section.begin(), section.end());
        ++appends;
    }
    void SetButtonsEnabled(bool enabled) override { buttons.push_back(enabled); }

    std::vector<std::string> lines;
    int clears = 0;
    int appends = 0;
    std::vector<bool> buttons;
};

class CheckToolTest : public SelfCheckFixture {
protected:
    void SetUp() override {
        SelfCheckFixture::SetUp();
        PutClient({5, 0, 0, 1});
        tool.emplace(view, [this] { return Inputs(); });
    }
    void TearDown() override {
        tool.reset();
        SelfCheckFixture::TearDown();
    }

    void Wait() {
        ASSERT_TRUE(loop.PumpUntil([this] { return !tool->Busy(); }));
    }
    void ScanAndWait() {
        tool->Scan();
        EXPECT_TRUE(tool->Busy());
        Wait();
    }
    void MailAndWait() {
        tool->Mail();
        Wait();
    }
    std::vector<std::string> Asked() const {
        std::vector<std::string> texts;
        for (const MessagePrompt& prompt : prompts->Messages())
            texts.push_back(prompt.Text);
        return texts;
    }

    TestUiLoop loop;
    FakeView view;
    std::optional<CheckTool> tool;
};

TEST_F(CheckToolTest, ScanFillsTheViewSectionBySection) {
    ScanAndWait();
    EXPECT_EQ(view.clears, 1);
    EXPECT_EQ(view.appends, 9);
    ASSERT_FALSE(view.lines.empty());
    EXPECT_EQ(view.lines.back(), "检测完毕！");
    EXPECT_EQ(tool->ReportText(), Join(view.lines, "\r\n"));
    // Buttons off for the scan and on again at its end.
    EXPECT_EQ(view.buttons, (std::vector<bool>{false, true}));
}

TEST_F(CheckToolTest, ReportIsMailedOncePerScan) {
    TSysUserInfoRec account;
    account.unitname = "测试<单位>";
    SysUserInfoRec.Set(account);
    sink.requireLogin(DefaultSupportMailbox, DefaultSupportMailPassword);

    MailAndWait();
    EXPECT_EQ(Asked(), std::vector<std::string>{"请先生成检测报告！"});
    EXPECT_TRUE(sink.messages().empty());

    ScanAndWait();
    MailAndWait();
    ASSERT_EQ(sink.messages().size(), 1u);
    const SmtpMessage m = sink.messages()[0];
    EXPECT_EQ(m.mailFrom, DefaultSupportMailbox);
    EXPECT_EQ(m.recipients, std::vector<std::string>{DefaultSupportMailbox});
    const std::string body = Utf8Decode(m.body());
    EXPECT_EQ(body, CheckMailBody(tool->ReportText(), account));
    EXPECT_NE(body.find("单位名称：测试&lt;单位&gt;<br>"), std::string::npos);
    EXPECT_NE(body.find("<br>检测完毕！<br>"), std::string::npos);
    EXPECT_TRUE(tool->ReportSent());

    MailAndWait();
    EXPECT_EQ(sink.messages().size(), 1u);
    EXPECT_EQ(Asked(), (std::vector<std::string>{"请先生成检测报告！",
                                                 "已经提交检测报告，非常感谢您的反馈！",
                                                 "请不要重复提交检测报告！"}));

    // A new scan may be mailed again.
    ScanAndWait();
    EXPECT_FALSE(tool->ReportSent());
    MailAndWait();
    EXPECT_EQ(sink.messages().size(), 2u);
}

TEST_F(CheckToolTest, FailedMailKeepsTheReportForAnotherTry) {
    ScanAndWait();
    sink.setFault(SmtpSink::Fault::RejectLogin);
    MailAndWait();
    EXPECT_FALSE(tool->ReportSent());
    EXPECT_EQ(Asked(),
              std::vector<std::string>{
                  "提交检测报告失败，请复制检测报告内容，并以其它方式反馈给KORIM产品开发小组"});
    EXPECT_EQ(view.lines.back(), "检测完毕！");

    sink.setFault(SmtpSink::Fault::None);
    MailAndWait();
    EXPECT_TRUE(tool->ReportSent());
    EXPECT_EQ(sink.messages().size(), 1u);
}

TEST_F(CheckToolTest, PressesWhileBusyAreIgnored) {
    tool->Scan();
    tool->Scan();
    tool->Mail();
    Wait();
    EXPECT_EQ(view.clears, 1);
    EXPECT_TRUE(prompts->Messages().empty());
    EXPECT_EQ(service.requestsTo(CheckDataPath).size(), 1u);
}

TEST_F(CheckToolTest, ClosingDuringAScanStopsIt) {
    service.setFault("/ini/korimlu.htm", ServiceFault::Delay(500));
    tool->Scan();
    loop.Pump();
    tool.reset(); // waits for the worker, which stops at its next step
    const size_t seen = view.lines.size();
    loop.Pump();
    EXPECT_EQ(view.lines.size(), seen);
    EXPECT_TRUE(service.requestsTo(CheckDataPath).empty());
}

// The self-check report mailed as a user of `make run` or `make service`
// mails it: the stand-in program started as the Makefile starts it (service
// and mail server on the ports asked for, the program folder's system.ini
// pointed at both), and the tool reading that system.ini.
TEST_F(CheckToolTest, TheReportIsMailedToTheStandInProgramsMailServer) {
    const std::string ini = program.path() + "system.ini";
    StandInProgram standIn(KORIM_TESTSERVICE,
                           {"--port", "0", "--smtp-port", "0", "--hosts-ini", ini});
    ASSERT_TRUE(standIn.Ready()) << standIn.Output();
    LoadSystemSettings(ini);
    ASSERT_EQ(MailServer.Get(), standIn.MailHostAndPort());
    ASSERT_NE(MailServer.Get(), sink.hostAndPort());

    ScanAndWait();
    MailAndWait();
    EXPECT_TRUE(tool->ReportSent());
    EXPECT_EQ(Asked(), std::vector<std::string>{"已经提交检测报告，非常感谢您的反馈！"});
    EXPECT_TRUE(sink.messages().empty());
}

} // namespace
} // namespace korim::test
