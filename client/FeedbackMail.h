#pragma once
// The feedback mail without a window: the common problems offered, the body
// built from the ticks, the description and the account, and its sending to
// the support mailbox.
#include "common/settings/UserInfo.h"

#include <string>
#include <vector>

namespace korim {

// The common problems, in the list's order.
inline constexpr int FeedbackItemCount = 10;
extern const char* const FeedbackItems[FeedbackItemCount];
inline constexpr int ForgotPasswordItem = 5;
inline constexpr int ReportTroubleItem = 7;

inline constexpr const char* FeedbackPlaceholder = "(在此填写反馈问题详细描述)";
inline constexpr const char* ForgotPasswordText =
    "忘记用户名称或用户密码，请将用户信息发送到下面邮箱：";
inline constexpr const char* FeedbackSubject = "Velmora-信息反馈";

struct FeedbackInput {
    std::vector<int> ticked; // item numbers
    std::string description;
    std::string replyMail;
    std::string telephone;
};

// The first check that fails ("请添写详细描述！", "请添写邮件地址！",
// "请添写联系电话！"); "" when the mail may go.
std::string CheckFeedback(const FeedbackInput& input);

// The HTML body. What the user typed and what the account holds is escaped,
// so it shows as text and cannot add markup.
std::string FeedbackMailBody(const FeedbackInput& input, const TSysUserInfoRec& account);

// Sends the feedback to the support mailbox with the reply address given;
// true when the server accepted it.
bool SendFeedbackMail(const FeedbackInput& input, const TSysUserInfoRec& account);

// Marks the feedback offer as made: [IsShow] feedbackBool = 1 in system.ini of
// the folder; false when the file could not be written.
bool RecordFeedbackOffered(const std::string& appPath);

} // namespace korim
