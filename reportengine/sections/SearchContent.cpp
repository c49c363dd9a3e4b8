#include "reportengine/sections/SearchContent.h"

#include "common/service/Replies.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Text.h"

#include <algorithm>

namespace korim {

namespace {

constexpr const char* RecWrapperTail = "</Searchset></Quillorbent>";

// The record wrapper's head, as the client's own wrapper writes it.
std::string RecWrapperHead() {
    const std::string empty = RecPageWrapper("");
    return empty.substr(0, empty.size() - std::string_view(RecWrapperTail).size());
}

// The content attribute of a meta element, up to its closing quote, trimmed.
std::string MetaValue(std::string_view reply, std::string_view name) {
    return Trim(TextAfterNth("name=\"" + std::string(name) + "\" content=\"", "\"", reply, 1));
}

} // namespace

std::string RecordLinkClientId() {
    return TextBetween("src=", "&c=", SearchLinkBase.Get());
}

std::string RewriteRecordLinks(std::string_view content, std::string_view clientId, bool word) {
    return RegexReplaceText(
        content, "aspx\\?q=", "aspx?src=" + std::string(clientId) + (word ? "&amp;q=" : "&q="));
}

std::string FetchEveryPage(int firstPage, const SearchPageFetch& fetchPage,
                           const std::function<bool()>& stopped) {
    const std::string head = RecWrapperHead();
    std::string content;
    bool first = true;
    // The service reads page 0 as page 1: starting at 0 would fetch the first
    // page twice.
    for (int page = std::max(firstPage, 1);; ++page) {
        if (stopped())
            break;
        const std::string reply = fetchPage(page);
        const std::string totalPage = MetaValue(reply, "TotalPage");
        if (totalPage.empty() || StrToIntDef(MetaValue(reply, "TotalHitRec"), 0) == 0)
            break;
        if (first) {
            content = reply;
            first = false;
        } else {
            const std::string records = TextBetween(head, RecWrapperTail, reply);
            const size_t end = content.find(RecWrapperTail);
            if (end == std::string::npos)
                content += records;
            else
                content.insert(end, records);
        }
        if (page >= StrToIntDef(totalPage, 1))
            break;
    }
    return content;
}

} // namespace korim
