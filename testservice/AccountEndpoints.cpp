/*
 * Answers account-service requests about one fixed account. AnswerAccountRequest picks a reply by
 * the request's "type" field and compares the request's uid with the account's id; for sign-in and
 * online checks it also compares the regid. Each reply is either a "1"/"0" flag or an XML record
 * built from the field table, and TextReply encodes it as UTF-8. Any other type gives nullopt.
 */
#include "testservice/AccountEndpoints.h"

#include "platform/Text.h"

#include <string>
#include <string_view>
#include <utility>

// The record is program text (GBK literals); the answers are UTF-8.
namespace korim::standin {

namespace {

using Field = std::pair<std::string_view, std::string_view>;

// Table order is the element order of the XML record; the regid value here equals
// TestAccountRegId.
const Field TestAccountFields[] = {
    {"regid", "71"},
    {"unitname", "星河理工大学图书馆"},
    {"unitadd", "北京市海淀区学院路37号"},
    {"unitcode", "100083"},
    {"userName", TestAccountUserName},
    {"displayName", "李明"},
    {"userPass", TestAccountPassword},
    {"sex", "0"},
    {"linkmail", "demo@example.org"},
    {"regdate", "2010-03-15 09:30:00"},
    {"regip", "127.0.0.1"},
    {"adminid", "3"},
    {"state", "1"},
};

ServiceReply TextReply(std::string_view programText) {
    ServiceReply reply;
    reply.body = Utf8Encode(programText);
    return reply;
}

std::string AccountRecordXml() {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><UserInfo><Result>1</Result>";
    xml += "<uid>" + IntToStr(TestAccountId) + "</uid>";
    for (const auto& [name, value] : TestAccountFields)
        xml += "<" + std::string(name) + ">" + EscapeMarkup(value) + "</" + std::string(name) + ">";
    return xml + "</UserInfo>";
}

bool IsTestAccount(const ServiceRequest& request) {
    // A missing or non-numeric uid reads as 0, so it never matches 1001.
    return StrToIntDef(request.field("uid"), 0) == TestAccountId;
}

bool IsTestRegistration(const ServiceRequest& request) {
    return IsTestAccount(request) && StrToIntDef(request.field("regid"), 0) == TestAccountRegId;
}

const char* Flag(bool accepted) {
    return accepted ? "1" : "0";
}

} // namespace

// The type comparison is exact and case-sensitive; "su" and "od" check only the uid.
std::optional<ServiceReply> AnswerAccountRequest(const ServiceRequest& request) {
    const std::string type = request.field("type");
    if (type == "sg") {
        return TextReply(IsTestAccount(request) ? AccountRecordXml()
                                                : "<UserInfo><Result>0</Result></UserInfo>");
    }
    if (type == "su" || type == "od")
        return TextReply(Flag(IsTestAccount(request)));
    if (type == "llc" || type == "odcheck")
        return TextReply(Flag(IsTestRegistration(request)));
    return std::nullopt;
}

} // namespace korim::standin
