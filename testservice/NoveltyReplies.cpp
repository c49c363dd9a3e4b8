/*
 * Builds the novelty answers from a query hash and record identifiers alone, so a record list and
 * a later records request agree without shared state. NoveltySearchReply dispatches on type and
 * fmtType. NoveltyRecordId encodes a database code, NoveltyStrategyKey's key and a position.
 * NoveltyRecordTitle decodes that back into the seed and index for Pick, which is how a ticked
 * record's title matches the listed one.
 */
#include "testservice/NoveltyReplies.h"

#include "platform/Text.h"
#include "testservice/SearchReplies.h"
#include "testservice/SyntheticData.h"

#include <algorithm>

namespace korim::standin {

namespace {

using namespace korim::synthetic;

// Appended after every record in the records answer.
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
    // Both are clamped to zero or more: 25 hits with pagerecno 10 list 10 items, and a negative
    // pagerecno lists none.
    const int shown = std::min(std::max(totalHits, 0), std::max(pagerecno, 0));
    for (int i = 0; i < shown; ++i)
        answer += "<li>" + IntToStr(i + 1) + ". " + Pick(Titles(), seed, i) + "</li>";
    return answer + "</ul>";
}

// The query's StableHash reduced modulo 1000000, written in decimal.
std::string NoveltyStrategyKey(std::string_view query) {
    return IntToStr(static_cast<long long>(StableHash(query) % 1000000));
}

std::string NoveltyRecordId(std::string_view code, std::string_view strategyKey, int n) {
    // With code "204" and key "123", n 1 gives "br204q123n1" and n 2 gives "r204q123n2".
    return (n == 1 ? "br" : "r") + std::string(code) + "q" + std::string(strategyKey) + "n" +
           IntToStr(n);
}

std::string NoveltyRecordTitle(std::string_view identifier) {
    // The list ("r" code "q" key) and the place in it ("n" number).
    std::string_view id = identifier;
    if (id.starts_with("b"))
        id.remove_prefix(1);
    // Traced for "br204q123n1": the "b" goes, the last "n" is at 8 and the number is 1, so the
    // title is Pick(Titles(), "r204q123", 0), the same as for "r204q123n1".
    const size_t n = id.rfind('n');
    const int number =
        n == std::string_view::npos ? 0 : StrToIntDef(std::string(id.substr(n + 1)), 0);
    // An identifier not in that form, or with no number of 1 or more, is titled by the whole
    // identifier at index 0.
    if (!id.starts_with("r") || number < 1)
        return Pick(Titles(), identifier, 0);
    return Pick(Titles(), id.substr(0, n), number - 1);
}

std::string NoveltyRecordWordml(std::string_view dbType, std::string_view identifier) {
    const std::string seed = std::string(dbType) + "|" + std::string(identifier);
    std::string text = NoveltyRecordTitle(identifier);
    if (identifier.starts_with("br"))
        text += "<br/>" + Pick(Organisations(), seed, 0);
    return "<w:p><w:r><w:t><![CDATA[" + text + "]]></w:t></w:r></w:p>";
}

std::string NoveltyRecordsAnswer(std::string_view dbType, std::string_view identifiers) {
    std::string records;
    int count = 0;
    // Blank entries are skipped and not counted, so "a,,b" makes two records.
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
