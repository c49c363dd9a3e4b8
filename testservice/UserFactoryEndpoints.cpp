// The account service's report log: "slc" opens an entry and answers its id,
// "slu" closes an open entry ("1"; "0" for an id that is not open). The
// account and usage-log requests get the answers of AccountEndpoints.h, any
// other request an empty answer.
#include "testservice/AccountEndpoints.h"
#include "testservice/EndpointRegistry.h"
#include "testservice/HomeEndpoints.h"
#include "testservice/TestService.h"

#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace korim {

namespace {

struct ReportLogBook {
    std::mutex mutex;
    int lastId = 0;
    std::set<int> open;
};

ServiceReply TextReply(std::string body) {
    ServiceReply reply;
    reply.body = std::move(body);
    return reply;
}

int IdOf(const std::string& text) {
    try {
        size_t used = 0;
        const int id = std::stoi(text, &used);
        return used == text.size() ? id : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

void RegisterUserFactory(TestService& service) {
    auto book = std::make_shared<ReportLogBook>();
    service.handle("/es/UserFactory.ashx", [book](const ServiceRequest& request) {
        const std::string type = request.field("type");
        std::lock_guard<std::mutex> lock(book->mutex);
        if (type == "slc") {
            const int id = ++book->lastId;
            book->open.insert(id);
            return TextReply(std::to_string(id));
        }
        if (type == "udinfo")
            return TextReply(standin::DatabaseUpdatesXml());
        if (type == "slu")
            return TextReply(book->open.erase(IdOf(request.field("sid"))) ? "1" : "0");
        return standin::AnswerAccountRequest(request).value_or(TextReply(""));
    });
}

} // namespace

KORIM_SERVICE_ENDPOINTS(RegisterUserFactory)

} // namespace korim
