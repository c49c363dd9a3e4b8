// The pages of the other outside servers the window shows in its browsers:
// the news server's start page ("科技动态") and its articles, the academic
// search server ("/index2.aspx", with its results), and the co-operation
// network pages of an organisation and of a person that reports embed
// ("/zz/FlashIndexOrg.aspx", "/zz/FlashIndexNew.aspx"), and the search page
// the reports' count and name links lead to ("/s/R.aspx"). Pages are UTF-8;
// their words and counts come from the same synthetic data as the replies.
#include "platform/Text.h"
#include "testservice/EndpointRegistry.h"
#include "testservice/SearchReplies.h"
#include "testservice/SyntheticData.h"
#include "testservice/TestService.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace korim {

namespace {

using namespace standin;
using namespace synthetic;

struct NewsItem {
    const char* title; // program text
    const char* date;
    const char* text;
};

constexpr NewsItem News[] = {
    {"新型储能材料研究取得进展", "2026-12-02",
     "研究人员报告了一种高能量密度的固态电解质材料，循环寿命较现有材料提高一倍。"},
    {"量子通信网络完成测试", "2026-11-30",
     "一条连接三座城市的量子密钥分发网络完成了为期六个月的稳定性测试。"},
    {"人工智能辅助药物设计", "2026-11-27",
     "深度学习模型在候选分子筛选中的命中率显著高于传统虚拟筛选方法。"},
    {"高速铁路桥梁健康监测系统投入使用", "2026-11-25",
     "分布式光纤传感器实时记录桥梁振动与温度变化，预警时间缩短至数秒。"},
    {"黄河流域水资源配置新方案发布", "2026-11-20",
     "方案综合考虑生态用水与农业灌溉需求，提出分阶段的水量调度规则。"},
    {"纳米光催化材料降解有机污染物", "2026-11-18",
     "改性二氧化钛在可见光下对多种有机污染物的降解效率超过百分之九十。"},
};

constexpr const char* Style =
    "<style>body{font-family:sans-serif;margin:24px;color:#233;font-size:14px;}"
    "h2{color:#2f6aa8;border-bottom:1px solid #c9d8ea;padding-bottom:6px;}"
    "li{margin:8px 0;}.date{color:#789;margin-left:12px;font-size:12px;}"
    "input[type=text]{width:420px;padding:4px;}.hit{margin:12px 0;}"
    ".hit a{font-size:15px;}.meta{color:#567;font-size:12px;}</style>";

// A page of program text head and body, sent as UTF-8.
ServiceReply Page(const std::string& title, const std::string& body) {
    ServiceReply reply;
    reply.body = Utf8Encode("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
                            "</title>" + Style + "</head><body>" + body + "</body></html>");
    return reply;
}

// UTF-8 text (a query field, synthetic words) as escaped program text.
std::string Shown(const std::string& utf8) {
    return EscapeMarkup(Utf8Decode(utf8));
}

ServiceReply NewsStartPage() {
    std::string list;
    for (size_t i = 0; i < std::size(News); ++i)
        list += "<li><a href=\"/news/item.aspx?id=" + std::to_string(i + 1) + "\">" +
                News[i].title + "</a><span class=\"date\">" + News[i].date + "</span></li>";
    return Page("科技动态", "<h2>科技动态</h2><ul>" + list + "</ul>");
}

ServiceReply NewsArticle(const ServiceRequest& request) {
    const long long id = StrToIntDef(request.queryField("id"), 0);
    if (id < 1 || id > static_cast<long long>(std::size(News))) {
        ServiceReply reply = Page("科技动态", "<h2>科技动态</h2><p>没有这条动态。</p>"
                                              "<p><a href=\"/\">返回科技动态</a></p>");
        reply.status = 404;
        return reply;
    }
    const NewsItem& item = News[id - 1];
    return Page(item.title, std::string("<h2>") + item.title + "</h2><p class=\"date\">" +
                                item.date + "</p><p>" + item.text +
                                "</p><p><a href=\"/\">返回科技动态</a></p>");
}

constexpr int HitsShown = 10;

ServiceReply AcademicSearch(const ServiceRequest& request) {
    const std::string query = Trim(request.queryField("q"));
    std::string body = "<h2>学术搜索</h2><form action=\"/index2.aspx\" method=\"get\">"
                       "<input type=\"text\" name=\"q\" value=\"" +
                       Shown(query) + "\"> <input type=\"submit\" value=\"搜索\"></form>";
    if (query.empty())
        return Page("学术搜索",
                    body + "<p>输入论文题名、作者或关键词，检索中外期刊、学位与会议论文。</p>");
    // The same hits a search of the Chinese journals gives for the words.
    const int total = SearchHitCount(query, "204");
    body += "<p>找到 " + std::to_string(total) + " 条结果</p>";
    const std::string link = PercentEncode(
        query, [](unsigned char c) { return c < 0x80 && std::isalnum(c) != 0; }, true);
    for (int i = 0; i < std::min(total, HitsShown); ++i) {
        const std::string seed = query + "|" + std::to_string(i);
        body += "<div class=\"hit\"><a href=\"/index2.aspx?q=" + link + "\">" +
                Shown(Pick(Titles(), seed, 0)) + "</a><div class=\"meta\">" +
                Shown(Pick(Authors(), seed, 0)) + "；" + Shown(Pick(Organisations(), seed, 0)) +
                "；" + std::to_string(CountFor(seed, 2001, 2011)) + "</div></div>";
    }
    return Page("学术搜索", body);
}

// Where a report's count links lead (the search-link base: "src" the user,
// "c" the database's link code, "q" the query): a page that names the search,
// so that a click on a count shows where it went.
ServiceReply SearchLinkPage(const ServiceRequest& request) {
    return Page("检索结果", "<h2>检索结果</h2><p>检索式：" + Shown(request.queryField("q")) +
                                "</p><p class=\"meta\">文献库代码：" +
                                Shown(request.queryField("c")) + "</p>");
}

constexpr int Partners = 8;

// A star of the centre and its partners, the count of joint papers on each
// line, drawn as SVG to fill the report's frame.
std::string NetworkSvg(const std::string& centre, const std::vector<std::string>& words,
                       const std::string& seed, int width, int height) {
    const double cx = width / 2.0;
    const double cy = height / 2.0;
    const double radius = std::min(width, height) / 2.0 - 60;
    std::string lines;
    std::string nodes;
    for (int i = 0; i < Partners; ++i) {
        const double angle = 2 * M_PI * i / Partners - M_PI / 2;
        const int x = static_cast<int>(std::lround(cx + radius * std::cos(angle)));
        const int y = static_cast<int>(std::lround(cy + radius * std::sin(angle)));
        const int joint = CountFor(seed + "#" + std::to_string(i), 1, 30);
        lines += "<line x1=\"" + std::to_string(static_cast<int>(cx)) + "\" y1=\"" +
                 std::to_string(static_cast<int>(cy)) + "\" x2=\"" + std::to_string(x) +
                 "\" y2=\"" + std::to_string(y) + "\" stroke=\"#9bb7d4\" stroke-width=\"" +
                 std::to_string(1 + joint / 8) + "\"/><text x=\"" +
                 std::to_string(static_cast<int>((cx + x) / 2)) + "\" y=\"" +
                 std::to_string(static_cast<int>((cy + y) / 2)) +
                 "\" font-size=\"11\" fill=\"#678\">" + std::to_string(joint) + "</text>";
        nodes += "<circle cx=\"" + std::to_string(x) + "\" cy=\"" + std::to_string(y) +
                 "\" r=\"16\" fill=\"#e2ecf6\" stroke=\"#2f6aa8\"/><text x=\"" + std::to_string(x) +
                 "\" y=\"" + std::to_string(y + 32) +
                 "\" font-size=\"12\" text-anchor=\"middle\">" + Shown(Pick(words, seed, i)) +
                 "</text>";
    }
    nodes += "<circle cx=\"" + std::to_string(static_cast<int>(cx)) + "\" cy=\"" +
             std::to_string(static_cast<int>(cy)) + "\" r=\"24\" fill=\"#2f6aa8\"/><text x=\"" +
             std::to_string(static_cast<int>(cx)) + "\" y=\"" +
             std::to_string(static_cast<int>(cy) + 42) +
             "\" font-size=\"13\" font-weight=\"bold\" text-anchor=\"middle\">" + centre +
             "</text>";
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
           "\" height=\"" + std::to_string(height) + "\">" + lines + nodes + "</svg>";
}

ServiceReply NetworkPage(const std::string& centre, const std::vector<std::string>& words,
                         const std::string& seed, const char* caption, int width, int height) {
    ServiceReply reply;
    reply.body = Utf8Encode(
        std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + caption +
        "</title><style>body{margin:0;font-family:sans-serif;color:#233;}</style></head>"
        "<body>" +
        NetworkSvg(centre.empty() ? std::string("—") : centre, words, seed, width, height) +
        "</body></html>");
    return reply;
}

void RegisterPortalPages(TestService& service) {
    service.handle("/", [](const ServiceRequest&) { return NewsStartPage(); });
    service.handle("/news/item.aspx", NewsArticle);
    service.handle("/index2.aspx", AcademicSearch);
    service.handle("/s/R.aspx", SearchLinkPage);
    // The frames are 610 x 510 and 600 x 460 pixels.
    service.handle("/zz/FlashIndexOrg.aspx", [](const ServiceRequest& request) {
        const std::string org = request.queryField("peopleOrg");
        return NetworkPage(Shown(org), Organisations(), "org|" + org, "机构合作网络", 600, 490);
    });
    service.handle("/zz/FlashIndexNew.aspx", [](const ServiceRequest& request) {
        const std::string name = request.queryField("peopleName");
        const std::string org = request.queryField("peopleOrg");
        return NetworkPage(Shown(name), Authors(), "person|" + name + "|" + org, "人物合作网络",
                           590, 440);
    });
}

} // namespace

KORIM_SERVICE_ENDPOINTS(RegisterPortalPages)

} // namespace korim
