/*
 * Checks the report-log calls against a fixture that records each service request.
 * PostReportLogCreate must send one request of type slc to the user factory path. That request
 * carries the user's regid as rid, the uid, and the text passed through Utf8Encode exactly once as
 * sconf, and the call returns a positive entry id. PostReportLogUpdate sends type slu with that id
 * as sid and returns 1 the first time. Any answer that holds no number makes both calls return 0.
 */
#include "common/service/ReportLog.h"

#include "common/settings/UserInfo.h"
#include "platform/Text.h"
#include "tests/common/ServiceSettingsFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace korim {
namespace {

// Every request these tests inspect goes to this path; requestsTo returns the fixture's recorded
// requests to it in the order they were sent.
constexpr const char* UserPath = "/es/UserFactory.ashx";

class ReportLogTest : public test::ServiceSettingsFixture {
protected:
    // Fixed uid and regid let the uid and rid fields be compared as plain decimal strings, "4711"
    // and "815".
    void SetUp() override {
        ServiceSettingsFixture::SetUp();
        user.uid = 4711;
        user.regid = 815;
    }
    TSysUserInfoRec user;
};

TEST_F(ReportLogTest, OpensWithTheAccountAndTheTextEncodedOnceAndClosesThatEntry) {
    // Non-ASCII text mixed with =, %, + and ; means any extra or missing encoding step makes sconf
    // differ from a single Utf8Encode of the same text.
    const std::string text = "3;主题词=纳米 100%材料+涂层;";
    const int id = PostReportLogCreate(user, text);
    ASSERT_GT(id, 0);

    const auto opened = service.requestsTo(UserPath);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].field("type"), "slc");
    EXPECT_EQ(opened[0].field("rid"), "815");
    EXPECT_EQ(opened[0].field("uid"), "4711");
    EXPECT_EQ(opened[0].field("sconf"), Utf8Encode(text));

    EXPECT_EQ(PostReportLogUpdate(id), 1);
    const auto closed = service.requestsTo(UserPath);
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_EQ(closed[1].field("type"), "slu");
    EXPECT_EQ(closed[1].field("sid"), std::to_string(id));
    // The stand-in closes an entry once.
    EXPECT_EQ(PostReportLogUpdate(id), 0);
}

TEST_F(ReportLogTest, EachRunGetsItsOwnEntry) {
    const int first = PostReportLogCreate(user, "1;机构名称=甲;");
    const int second = PostReportLogCreate(user, "2;人物=乙;");
    EXPECT_GT(first, 0);
    EXPECT_NE(first, second);
}

TEST_F(ReportLogTest, AnAnswerThatIsNoNumberGivesZero) {
    // An empty body, a plain word and an XML wrapper around a number all lack a bare leading
    // integer, so each must give 0 from both calls; the body is streamed into the failure message
    // to name the failing case.
    for (const char* body : {"", "error", "<Result>1</Result>"}) {
        AnswerAlways(UserPath, body);
        EXPECT_EQ(PostReportLogCreate(user, "3;"), 0) << body;
        EXPECT_EQ(PostReportLogUpdate(7), 0) << body;
    }
}

} // namespace
} // namespace korim
