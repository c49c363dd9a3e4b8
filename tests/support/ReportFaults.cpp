#include "tests/support/ReportFaults.h"

#include "testservice/ClassicReplies.h"
#include "testservice/SectionReplies.h"

#include <condition_variable>
#include <mutex>

namespace korim::test {

namespace {

constexpr const char* DataPath = "/es/DataFactory.ashx";
constexpr const char* ClusterPath = "/es/RMSClusterFactory.ashx";
constexpr const char* ChartPath = "/makepng/ChartTelerikXml.aspx";

ServiceReply Refused() {
    ServiceReply refused;
    refused.status = 500;
    return refused;
}

} // namespace

// Shared with the handlers: a late request of an ended run may come in after
// the fault has gone.
struct ScopedPartsFault::Hold {
    std::mutex mutex;
    std::condition_variable released;
    // Once set it stays set, so a request that arrives after the release is answered at once.
    bool over = false;

    void Wait() {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers spurious wakeups and a release that came before the wait.
        released.wait(lock, [this] { return over; });
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            over = true;
        }
        released.notify_all();
    }
};

ScopedPartsFault::ScopedPartsFault(TestService& service, PartsFault fault)
    : hold_(std::make_shared<Hold>()) {
    switch (fault) {
    case PartsFault::None:
        break;
    case PartsFault::CountFails:
        service.handle(DataPath, [](const ServiceRequest& request) {
            return request.field("dbType") == "103" ? Refused()
                                                    : standin::ClassicSearchReply(request);
        });
        break;
    case PartsFault::ClusterFails:
        service.handle(ClusterPath, [](const ServiceRequest& request) {
            return request.field("rmsName") == "301" && request.field("cName") == "400"
                       ? Refused()
                       : standin::SectionClusterReply(request);
        });
        break;
    case PartsFault::RankingFails:
        // The analysis reports rank organisations and persons by "303,300",
        // the organisation report persons alone by "300"; the classic
        // reports ask as the first.
        service.handle(ClusterPath, [](const ServiceRequest& request) {
            const std::string fields = request.field("cName");
            // Only these exact field strings are refused; for example cName "300,303", or rmsName
            // 301, goes to the usual reply.
            return request.field("rmsName") == "303" && (fields == "303,300" || fields == "300")
                       ? Refused()
                       : standin::SectionClusterReply(request);
        });
        break;
    case PartsFault::SectionsHang:
        // The handler keeps its own share of hold_, so it can still wait, or pass at once, after
        // the fault object is gone.
        service.handle(DataPath, [hold = hold_](const ServiceRequest& request) {
            const std::string db = request.field("dbType");
            if (db == "12" || db == "112")
                hold->Wait();
            return standin::ClassicSearchReply(request);
        });
        break;
    case PartsFault::ChartsRefused:
        service.handle(ChartPath, [](const ServiceRequest&) { return Refused(); });
        break;
    }
}

ScopedPartsFault::~ScopedPartsFault() {
    hold_->Release();
}

void ChartPictures(TestService& service, const char* bytes) {
    // The service is captured by reference and must outlive the handler. For fvKorimID 7 and
    // fvFileName a.png the reply names /makepng/KorimPng/7/a.png, which is published only when
    // bytes is not null.
    service.handle(ChartPath, [&service, bytes](const ServiceRequest& r) {
        const std::string picture =
            "/makepng/KorimPng/" + r.field("fvKorimID") + "/" + r.field("fvFileName");
        if (bytes)
            service.serveBytes(picture, bytes, "image/png");
        ServiceReply reply;
        reply.body = picture;
        return reply;
    });
}

} // namespace korim::test
