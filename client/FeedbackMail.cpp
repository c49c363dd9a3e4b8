/*
 * Checks a feedback form and turns it into an HTML mail body holding the ticked items, the user's
 * text and the account's registration details. It sends that body to support with the user's
 * address for replies, and it records in system.ini that feedback was offered. SendFeedbackMail
 * builds the body itself and does not call CheckFeedback.
 */
#include "client/FeedbackMail.h"

#include "common/service/MailSender.h"
#include "common/settings/IniValues.h"
#include "platform/Text.h"

#include <algorithm>

namespace korim {

// Indexed by the numbers in FeedbackInput::ticked; FeedbackMailBody ignores numbers outside
// 0..FeedbackItemCount-1.
const char* const FeedbackItems[FeedbackItemCount] = {
    "希望增加新功能",
    "界面不友好，不知道怎么用",
    "如何查机构、找专家",
    "生成报告格式有问题，不符合要求",
    "生成报告内容有问题，不符合规范",
    "忘记密码，无法登录",
    "核心要素导航出错",
    "生成报告长时间没响应或出错",
    "安装注册后有时能用有时不能用",
    "程序启动时循环提示新版本升级",
};

namespace {

// User text as HTML text; its line breaks stay line breaks on the page.
std::string HtmlText(std::string_view text) {
    // Escaping comes first so that the "<br>" added below is not itself escaped.
    std::string escaped = EscapeMarkup(text);
    std::string html;
    html.reserve(escaped.size());
    for (size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (c != '\r' && c != '\n') {
            html += c;
            continue;
        }
        // CRLF, a lone CR and a lone LF each become one "<br>\r\n", so "a\r\nb" gives one break,
        // not two.
        if (c == '\r' && i + 1 < escaped.size() && escaped[i + 1] == '\n')
            ++i;
        html += "<br>\r\n";
    }
    return html;
}

} // namespace

std::string CheckFeedback(const FeedbackInput& input) {
    const std::string description = Trim(input.description);
    // The placeholder text counts as no description, as does text of only whitespace.
    if (description.empty() || description == FeedbackPlaceholder)
        return "请添写详细描述！";
    if (Trim(input.replyMail).empty())
        return "请添写邮件地址！";
    if (Trim(input.telephone).empty())
        return "请添写联系电话！";
    return std::string();
}

std::string FeedbackMailBody(const FeedbackInput& input, const TSysUserInfoRec& account) {
    std::vector<int> ticked = input.ticked;
    // Sorting and dropping duplicates lists each ticked item once, in table order, whatever order
    // it was ticked in.
    std::sort(ticked.begin(), ticked.end());
    ticked.erase(std::unique(ticked.begin(), ticked.end()), ticked.end());
    std::string body = "KORIM用户反馈：<br>";
    for (int item : ticked)
        if (item >= 0 && item < FeedbackItemCount)
            body += std::string(FeedbackItems[item]) + "<br>";
    body += "=========================<br>详细描述：<br><br>" + HtmlText(input.description);
    body += "<br><br>联系邮箱：" + HtmlText(input.replyMail);
    body += "<br><br>联系电话：" + HtmlText(input.telephone);
    body += "<br>=========================<br>注册信息：<br><br>";
    const std::pair<const char*, std::string> lines[] = {
        {"单位名称：", account.unitname},    {"单位地址：", account.unitadd},
        {"单位邮编：", account.unitcode},    {"用户名称：", account.userName},
        {"用户昵称：", account.displayName}, {"e-Mail：", Trim(account.linkmail)},
        {"注册日期：", account.regdate},
    };
    for (const auto& [label, value] : lines)
        body += label + HtmlText(value) + "<br>";
    return body;
}

bool SendFeedbackMail(const FeedbackInput& input, const TSysUserInfoRec& account) {
    // The reply address is trimmed as in the check. The result says only whether the mail went.
    return SendSupportMail(FeedbackMailBody(input, account), FeedbackSubject, Trim(input.replyMail))
        .Sent;
}

bool RecordFeedbackOffered(const std::string& appPath) {
    // Writes feedbackBool=1 in section IsShow. appPath is joined directly to the file name, so it
    // needs its trailing separator.
    return WriteIniValue(appPath + "system.ini", "IsShow", "feedbackBool", "1");
}

} // namespace korim
