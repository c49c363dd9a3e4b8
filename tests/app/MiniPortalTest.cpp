// The mini portal against the stand-in's news server: the signed-in user's
// page, the window's own short message when the page cannot be had, and
// where the window stands.
#include "app/home/MiniPortal.h"
#include "common/settings/Settings.h"
#include "common/settings/UserInfo.h"
#include "platform/Text.h"
#include "platform/gui/Browser.h"
#include "platform/gui/QtText.h"
#include "tests/app/AppFixture.h"
#include "tests/support/gui/QtTestSupport.h"
#include "testservice/HomeEndpoints.h"

#include <QScreen>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <cstdlib>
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

// The main window opens it, wherever that window stands; with no window
// manager to place it, it stands at the screen's centre all the same.
TEST_F(MiniPortalTest, ItOpensAtTheScreensCentreWhereverTheMainWindowIs) {
    QWidget owner;
    owner.setGeometry(0, 0, 320, 240);
    owner.show();
    auto* mini = new TFMINI(&owner);
    mini->show();
    ASSERT_TRUE(PumpQtUntil([&] { return mini->isVisible(); }));
    const QRect screen = owner.screen()->geometry();
    const QRect frame = mini->frameGeometry();
    EXPECT_EQ(mini->size(), QSize(643, 500));
    // As much room on either side, but for an odd pixel.
    const auto where = [&] {
        return std::to_string(frame.x()) + "," + std::to_string(frame.y()) + " " +
               std::to_string(frame.width()) + "x" + std::to_string(frame.height()) + " on " +
               std::to_string(screen.width()) + "x" + std::to_string(screen.height());
    };
    EXPECT_LE(std::abs((frame.left() - screen.left()) - (screen.right() - frame.right())), 1)
        << where();
    EXPECT_LE(std::abs((frame.top() - screen.top()) - (screen.bottom() - frame.bottom())), 1)
        << where();
    mini->close();
}

} // namespace
} // namespace korim
