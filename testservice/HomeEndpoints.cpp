/*
 * Serves the client's home pages and builds the database update XML. The news list and help pages
 * are fixed; the mini portal greets the user named in its query string. Each page is a small UTF-8
 * HTML document whose program text is encoded once when the page is built.
 */
#include "testservice/HomeEndpoints.h"

#include "platform/Text.h"
#include "testservice/EndpointRegistry.h"

namespace korim {

namespace standin {

namespace {

struct UpdatedDatabase {
    const char* name; // program text
    const char* count;
    const char* date;
    const char* total;
};

// Rows are emitted in this order. Counts, dates and totals are kept as text and copied into the
// XML unchanged.
constexpr UpdatedDatabase Databases[UpdatedDatabaseCount] = {
    {"中文期刊库", "12034", "2026-12-01", "61234567"},
    {"学位论文库", "3400", "2026-11-28", "4123456"},
    {"会议论文库", "980", "2026-11-20", "3012345"},
    {"科技成果库", "1200", "2026-11-15", "912345"},
    {"专利库", "25000", "2026-11-30", "21345678"},
    {"标准库", "310", "2026-11-10", "512345"},
    {"外文期刊库", "8800", "2026-11-25", "33456789"},
    {"法规库", "45", "2026-10-30", "123456"},
    {"基金项目库", "600", "2026-11-05", "456789"},
    {"机构库", "75", "2026-11-01", "345678"},
};

ServiceReply Page(std::string body) {
    ServiceReply reply;
    reply.body = std::move(body);
    return reply;
}

// The whole page, title and text included, is encoded in one step, and the meta tag declares that
// UTF-8.
std::string SmallPage(const char* title, const std::string& text) {
    return Utf8Encode(std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") +
                      title +
                      "</title></head><body style=\"font-family:sans-serif;font-size:12px\">" +
                      text + "</body></html>");
}

} // namespace

std::string MiniPortalGreeting(const std::string& userName) {
    // The greeting is not escaped here; the mini portal handler escapes it before placing it in
    // the page.
    return userName + "，欢迎使用迷你门户";
}

// Gives one DB element per table row, each with name, update count, update date and current total,
// and encodes the finished document to UTF-8 at once.
std::string DatabaseUpdatesXml() {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><UpdateInfo>";
    for (const UpdatedDatabase& db : Databases) {
        xml += std::string("<DB><资源库名称>") + db.name + "</资源库名称><更新数量>" + db.count +
               "</更新数量><更新日期>" + db.date + "</更新日期><当期数量>" + db.total +
               "</当期数量></DB>";
    }
    return Utf8Encode(xml + "</UpdateInfo>");
}

} // namespace standin

namespace {

void RegisterHomePages(TestService& service) {
    // These fixed pages ignore the request entirely.
    service.handle("/home_newslist.aspx", [](const ServiceRequest&) {
        return standin::Page(standin::SmallPage(
            "前沿科技", "<ul><li>新型储能材料研究取得进展</li><li>量子通信网络完成测试</li>"
                        "<li>人工智能辅助药物设计</li></ul>"));
    });
    service.handle(standin::MiniPortalPath, [](const ServiceRequest& request) {
        // The uname query field is UTF-8-decoded and greeted, then escaped, so markup in a user
        // name shows as text.
        const std::string greeting =
            EscapeMarkup(standin::MiniPortalGreeting(Utf8Decode(request.queryField("uname"))));
        return standin::Page(standin::SmallPage(
            "迷你门户",
            "<h3>" + greeting +
                "</h3><ul><li>新型储能材料研究取得进展</li><li>量子通信网络完成测试</li>"
                "<li>人工智能辅助药物设计</li></ul>"));
    });
    service.handle("/home_help.htm", [](const ServiceRequest&) {
        return standin::Page(standin::SmallPage(
            "操作说明", "<ol><li>在报告页输入机构、人物或主题。</li><li>点击生成报告。</li>"
                        "<li>在我的关注中查看关注的对象。</li></ol>"));
    });
}

} // namespace

KORIM_SERVICE_ENDPOINTS(RegisterHomePages)

} // namespace korim
