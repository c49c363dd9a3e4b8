#include "reportengine/sections/OpeMyGuanZ.h"

#include "common/mainwindow/MainWindow.h"
#include "common/settings/Settings.h"
#include "common/settings/UserInfo.h"
#include "platform/Text.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/UiLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace korim {
namespace {

class WatchRequestTest : public test::ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        ServiceHost.Set(service.hostAndPort());
        SysUserInfoRec.Update([](TSysUserInfoRec& user) { user.uid = 4711; });
        window->SetUi(&ui);
    }
    void TearDown() override {
        // The fake UI is detached before the base teardown, so the window holds no pointer to it
        // once the fixture member goes.
        window->SetUi(nullptr);
        ServiceFixture::TearDown();
    }

    // Runs one request to its end, pumping the UI thread meanwhile.
    void RunRequest(const std::string& kind, const std::string& keywords,
                    const std::string& expression) {
        const std::shared_ptr<TOpeMyGuanZ> thread =
            TOpeMyGuanZ::Create(kind, keywords, expression, window, 2000);
        ASSERT_TRUE(loop.PumpUntil([&] { return thread->Finished(); }));
    }

    test::TestUiLoop loop;
    test::FakeMainWindowUi ui;
    std::shared_ptr<MainWindow> window = std::make_shared<MainWindow>();

private:
    test::ScopedSettings settings_;
};

TEST_F(WatchRequestTest, SendsTheFieldsInOrderAsUtf8) {
    RunRequest("5", "储能+电池", "(储能+蓄能)*电池");
    const std::vector<ServiceRequest> sent = service.requestsTo(WatchListPath);
    ASSERT_EQ(sent.size(), 1u);
    const ServiceRequest& r = sent[0];
    EXPECT_EQ(r.method, "POST");
    // The double slash is part of the expected path and is compared as sent.
    EXPECT_EQ(r.path, "/es//AttentionFactory.ashx");
    EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
    const FieldList expected = {{"type", "isatt"},
                                {"uid", "4711"},
                                {"AType", "5"},
                                {"AKeywords", Utf8Encode("储能+电池")},
                                {"ExpandStr", Utf8Encode("(储能+蓄能)*电池")}};
    // FieldList is compared whole, so the field order matters as well as the values.
    EXPECT_EQ(r.fields, expected);
    // "+" travels percent-encoded like every form value, never as "~^~".
    EXPECT_NE(r.body.find("AKeywords=%E5%82%A8%E8%83%BD%2B%E7%94%B5%E6%B1%A0"), std::string::npos);
    EXPECT_EQ(r.body.find("~^~"), std::string::npos);
    ASSERT_EQ(ui.popups.size(), 1u);
    EXPECT_EQ(ui.popups[0], WatchAddedMessage);
}

TEST_F(WatchRequestTest, OnlyAReplyOfExactlyOneShowsThePopup) {
    struct Case {
        std::string reply;
        size_t popups;
    };
    // The reply is not trimmed. A leading space, a trailing CRLF, "0", an empty body and "11" all
    // give no popup.
    const Case cases[] = {{"1", 1}, {" 1", 0}, {"1\r\n", 0}, {"0", 0}, {"", 0}, {"11", 0}};
    for (const Case& c : cases) {
        ui.popups.clear();
        // By value: a late server thread may still answer after the case ends.
        service.handle(WatchListPath, [body = c.reply](const ServiceRequest&) {
            ServiceReply reply;
            reply.body = body;
            return reply;
        });
        RunRequest("2", "清华大学", "(清华大学)");
        EXPECT_EQ(ui.popups.size(), c.popups) << "reply \"" << c.reply << "\"";
    }
}

TEST_F(WatchRequestTest, FailedPostIsRepeatedOnceThenGivenUpSilently) {
    struct Case {
        const char* name;
        ServiceFault fault;
        size_t requests;
        size_t popups;
    };
    // A fault without times() hits both tries, so 2 requests are made and no popup appears. With
    // times(1), the second try goes through and shows the popup.
    const Case cases[] = {
        {"error status twice", ServiceFault::HttpStatus(500), 2, 0},
        {"dropped twice", ServiceFault::DropConnection(), 2, 0},
        {"dropped once", ServiceFault::DropConnection().times(1), 2, 1},
    };
    for (const Case& c : cases) {
        service.clearRequests();
        ui.popups.clear();
        service.setFault(WatchListPath, c.fault);
        RunRequest("1", "张三", "(张三)");
        // Faults are cleared after each run so the next case starts with a working endpoint.
        service.clearFaults();
        EXPECT_EQ(service.requestsTo(WatchListPath).size(), c.requests) << c.name;
        EXPECT_EQ(ui.popups.size(), c.popups) << c.name;
    }
}

TEST_F(WatchRequestTest, StandInRefusesWhatTheClientWouldNotSend) {
    struct Case {
        const char* name;
        int uid;
        std::string kind;
        std::string keywords;
        size_t popups;
    };
    const Case cases[] = {{"no account", 0, "5", "储能", 0},
                          {"unknown kind", 4711, "4", "储能", 0},
                          {"nothing watched", 4711, "3", "  ", 0},
                          {"discipline", 4711, "3", "TP3", 1}};
    for (const Case& c : cases) {
        ui.popups.clear();
        // The user id is changed per case, and the request thread reads it when it builds the
        // form.
        SysUserInfoRec.Update([&](TSysUserInfoRec& user) { user.uid = c.uid; });
        RunRequest(c.kind, c.keywords, "x");
        EXPECT_EQ(ui.popups.size(), c.popups) << c.name;
    }
}

} // namespace
} // namespace korim
