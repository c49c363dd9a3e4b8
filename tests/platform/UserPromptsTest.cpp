#include "platform/UserPrompts.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace korim {
namespace {

TEST(UserPrompts, AScriptAnswersQuestionsAndFileDialogsInOrder) {
    PromptScript script;
    script.QueueAnswer(PromptAnswer::Yes);
    script.QueueFileName("/tmp/报告.doc");
    script.QueueFileName(std::nullopt);

    const MessagePrompt question{PromptIcon::Question, PromptButtons::YesNoCancel, "询问",
                                 "报告尚未保存，是否保存？"};
    EXPECT_EQ(ShowMessage(question), PromptAnswer::Yes);
    // Nothing queued any more: the answer that changes nothing.
    EXPECT_EQ(ShowMessage(question), PromptAnswer::Cancel);
    ShowInfoBox("报告已保存");

    const FilePrompt save{true, "保存报告", "/tmp/", "报告.doc", "Word 文档 (*.doc)|*.doc"};
    EXPECT_EQ(AskFileName(save), std::optional<std::string>("/tmp/报告.doc"));
    EXPECT_EQ(AskFileName(save), std::nullopt); // cancelled
    EXPECT_EQ(AskFileName(save), std::nullopt); // nothing queued

    EXPECT_EQ(
        script.Messages(),
        (std::vector<MessagePrompt>{
            question, question, {PromptIcon::Information, PromptButtons::Ok, "", "报告已保存"}}));
    EXPECT_EQ(script.FileDialogs(), (std::vector<FilePrompt>{save, save, save}));
}

TEST(UserPrompts, SeveralFilesComeFromTheSameQueueInOrder) {
    PromptScript script;
    script.QueueFileNames({"/tmp/甲.htm", "/tmp/乙.doc"});
    script.QueueFileName("/tmp/丙.htm");
    script.QueueFileNames({});
    script.QueueFileNames({"/tmp/丁.htm", "/tmp/戊.htm"});

    const FilePrompt open{false, "选择报告比较文件", "", "", "所有文件[*.*]|*.*"};
    EXPECT_EQ(AskFileNames(open), (std::vector<std::string>{"/tmp/甲.htm", "/tmp/乙.doc"}));
    // A one-file answer serves a dialog for several, and the other way round
    // the first of several serves a dialog for one.
    EXPECT_EQ(AskFileNames(open), std::vector<std::string>{"/tmp/丙.htm"});
    EXPECT_TRUE(AskFileNames(open).empty()); // cancelled
    EXPECT_EQ(AskFileName(open), std::optional<std::string>("/tmp/丁.htm"));
    EXPECT_TRUE(AskFileNames(open).empty()); // nothing queued
    EXPECT_EQ(script.FileDialogs(), (std::vector<FilePrompt>(5, open)));
}

// A save dialog's name without an extension takes that of the type chosen
// in it; a typed extension stands.
TEST(UserPrompts, ASaveDialogsNameTakesTheExtensionOfTheTypeChosen) {
    const std::string reports = "报告文件 (*.htm)|*.htm|档案文件 (*.mht)|*.mht";
    const struct {
        const char* name;
        const char* type;
        const char* filter;
        const char* given;
    } cases[] = {
        {"/tmp/报告", "档案文件 (*.mht)", reports.c_str(), "/tmp/报告.mht"},
        {"/tmp/报告", "报告文件 (*.htm)", reports.c_str(), "/tmp/报告.htm"},
        {"/tmp/报告", "", reports.c_str(), "/tmp/报告.htm"}, // the type it opened with
        {"/tmp/报告.htm", "档案文件 (*.mht)", reports.c_str(), "/tmp/报告.htm"},
        {"/tmp/报告.txt", "档案文件 (*.mht)", reports.c_str(), "/tmp/报告.txt"},
        {"/tmp/v1.2/报告", "档案文件 (*.mht)", reports.c_str(), "/tmp/v1.2/报告.mht"},
        {"/tmp/报告", "其他 (*.pdf)", reports.c_str(), "/tmp/报告"},
        {"/tmp/报告", "", "创新报告|*.doc;*.docx", "/tmp/报告.doc"},
        {"/tmp/报告", "", "所有文件[*.*]|*.*", "/tmp/报告"},
        {"/tmp/报告", "", "网页|*.htm*", "/tmp/报告"},
        {"/tmp/报告", "", "", "/tmp/报告"},
        {"", "档案文件 (*.mht)", reports.c_str(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameWithChosenType({c.name, c.type}, c.filter), c.given)
            << c.name << " as " << c.type << " of " << c.filter;

    // The answer of a save dialog comes so; an open dialog's name is as chosen.
    PromptScript script;
    script.QueueFileName("/tmp/报告", "档案文件 (*.mht)");
    script.QueueFileName("/tmp/报告", "档案文件 (*.mht)");
    EXPECT_EQ(AskFileName({true, "", "/tmp/", "报告", reports}),
              std::optional<std::string>("/tmp/报告.mht"));
    EXPECT_EQ(AskFileName({false, "", "/tmp/", "", reports}),
              std::optional<std::string>("/tmp/报告"));
}

TEST(UserPrompts, CautiousAnswersAgreeToNothing) {
    struct Case {
        PromptButtons buttons;
        PromptAnswer answer;
    };
    const std::vector<Case> cases = {{PromptButtons::Ok, PromptAnswer::Ok},
                                     {PromptButtons::OkCancel, PromptAnswer::Cancel},
                                     {PromptButtons::YesNo, PromptAnswer::No},
                                     {PromptButtons::YesNoCancel, PromptAnswer::Cancel}};
    for (const Case& c : cases) {
        EXPECT_EQ(CautiousAnswer(c.buttons), c.answer);
        // Without prompts installed nobody can agree either.
        EXPECT_EQ(ShowMessage({PromptIcon::Warning, c.buttons, "提示", "x"}), c.answer);
    }
    EXPECT_EQ(AskFileName({}), std::nullopt);
    EXPECT_TRUE(AskFileNames({}).empty());
}

// A folder dialog: the scripted answers in order, then cancelled; without a
// person (no prompts, or console prompts) it is cancelled and the console says
// it.
TEST(UserPrompts, FolderDialogsAnsweredByScriptOrCancelled) {
    StatusCapture trace;
    EXPECT_EQ(AskFolder({"请指定文件夹", "/tmp/"}), std::nullopt); // nothing installed
    {
        PromptScript script;
        script.QueueFolder("/tmp/报告");
        script.QueueFolder(std::nullopt);
        const FolderPrompt ask{"请指定文件夹", "/tmp/"};
        EXPECT_EQ(AskFolder(ask), std::optional<std::string>("/tmp/报告"));
        EXPECT_EQ(AskFolder(ask), std::nullopt); // cancelled
        EXPECT_EQ(AskFolder(ask), std::nullopt); // nothing queued
        EXPECT_EQ(script.FolderDialogs(), (std::vector<FolderPrompt>(3, ask)));
        EXPECT_TRUE(script.FileDialogs().empty());
    }
    ScopedConsolePrompts console;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(AskFolder({"请指定文件夹", "/tmp/"}), std::nullopt);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), Utf8Encode("请指定文件夹: /tmp/\n"));
    EXPECT_EQ(trace.Texts(StatusKind::Trace).size(), 1u);
}

TEST(UserPrompts, ScriptsNestAndPutBackThePromptsBefore) {
    PromptScript outer;
    {
        PromptScript inner;
        inner.QueueAnswer(PromptAnswer::Ok);
        EXPECT_EQ(ShowMessage({PromptIcon::Error, PromptButtons::OkCancel, "错误", "a"}),
                  PromptAnswer::Ok);
        EXPECT_EQ(inner.Messages().size(), 1u);
    }
    // A box asked from another thread reaches the same prompts.
    std::thread([] { ShowInfoBox("b"); }).join();
    ASSERT_EQ(outer.Messages().size(), 1u);
    EXPECT_EQ(outer.Messages()[0].Text, "b");
}

// A run nobody watches: every box is said on standard error and in the
// trace, answered cautiously at once, and the prompts before come back.
TEST(UserPrompts, ConsolePromptsSayTheBoxAndAgreeToNothing) {
    PromptScript outer;
    StatusCapture trace;
    {
        ScopedConsolePrompts console;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(ShowMessage({PromptIcon::Question, PromptButtons::OkCancel, "系统升级",
                               "检测到新版本，现在升级？"}),
                  PromptAnswer::Cancel);
        EXPECT_EQ(ShowMessage({PromptIcon::Question, PromptButtons::YesNo, "", "覆盖？"}),
                  PromptAnswer::No);
        ShowInfoBox("连接服务器出错！\r可能是网络连接问题");
        EXPECT_EQ(AskFileName({true, "保存报告", "", "a.doc", ""}), std::nullopt);
        EXPECT_TRUE(AskFileNames({false, "打开报告", "", "", ""}).empty());
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, Utf8Encode("系统升级: 检测到新版本，现在升级？\n覆盖？\n"
                                   "连接服务器出错！ 可能是网络连接问题\n保存报告: a.doc\n"
                                   "打开报告: \n"));
    }
    const std::vector<std::string> lines = trace.Texts(StatusKind::Trace);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[2].find("连接服务器出错！ 可能是网络连接问题"), std::string::npos);
    EXPECT_TRUE(outer.Messages().empty());
    ShowInfoBox("after");
    EXPECT_EQ(outer.Messages().size(), 1u);
}

} // namespace
} // namespace korim
