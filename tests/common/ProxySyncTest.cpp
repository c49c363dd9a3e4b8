/*
 * Runs SyncProxyWithDesktop over a table of cases. Each case writes system.ini with a saved proxy,
 * saved:8080, and a useProxy value. It sets the process proxy the desktop is taken to give, queues
 * the user's answer and passes a dialog callback. Afterwards it compares the question asked, the
 * dialog calls, useProxy in the file, ProxyEnabled and the resulting process proxy with the case.
 */
#include "common/service/ProxySync.h"
#include "common/service/ProxySettings.h"
#include "common/settings/IniValues.h"
#include "common/settings/Settings.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "tests/support/NamedCases.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korim {
namespace {

// Asked when the file uses a proxy but the desktop gives none.
constexpr const char* DesktopDropped = "检测到IE已取消代理上网方式,是否与IE上网方式同步？";
// Asked when the desktop gives a proxy the file does not use.
constexpr const char* DesktopUses = "系统检测到IE浏览器使用代理上网，是否启用代理？";

struct Case {
    const char* name;
    const char* desktopProxy; // the process proxy the desktop gives; "" none
    const char* useProxy;     // system.ini [proxy] useProxy
    // The queued answer to the question; empty when no question is expected.
    std::optional<PromptAnswer> answer;
    // What the dialog callback returns, and whether it writes the desktop's proxy into system.ini
    // and reloads the settings.
    bool dialogSaves;
    // expected
    const char* question; // nullptr: none asked
    bool dialogShown;
    const char* useProxyAfter;
    bool enabledAfter;
    const char* processProxyAfter;
};
using test::PrintTo;

// When both use a proxy, no question is asked and the process ends with the saved one. When the
// user accepts but the dialog does not save, useProxy stays 0 and the desktop's proxy stays in
// force.
const Case Cases[] = {
    {"DesktopDroppedItAndTheUserFollows", "", "1", PromptAnswer::Ok, false, DesktopDropped, false,
     "0", false, ""},
    {"DesktopDroppedItAndTheUserKeepsIt", "", "1", PromptAnswer::Cancel, false, DesktopDropped,
     false, "1", true, ""},
    {"NeitherUsesOne", "", "0", std::nullopt, false, nullptr, false, "0", false, ""},
    {"BothUseOneAndTheSavedOneWins", "desk:3128", "1", std::nullopt, false, nullptr, false, "1",
     true, "saved:8080"},
    {"DesktopUsesOneAndTheDialogSaves", "desk:3128", "0", PromptAnswer::Ok, true, DesktopUses, true,
     "1", true, "desk:3128"},
    {"DesktopUsesOneAndTheDialogIsLeft", "desk:3128", "0", PromptAnswer::Ok, false, DesktopUses,
     true, "0", false, "desk:3128"},
    {"DesktopUsesOneAndTheUserDeclines", "desk:3128", "0", PromptAnswer::Cancel, false, DesktopUses,
     false, "0", false, "desk:3128"},
};

class ProxySyncTest : public ::testing::TestWithParam<Case> {
protected:
    // The test sets a process-wide proxy, so it is reset after every case.
    void TearDown() override { ResetProcessProxy(); }
    test::ScopedSettings settings;
    test::TempDir dir;
};

TEST_P(ProxySyncTest, FollowsTheDesktopAsTheUserChooses) {
    const Case& c = GetParam();
    AppPath.Set(dir.path());
    const std::string systemIni = dir.path() + "system.ini";
    ASSERT_TRUE(WriteFileBytes(systemIni, std::string("[proxy]\r\nuseProxy=") + c.useProxy +
                                              "\r\nproxyServer=saved\r\nproxyPort=8080\r\n"));
    SetProcessProxy(c.desktopProxy);
    PromptScript prompts;
    if (c.answer)
        prompts.QueueAnswer(*c.answer);
    std::vector<std::pair<std::string, int>> dialogs;

    // The callback receives the desktop proxy's host and port, desk and 3128 here, and returns
    // whether the dialog saved.
    SyncProxyWithDesktop([&](const std::string& host, int port) {
        dialogs.emplace_back(host, port);
        // Saved as it opens: the desktop's proxy, turned on,
        // written and reloaded.
        if (c.dialogSaves) {
            EXPECT_TRUE(WriteIniValue(systemIni, "proxy", "useProxy", "1"));
            EXPECT_TRUE(WriteIniValue(systemIni, "proxy", "proxyServer", host));
            EXPECT_TRUE(WriteIniValue(systemIni, "proxy", "proxyPort", IntToStr(port)));
            LoadProxySettings();
        }
        return c.dialogSaves;
    });

    const std::vector<MessagePrompt> asked = prompts.Messages();
    if (c.question) {
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].Text, c.question);
        EXPECT_EQ(asked[0].Title, "询问");
        EXPECT_EQ(asked[0].Buttons, PromptButtons::OkCancel);
    } else {
        EXPECT_TRUE(asked.empty());
    }
    if (c.dialogShown)
        EXPECT_EQ(dialogs, (std::vector<std::pair<std::string, int>>{{"desk", 3128}}));
    else
        EXPECT_TRUE(dialogs.empty());
    // Only a dialog that saves turns useProxy on; accepting the question alone does not change the
    // file.
    EXPECT_EQ(ReadIniValue(systemIni, "proxy", "useProxy"), c.useProxyAfter);
    EXPECT_EQ(ProxyEnabled.load(), c.enabledAfter);
    EXPECT_EQ(QueryIEProxy(), c.processProxyAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProxySyncTest, ::testing::ValuesIn(Cases), test::CaseName());

} // namespace
} // namespace korim
