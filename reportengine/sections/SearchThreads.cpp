/*
 * Runs the search sections of a report on their own threads and stores each section's reply under
 * its code. TThdRptSearchEh either counts hits in one database or fetches a search (one page, or
 * every page via FetchEveryPage), rewrites its record links, stores it and renders the documents
 * once the store succeeds. TThdRptSearch fetches one record only to store the reply's total hit
 * count, and renders nothing itself. Both stop without storing when the run is stopped after the
 * service answers.
 */
#include "reportengine/sections/SearchThreads.h"

#include "common/mainwindow/MainWindow.h"
#include "common/service/MyFunIISBase.h"
#include "common/service/Replies.h"
#include "common/settings/ReportCodes.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Text.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/ReportRun.h"

namespace korim {

namespace {

// One entry of the lookup table that maps a database type to its status-line caption.
struct DbCaption {
    const char* dbType;
    const char* caption;
};
// The captions of the hit-count status line.
constexpr DbCaption HitCountCaptions[] = {
    {"204", "中文期刊"}, {"102", "学位论文"}, {"103", "会议论文"}, {"104", "科技成果"},
    {"105", "中文专利"}, {"106", "中外标准"}, {"107", "法律法规"}, {"110", "外文期刊"},
    {"111", "外文会议"}, {"112", "媒体报道"},
};

// Linear search through HitCountCaptions. A database type not in the table, "313" among them, gets
// "", and the status line then names no database.
std::string HitCountCaption(std::string_view dbType) {
    for (const DbCaption& c : HitCountCaptions)
        if (dbType == c.dbType)
            return c.caption;
    return {};
}

} // namespace

// --- TThdRptSearchEh ---

TThdRptSearchEh::TThdRptSearchEh(std::shared_ptr<ReportRun> run, const SectionPlanRow& row,
                                 std::string qstr, std::string requestId)
    : TSectionThread(std::move(run), row.code, std::move(requestId), "UntMyThdRptSearchEh"),
      type_(row.type), dbType_(row.dbType), fmtType_(row.fmtType), qstr_(std::move(qstr)),
      pageno_(row.pageno), pagerecno_(row.pagerecno), showup_(row.showup) {}

// A blank query skips the service entirely: a count stores "0" and a search stores an empty reply.
// A non-blank query runs only the one request its type selects.
void TThdRptSearchEh::Work() {
    TraceLine(RequestId() + "正在检索TThdRptSearchEh资源库：" + dbType_ + "，检索式：" + qstr_);
    const bool count = type_ == MetaLiveType;
    std::string content;
    if (Trim(qstr_).empty())
        content = count ? "0" : "";
    else
        content = count ? CountContent() : SearchContent();
    // A run stopped while the request was out stores nothing and renders nothing.
    if (Stopped())
        return;
    // Built after CountContent, so for a count over "105" the request line already carries "313".
    const std::string line =
        SectionRequestLine(Code(), Code(), {dbType_, fmtType_, qstr_, "1", "1", "true"});
    if (Store(Code(), line, content))
        RenderDocuments(Code());
}

// Rewrites dbType_ from "105" to "313" before asking, which is why that member is not const. The
// total is the text after the first '=' of the answer: for "x=42" it returns "42", and an answer
// without '=' or with nothing after it gives "0".
std::string TThdRptSearchEh::CountContent() {
    if (dbType_ == "105")
        dbType_ = "313";
    const std::string answer = TMyFunIISBase().GetDbnameCount(dbType_, qstr_);
    const size_t equals = answer.find('=');
    const std::string total = equals == std::string::npos ? "" : answer.substr(equals + 1);
    return total.empty() ? "0" : total;
}

// A pagerecno of AllPagesRecNo means every page is wanted: FetchEveryPage starts at pageno_ and
// asks AllPagesRecNo records per page, checking Stopped() before each page. Any other value
// fetches that single page. Word output gets "&amp;q=" in the rewritten links.
std::string TThdRptSearchEh::SearchContent() {
    TMyFunIISBase iis;
    std::string content;
    if (pagerecno_ == AllPagesRecNo) {
        content = FetchEveryPage(
            pageno_,
            [&](int page) {
                return iis.SearchData(type_, dbType_, fmtType_, qstr_, page, AllPagesRecNo,
                                      showup_);
            },
            [this] { return Stopped(); });
    } else {
        content = iis.SearchData(type_, dbType_, fmtType_, qstr_, pageno_, pagerecno_, showup_);
    }
    return RewriteRecordLinks(content, RecordLinkClientId(), Format() == FormatWord);
}

// --- TThdRptSearch ---

TThdRptSearch::TThdRptSearch(std::shared_ptr<ReportRun> run, std::string code, std::string dbType,
                             std::string fmtType, std::string qstr, std::string requestId)
    : TSectionThread(std::move(run), std::move(code), std::move(requestId), "UntMyThdRptSearch"),
      dbType_(std::move(dbType)), fmtType_(std::move(fmtType)), qstr_(std::move(qstr)) {}

// Asks page 0 with one record (the service reads page 0 as page 1) and stores only the total hit
// count extracted from the reply. The status line goes to the window's information memo before the
// request.
void TThdRptSearch::Work() {
    const std::shared_ptr<MainWindow> window = Run().WindowPtr();
    window->AddInfoLine(window->InfoMemo, "正在获取" + HitCountCaption(dbType_) + "相关数据...");
    const std::string reply = TMyFunIISBase().SearchData("1", dbType_, fmtType_, qstr_, 0, 1, true);
    if (Stopped())
        return;
    Store(Code(), SectionRequestLine(Code(), Code(), {dbType_, fmtType_, qstr_, "1", "1", "true"}),
          TMyFunRptMain3Common::ExtractTotalHitRec(reply));
}

} // namespace korim
