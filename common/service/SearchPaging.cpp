#include "common/service/SearchPaging.h"

#include "common/mainwindow/MainWindow.h"
#include "common/service/MyFunIISBase.h"
#include "common/service/Replies.h"
#include "common/text/TextHelpers.h"
#include "platform/Text.h"

#include <memory>

namespace korim {

namespace {

// The records of one page; an answer that is no search answer (an error page,
// an empty reply) has none.
std::string PageRecords(const std::string& answer) {
    if (Pos("<meta name=\"DbnameCount\" content=\"", answer) == 0)
        return std::string();
    return Trim(StripDbnameCountMeta(answer));
}

} // namespace

std::string FetchAllPages(const std::string& dbName, const std::string& query,
                          const std::string& formatMarker, bool showup) {
    const std::shared_ptr<MainWindow> window = CurrentMainWindow();
    window->AddInfoLine(window->InfoMemo, "正在获取相关数据...");

    const std::string first =
        SearchByKind("PageRecXml", dbName, query, 0, PageSize, formatMarker, showup);
    const int hits = ParseTotalHitRec(first);
    if (window->IsReportBusy())
        window->AddInfoLine(window->InfoMemo, "命中数据记录：" + IntToStr(hits));

    std::string records = PageRecords(first);
    if (hits > PageSize) {
        const long long pages = (static_cast<long long>(hits) + PageSize - 1) / PageSize;
        // The first page went as number 0, which the service takes as page 1.
        for (int page = 2; page <= pages; ++page) {
            window->AddInfoLine(window->InfoMemo, "正在进行数据传输...");
            records += PageRecords(
                SearchByKind("PageRecXml", dbName, query, page, PageSize, formatMarker, showup));
        }
    }
    return records.empty() ? std::string() : RecPageWrapper(records);
}

} // namespace korim
