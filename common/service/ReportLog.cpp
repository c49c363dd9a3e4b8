/*
 * Posts the report log's opening and closing requests to the account service as "key=value" lines.
 * Each answer is read as a number: PostReportLogCreate sends the account's ids and description,
 * and PostReportLogUpdate sends the entry id.
 */
#include "common/service/ReportLog.h"

#include "common/service/ServicePoster.h"
#include "common/settings/UserInfo.h"
#include "platform/StringList.h"
#include "platform/Text.h"

namespace korim {

namespace {

constexpr int AccountService = 3;

int PostForNumber(TStringList& lines) {
    // An answer that is no decimal number, an empty one included, gives 0.
    return StrToIntDef(PostToService(AccountService, lines), 0);
}

} // namespace

int PostReportLogCreate(const TSysUserInfoRec& record, const std::string& sconf) {
    TStringList lines;
    lines.Add("type=slc");
    lines.Add("rid=" + IntToStr(record.regid));
    lines.Add("uid=" + IntToStr(record.uid));
    // Only the description is UTF-8 encoded; the ids go as decimal text.
    lines.Add("sconf=" + Utf8Encode(sconf));
    return PostForNumber(lines);
}

int PostReportLogUpdate(int sid) {
    TStringList lines;
    lines.Add("type=slu");
    lines.Add("sid=" + IntToStr(sid));
    return PostForNumber(lines);
}

} // namespace korim
