// Pages of the service's web site that the client shows in its own browser:
// the tip page of each report kind ("/tip/jigou.html" ...) and of each step of
// the novelty search ("/tip/chaxin0.html" ...), small static pages in UTF-8.
#include "platform/Text.h"
#include "testservice/EndpointRegistry.h"
#include "testservice/TestService.h"

#include <string>

namespace korim {

namespace {

// Each entry becomes one page at "/tip/" plus file plus ".html"; title fills both the page's title
// and its heading, and text is its single paragraph.
struct TipPage {
    const char* file;
    const char* title; // program text
    const char* text;
};

// Two entries share the title "快速检索" and differ only by file, so each is served at its own path.
constexpr TipPage TipPages[] = {
    {"jigou", "机构分析报告",
     "统计一个或多个机构在期刊、学位、会议、成果、专利、标准等九个文献库中的产出，"
     "列出主要学者、合作机构、研究主题与五年趋势。"},
    {"renwu", "人物分析报告",
     "汇总一位学者的论文、专利与成果，给出第一作者比例、被引情况、合作者与研究方向。"},
    {"zhuti", "主题分析报告",
     "围绕一个研究主题检索九个文献库，给出年度趋势、核心机构、核心作者与相关主题词。"},
    {"jijin", "基金分析报告", "分析一项基金资助的文献产出、承担机构、主要学者与学科分布。"},
    {"xueke", "学科分析报告", "按中图分类统计学科的文献产出、重点机构、学者与研究热点。"},
    {"zonghe", "综合分析报告",
     "把机构、人物、主题、基金与学科组合为一个检索条件，生成一份综合分析报告。"},
    {"chaxin0", "快速检索",
     "输入一个检索策略，在全部八个查新数据库中检索，勾选相关文献后输出查新报告。"},
    {"chaxin1", "专业检索",
     "按五个向导步骤填写项目信息、检索范围与检索策略，再检索并勾选相关文献。"},
    {"chaxin2", "快速检索", "或关系用OR，与关系用AND，非关系用NOT，可使用括号改变优先级。"},
    {"chaxin3", "向导1：项目名称", "填写查新项目的中英文名称与查新目的。"},
    {"chaxin4", "向导2：技术要点", "填写查新项目的科学技术要点。"},
    {"chaxin5", "向导3：查新点", "填写查新点与查新要求。"},
    {"chaxin6", "向导4：检索范围", "选择要检索的数据库。"},
    {"chaxin7", "向导5：检索策略", "组合检索词与字段得到检索策略，也可直接输入检索式。"},
};

// The title and text are escaped for markup before they go into the page, and the escaped title is
// used twice; the whole assembled page then passes through Utf8Encode.
std::string TipPageHtml(const TipPage& page) {
    const std::string title = EscapeMarkup(page.title);
    return Utf8Encode("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
                      "</title><style>body{font-family:sans-serif;margin:32px;color:#233;}"
                      "h2{color:#2f6aa8;border-bottom:1px solid #c9d8ea;padding-bottom:6px;}"
                      "p{line-height:1.7;}</style></head><body><h2>" +
                      title + "</h2><p>" + EscapeMarkup(page.text) + "</p></body></html>");
}

void RegisterSitePages(TestService& service) {
    for (const TipPage& page : TipPages) {
        // The page is built once, at registration, and captured by value, so every request to a
        // path gets the same body; no content type is set on the reply.
        service.handle(std::string("/tip/") + page.file + ".html",
                       [body = TipPageHtml(page)](const ServiceRequest&) {
                           ServiceReply reply;
                           reply.body = body;
                           return reply;
                       });
    }
}

} // namespace

KORIM_SERVICE_ENDPOINTS(RegisterSitePages)

} // namespace korim
