// The mini portal against the stand-in's news server: the signed-in user's
// page, and the window's own short message when the page cannot be had.
#include "app/home/MiniPortal.h"
#include "common/settings/Settings.h"
#include "common/settings/UserInfo.h"
#include "platform/Text.h"
#include "platform/gui/Browser.h"
#include "platform/gui/QtText.h"
#include "tests/app/AppFixture.h"
#include "tests/support/gui/QtTestSupport.h"
#include "testservice/HomeEndpoints.h"

#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace korim {
namespace {

using test::PumpQtUntil;

class MiniPortalTest : public test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        SysUserInfoRec.Update([](TSysUserInfoRec& record) { record.userName = "李 明"; });
    }

    // The text of the page shown once a load has ended (program text).
    static std::optional<std::string> ShownText(TFMINI& mini) {
        if (!PumpQtUntil([&] { return mini.wb1->LoadsEnded() > 0 && !mini.wb1->Loading(); }))
            return std::nullopt;
        std::optional<std::string> text;
        mini.wb1->page()->toPlainText([&](const QString& plain) { text = FromQString(plain); });
        PumpQtUntil([&] { return text.has_value(); });
        return text;
    }
};

TEST_F(MiniPortalTest, TheUsersPageComesFromTheNewsServer) {
    TFMINI mini;
    mini.show();
    const std::optional<std::string> text = ShownText(mini);
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(mini.wb1->LastLoadOk());
    EXPECT_NE(text->find(standin::MiniPortalGreeting("李 明")), std::string::npos) << *text;
    const auto asked = service.requestsTo(standin::MiniPortalPath);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].queryField("uname"), Utf8Encode("李 明"));
}

TEST_F(MiniPortalTest, APageThatCannotBeHadShowsTheWindowsOwnMessage) {
    NewsHost.Set("127.0.0.1:1"); // nothing listens there
    TFMINI mini;
    mini.show();
    // The failed load ends first; the window's own page follows it.
    ASSERT_TRUE(PumpQtUntil([&] { return mini.wb1->LoadsEnded() >= 2 && !mini.wb1->Loading(); }));
    EXPECT_TRUE(mini.wb1->LastLoadOk());
    const std::optional<std::string> text = ShownText(mini);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(Trim(*text), MiniPortalUnavailable);
}

} // namespace
} // namespace korim
