/*
 * Fetches a paged search: the first page gives the hit count, which sets how many more pages are
 * asked for, and each accepted page's records are joined with the DbnameCount meta removed. The
 * `failed` lambda counts each rejected page and keeps its reason, so the failure text names the
 * last one. Only an incomplete fetch that was not stopped tells the status sink, and only missing
 * pages count as a given-up request.
 */
#include "common/service/SearchPaging.h"

#include "common/service/MyFunIISBase.h"
#include "common/service/Replies.h"
#include "common/service/RequestFailures.h"
#include "common/service/ServicePoster.h"
#include "common/text/TextHelpers.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"

#include <algorithm>
#include <memory>

namespace korim {

namespace {

// A page's answer is a search answer when it carries the DbnameCount meta;
// an error page or an empty reply is not, whatever its status.
bool IsSearchAnswer(const PostOutcome& page) {
    // Pos is 0 when the meta is absent, and a failed post is rejected before its answer is
    // searched.
    return page.Succeeded && Pos("<meta name=\"DbnameCount\" content=\"", page.Answer) != 0;
}

// The records of one page.
std::string PageRecords(const std::string& answer) {
    return Trim(StripDbnameCountMeta(answer));
}

} // namespace

FetchedPages FetchAllPages(const std::string& dbName, const std::string& query,
                           const std::string& formatMarker, bool showup, StopPredicate stop,
                           bool tellHits) {
    ReportStatus(StatusKind::Info, "正在获取相关数据...");

    FetchedPages result;
    std::string records;
    auto fetch = [&](int pageno) {
        return SearchByKindOutcome("PageRecXml", dbName, query, pageno, PageSize, formatMarker,
                                   showup, ServiceRequestBudget(stop));
    };
    std::string lastFailure;
    auto failed = [&](const PostOutcome& page) {
        ++result.PagesFailed;
        result.Stopped = page.Stopped;
        // A post that succeeded but lacks the meta has an empty Failure, so it gets a reason of
        // its own.
        lastFailure = page.Succeeded ? "检索结果不是检索数据" : page.Failure;
    };

    const PostOutcome first = fetch(0);
    result.PagesWanted = 1;
    if (!IsSearchAnswer(first)) {
        failed(first);
    } else {
        result.Hits = ParseTotalHitRec(first.Answer);
        if (tellHits)
            ReportStatus(StatusKind::Info, "命中数据记录：" + IntToStr(result.Hits));
        records = PageRecords(first.Answer);
        ++result.PagesFetched;

        const long long wanted = std::min(result.Hits, MaxFetchedRecords);
        // This rounds up: 401 hits give (401 + 199) / 200 = 3 pages, and 0 hits still give 1, the
        // page already fetched. The cap keeps the cast in range, with 20000 hits making 100 pages.
        result.PagesWanted = static_cast<int>(std::max(1LL, (wanted + PageSize - 1) / PageSize));
        int failedInARow = 0;
        // The first page went as number 0, which the service takes as page 1.
        for (int page = 2; page <= result.PagesWanted; ++page) {
            // Stopped is set only by a failed page, so a stop ends the loop after its page fails.
            if (failedInARow >= MaxConsecutiveFailedPages || result.Stopped)
                break;
            ReportStatus(StatusKind::Info, "正在进行数据传输...");
            const PostOutcome answer = fetch(page);
            if (!IsSearchAnswer(answer)) {
                failed(answer);
                ++failedInARow;
                continue;
            }
            failedInARow = 0;
            records += PageRecords(answer.Answer);
            ++result.PagesFetched;
        }
    }

    if (!records.empty())
        result.Records = RecPageWrapper(records);
    const bool capped = result.Hits > MaxFetchedRecords;
    // A capped fetch is never complete, even when every wanted page arrived.
    result.Complete = result.PagesFetched == result.PagesWanted && !capped;
    if (result.PagesFetched < result.PagesWanted) {
        result.Failure = "数据获取不完整：应取" + IntToStr(result.PagesWanted) + "页，取到" +
                         IntToStr(result.PagesFetched) + "页：" + lastFailure;
    } else if (capped) {
        result.Failure = "命中数据记录" + IntToStr(result.Hits) + "条，只取前" +
                         IntToStr(MaxFetchedRecords) + "条";
    }
    if (!result.Complete && !result.Stopped) {
        // A cap alone is reported, but it is not counted as a given-up request.
        if (result.PagesFetched < result.PagesWanted)
            NoteRequestGaveUp();
        ReportFailure(result.Failure);
    }
    return result;
}

} // namespace korim
