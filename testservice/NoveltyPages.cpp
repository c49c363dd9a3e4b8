// The service site's novelty result page "/cx/chaxin.aspx": the hits of a
// strategy over the databases asked for ("ac", codes joined by ","), a few
// records each with a tick box. Like the service's page it keeps two cookies
// for the folder "/cx/": "AllMFN", the total of hits, set when the page
// loads, and "selectDBMFN", the ticked records ("name_id,id|name_id"), set
// whenever a box changes. Records ticked on an earlier result page stay in
// the selection. UTF-8.
#include "platform/Text.h"
#include "testservice/EndpointRegistry.h"
#include "testservice/NoveltyReplies.h"
#include "testservice/SearchReplies.h"
#include "testservice/TestService.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace korim {

namespace {

struct ResultDatabase {
    const char* code;
    const char* name; // the service's database name in the selection
    const char* caption;
};

constexpr ResultDatabase ResultDatabases[] = {
    {"204", "qz_mds_chn_qikan", "中文期刊"},   {"102", "qz_mds_chn_xuewei", "学位论文"},
    {"103", "qz_mds_chn_huiyi", "会议论文"},   {"104", "qz_mds_chn_vorel", "科技成果"},
    {"200", "qz_mds_chn_zhuanli", "中国专利"}, {"203", "qz_mds_en_zhuanli", "外国专利"},
    {"201", "qz_mds_en_qikan", "外文期刊"},    {"202", "qz_mds_en_huiyi", "外文会议"},
};

constexpr int DefaultPageRecords = 10;

// Keeps the selection of earlier pages and adds or drops this page's records.
constexpr const char* SelectionScript = R"(<script>
function readCookie(name) {
  var found = '';
  document.cookie.split(';').forEach(function (piece) {
    var pair = piece.trim(); var eq = pair.indexOf('=');
    if (eq > 0 && pair.substring(0, eq) === name) found = pair.substring(eq + 1);
  });
  return found;
}
function readSelection() {
  var selection = {}; var order = [];
  readCookie('selectDBMFN').split('|').forEach(function (item) {
    var cut = item.lastIndexOf('_');
    if (cut <= 0) return;
    var name = item.substring(0, cut);
    if (!(name in selection)) { selection[name] = []; order.push(name); }
    item.substring(cut + 1).split(',').forEach(function (id) {
      if (id && selection[name].indexOf(id) < 0) selection[name].push(id);
    });
  });
  return {selection: selection, order: order};
}
function writeSelection(box) {
  var read = readSelection(); var ids = read.selection[box.dataset.db];
  if (!ids) { ids = read.selection[box.dataset.db] = []; read.order.push(box.dataset.db); }
  var at = ids.indexOf(box.value);
  if (box.checked && at < 0) ids.push(box.value);
  if (!box.checked && at >= 0) ids.splice(at, 1);
  var items = [];
  read.order.forEach(function (name) {
    if (read.selection[name].length) items.push(name + '_' + read.selection[name].join(','));
  });
  document.cookie = 'selectDBMFN=' + items.join('|') + '; path=/cx/';
}
window.addEventListener('load', function () {
  var read = readSelection();
  document.querySelectorAll('input.rec').forEach(function (box) {
    var ids = read.selection[box.dataset.db];
    box.checked = !!ids && ids.indexOf(box.value) >= 0;
    box.addEventListener('change', function () { writeSelection(box); });
  });
});
</script>)";

std::string ResultPage(const ServiceRequest& request) {
    const std::string query = request.queryField("q");
    const int shown = std::max(0, StrToIntDef(request.queryField("n"), DefaultPageRecords));
    const std::string strategyKey = standin::NoveltyStrategyKey(query);
    std::string sections;
    long long total = 0;
    for (const std::string& code : Split(request.queryField("ac"), ",")) {
        const auto db = std::find_if(std::begin(ResultDatabases), std::end(ResultDatabases),
                                     [&](const ResultDatabase& d) { return code == d.code; });
        if (db == std::end(ResultDatabases))
            continue;
        const int hits = standin::SearchHitCount(query, code);
        total += hits;
        sections += "<h4>" + Utf8Encode(db->caption) + " (" + IntToStr(hits) + ")</h4><ul>";
        for (int i = 0; i < std::min(hits, shown); ++i) {
            // Records of another strategy are other records; a ticked record
            // is fetched by its identifier with the title shown here.
            const std::string id = standin::NoveltyRecordId(code, strategyKey, i + 1);
            sections += "<li><label><input type=\"checkbox\" class=\"rec\" data-db=\"" +
                        std::string(db->name) + "\" value=\"" + id + "\"> " +
                        EscapeMarkup(standin::NoveltyRecordTitle(id)) + "</label></li>";
        }
        sections += "</ul>";
    }
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
           Utf8Encode("查新检索结果") +
           "</title><script>document.cookie = 'AllMFN=" + IntToStr(total) +
           "; path=/cx/';</script>" + SelectionScript + "</head><body><p>" +
           Utf8Encode("检索式：") + EscapeMarkup(query) + "</p><p id=\"total\">" + IntToStr(total) +
           "</p>" + sections + "</body></html>";
}

void RegisterNoveltyPages(TestService& service) {
    service.handle("/cx/chaxin.aspx", [](const ServiceRequest& request) {
        ServiceReply reply;
        reply.body = ResultPage(request);
        return reply;
    });
}

} // namespace

KORIM_SERVICE_ENDPOINTS(RegisterNoveltyPages)

} // namespace korim
