#include "testservice/NoveltyReplies.h"

#include "platform/Text.h"
#include "testservice/SearchReplies.h"
#include "testservice/SyntheticData.h"

#include <algorithm>

namespace korim::standin {

namespace {

using namespace korim::synthetic;

constexpr const char* EmptyParagraph = "<w:p><w:r><w:t></w:t></w:r></w:p>";

std::string DbName(std::string_view dbType) {
    return "KJCX_" + std::string(dbType);
}

} // namespace

std::string NoveltyListAnswer(std::string_view query, std::string_view dbType, int totalHits,
                              int pagerecno) {
    const std::string seed = std::string(query) + "|" + std::string(dbType);
    // The list opens with the section number placeholder the report renumbers.
    std::string answer = SearchHead(DbName(dbType), totalHits, totalHits > 0 ? 1 : 0) +
                         "<span class=\"secno\">9999</span><ul>";
    const int shown = std::min(std::max(totalHits, 0), std::max(pagerecno, 0));
    for (int i = 0; i < shown; ++i)
        answer += "<li>" + IntToStr(i + 1) + ". " + Pick(Titles(), seed, i) + "</li>";
    return answer + "</ul>";
}

std::string NoveltyRecordWordml(std::string_view dbType, std::string_view identifier) {
    const std::string seed = std::string(dbType) + "|" + std::string(identifier);
    std::string text = "[" + std::string(identifier) + "] " + Pick(Titles(), seed, 0);
    if (identifier.starts_with("br"))
        text += "<br/>" + Pick(Organisations(), seed, 0);
    return "<w:p><w:r><w:t><![CDATA[" + text + "]]></w:t></w:r></w:p>";
}

std::string NoveltyRecordsAnswer(std::string_view dbType, std::string_view identifiers) {
    std::string records;
    int count = 0;
    for (const std::string& id : Split(identifiers, ",")) {
        if (Trim(id).empty())
            continue;
        records += NoveltyRecordWordml(dbType, Trim(id)) + EmptyParagraph;
        ++count;
    }
    return SearchHead(DbName(dbType), count, 1) + records;
}

std::optional<ServiceReply> NoveltySearchReply(const ServiceRequest& request) {
    const std::string type = request.field("type");
    const std::string fmtType = request.field("fmtType");
    const std::string dbType = request.field("dbType");
    ServiceReply reply;
    if (type == "1" && fmtType == "5") {
        const std::string query = request.field("qstr");
        reply.body = NoveltyListAnswer(query, dbType, SearchHitCount(query, dbType),
                                       StrToIntDef(request.field("pagerecno"), 0));
        return reply;
    }
    if (type == "7" && fmtType == "10") {
        reply.body = NoveltyRecordsAnswer(dbType, request.field("qstr"));
        return reply;
    }
    return std::nullopt;
}

} // namespace korim::standin
