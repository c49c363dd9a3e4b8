/*
 * Builds the reply bodies for search pages, count summaries and cluster term sets, and the parsers
 * that pull named terms out of query strings. Every value is drawn from the synthetic vocabularies
 * through Pick and CountFor, seeded by the query, the database and a position, so a repeated
 * request gets the same answer. A search page runs PageOfResult for its record range, SearchHead
 * for the meta head, then Record for each record. Each record's year comes from YearCounts, and
 * SearchHitCount and the cluster year blocks read those same counts, so totals, per-year tables
 * and record years agree.
 */
#include "testservice/SearchReplies.h"

#include "platform/Clock.h"
#include "platform/Text.h"
#include "testservice/ExpansionEndpoints.h"
#include "testservice/SyntheticData.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace korim::standin {

namespace {

using namespace synthetic;

// What a record field holds; the positions follow what the client's readers
// address (units at 4, collected titles at 5, term items at 10, 12, 21, 23
// and 24, a numeric id at 57 ...).
// The position of the record's publication year.
constexpr int YearPosition = 13;

// FieldValue turns each kind into a value; Text is also the kind of every position RecLayout
// leaves unnamed.
enum class FieldKind { Id, Title, Authors, Author, Org, Keyword, Year, Items, Number, Text };

struct FieldShape {
    const char* name;
    FieldKind kind;
    // FieldValue calls this without a null check for Items, so every Items entry must set it;
    // other kinds leave it null.
    const std::vector<std::string>& (*words)() = nullptr; // for Items
};

// Built once on first use and shared afterwards. It has exactly RecFieldCount entries, so every
// named position below, 57 included, must stay under RecFieldCount.
const std::vector<FieldShape>& RecLayout() {
    static const std::vector<FieldShape> layout = [] {
        // Every slot starts unnamed and of kind Text; the assignments below overwrite only the
        // named positions.
        std::vector<FieldShape> fields(RecFieldCount, FieldShape{"", FieldKind::Text});
        fields[0] = {"ID", FieldKind::Id};
        fields[1] = {"TITLE", FieldKind::Title};
        fields[2] = {"AUTHOR", FieldKind::Authors};
        fields[3] = {"FIRSTAUTHOR", FieldKind::Author};
        fields[4] = {"ORG", FieldKind::Org};
        fields[5] = {"SOURCETITLE", FieldKind::Title};
        fields[6] = {"\xE7\xAE\x80\xE4\xBB\x8B", FieldKind::Text}; // 简介
        fields[7] = {"NAME", FieldKind::Org};
        fields[8] = {"KEYWORD", FieldKind::Keyword};
        fields[9] = {"CLASS", FieldKind::Text};
        fields[10] = {"KEYWORDITEMS", FieldKind::Items, &Keywords};
        fields[11] = {"FUND", FieldKind::Text};
        fields[12] = {"COOPORGITEMS", FieldKind::Items, &Organisations};
        fields[YearPosition] = {"YEAR", FieldKind::Year};
        fields[17] = {"CITEDTITLE", FieldKind::Title};
        fields[18] = {"CITEDYEAR", FieldKind::Year};
        fields[21] = {"TERMITEMS", FieldKind::Items, &Keywords};
        fields[23] = {"COAUTHORITEMS", FieldKind::Items, &Authors};
        fields[24] = {"CLASSITEMS", FieldKind::Items, &Keywords};
        fields[57] = {"MID", FieldKind::Number};
        return fields;
    }();
    return layout;
}

// An unnamed position is named "F" and its number, so position 14 gives the element F14. The
// position must be below RecFieldCount.
std::string ElementName(int position) {
    const char* name = RecLayout()[position].name;
    return *name ? std::string(name) : "F" + IntToStr(position);
}

// The text goes in unescaped, so synthetic values with markup characters need no escaping.
std::string CData(std::string_view text) {
    return "<![CDATA[" + std::string(text) + "]]>";
}

// The content is inserted verbatim; callers pass markup they have already built or CDATA.
std::string Element(std::string_view name, std::string_view content) {
    return "<" + std::string(name) + ">" + std::string(content) + "</" + std::string(name) + ">";
}

// "^a", term, "^b", count for a few terms of a vocabulary.
std::string TermItems(const std::vector<std::string>& words, const std::string& seed) {
    std::string items;
    // The item count, from 1 to 3, uses its own "#n" seed, so it varies independently of the
    // picked words.
    const int n = CountFor(seed + "#n", 1, 3);
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            items += ";";
        // Each item's count is seeded by the field seed plus the item index, giving output such as
        // "^aX^b12;^aY^b3" for two items.
        items += "^a" + Pick(words, seed, i) + "^b" + IntToStr(CountFor(seed + IntToStr(i), 1, 30));
    }
    return items;
}

std::string FieldValue(const FieldShape& shape, int position, int record, const std::string& seed) {
    // Seeding by record and position gives each cell of each record its own draws.
    const std::string fieldSeed = seed + "|" + IntToStr(record) + "|" + IntToStr(position);
    switch (shape.kind) {
    case FieldKind::Id:
        return SearchRecordId(record);
    case FieldKind::Title:
        return Pick(Titles(), fieldSeed, 0);
    case FieldKind::Authors:
        return Pick(Authors(), fieldSeed, 0) + ";" + Pick(Authors(), fieldSeed, 1);
    case FieldKind::Author:
        return Pick(Authors(), fieldSeed, 0);
    case FieldKind::Org:
        return Pick(Organisations(), fieldSeed, 0);
    case FieldKind::Keyword:
        return Pick(Keywords(), fieldSeed, 0);
    case FieldKind::Year:
        // At YearPosition, Record replaces this value whenever it has a year; other Year fields
        // keep the seeded year.
        return IntToStr(CountFor(fieldSeed, 2001, 2011));
    case FieldKind::Items:
        return TermItems(shape.words(), fieldSeed);
    case FieldKind::Number:
        // The 1-based position, matching the number in SearchRecordId.
        return IntToStr(record + 1);
    case FieldKind::Text:
        // Text falls through to the shared default below, a keyword followed by the position, such
        // as a keyword plus " 9" for CLASS.
        break;
    }
    return Pick(Keywords(), fieldSeed, 0) + " " + IntToStr(position);
}

// `year`: the record's publication year; "" leaves it to the seed.
std::string Record(int record, const std::string& seed, const std::string& year) {
    std::string children;
    for (int position = 0; position < RecFieldCount; ++position) {
        const FieldShape& shape = RecLayout()[position];
        // Only a non-empty year overrides, and only at YearPosition; with "" the year is seeded
        // like every other Year field.
        const std::string value = position == YearPosition && !year.empty()
                                      ? year
                                      : FieldValue(shape, position, record, seed);
        children += Element(ElementName(position), CData(value));
    }
    return Element("REC", children);
}

struct DbName {
    const char* code;
    const char* name;
};

// dbType codes and the names SearchHead puts into DbnameCount. DatabaseName scans the table in
// order.
constexpr DbName DbNames[] = {
    {"204", "MDS_QIKAN"},        {"102", "MDS_XUEWEI"},  {"103", "MDS_HUIYI"},
    {"104", "MDS_VOREL"},        {"105", "MDS_ZHUANLI"}, {"106", "MDS_BIAOZHUN"},
    {"107", "MDS_PESH"},         {"108", "MDS_MEETING"}, {"110", "MDS_ENPS_QIKAN"},
    {"111", "MDS_ENPS_HUIYI"},   {"112", "MDS_RSS"},     {"10", "MDS_ORG"},
    {"11", "MDS_MIBRA"},         {"12", "MDS_EXPERTS"},  {"13", "MDS_FUND"},
    {"14", "MDS_ZHONGTUFENLEI"}, {"113", "PROC_MIBRA"},  {"16", "MDS_DICT"},
    {"19", "MDS_AUTHINFO"},
};

std::string DatabaseName(std::string_view dbType) {
    for (const DbName& db : DbNames)
        if (dbType == db.code)
            return db.name;
    // An unknown or empty code gives "MDS_DATA", so DbnameCount never lacks a name.
    return "MDS_DATA";
}

ServiceReply Answer(std::string body) {
    // Only the body is set; the reply's other members keep their defaults.
    ServiceReply reply;
    reply.body = std::move(body);
    return reply;
}

std::string CountSummary(std::string_view query) {
    std::vector<std::string> counts;
    // Each of the six counts is seeded by the query plus "#" and the index, so the summary depends
    // only on the query.
    for (int i = 0; i < 6; ++i)
        counts.push_back(IntToStr(CountFor(std::string(query) + "#" + IntToStr(i), 0, 300)));
    return Join(counts, ",");
}

std::string Termset(const std::vector<std::pair<std::string, int>>& items) {
    std::string body;
    // Each pair becomes a TermName element followed by its TP element. An empty list gives an
    // empty Termset.
    for (const auto& [term, count] : items)
        body += Element("TermName", CData(term)) + Element("TP", CData(IntToStr(count)));
    return Element("Termset", body);
}

std::vector<std::pair<std::string, int>> TermsOf(const std::vector<std::string>& words,
                                                 const std::string& seed, int wanted) {
    // The count is capped at the vocabulary size, so wanted 20 over 8 words gives 8 items; a
    // wanted below 1 gives none.
    const int n = std::min<int>(wanted, static_cast<int>(words.size()));
    std::vector<std::pair<std::string, int>> items;
    for (int i = 0; i < n; ++i)
        items.emplace_back(Pick(words, seed, i), CountFor(seed + "#" + IntToStr(i), 1, 200));
    // A ranking comes largest first.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return items;
}

// The kind of terms a cluster field holds: its persons (authors, inventors,
// supervisors), organisations (also applicants and conference organisers) or
// journals; subject words for any other field.
const std::vector<std::string>& WordsOfField(std::string_view field) {
    // Cluster field codes and the vocabulary each one draws from; an unlisted code falls back to
    // Keywords.
    static constexpr std::pair<std::string_view, const std::vector<std::string>& (*)()> Fields[] = {
        {"300", &Authors},       {"380", &Authors},       {"390", &Authors},
        {"303", &Organisations}, {"393", &Organisations}, {"403", &Organisations},
        {"530", &Organisations}, {"400", &Journals}};
    for (const auto& [code, words] : Fields)
        if (field == code)
            return words();
    return Keywords();
}

// The search database whose records a cluster database counts ("301" the
// Chinese journals of "204" ...); any other code stands for itself.
std::string SearchDbOfCluster(std::string_view rmsName) {
    // Two cluster codes, "305" and "313", both count database "105".
    static constexpr std::pair<std::string_view, const char*> Databases[] = {
        {"301", "204"}, {"302", "102"}, {"303", "103"}, {"304", "104"}, {"305", "105"},
        {"306", "106"}, {"310", "110"}, {"311", "111"}, {"312", "112"}, {"313", "105"}};
    for (const auto& [cluster, search] : Databases)
        if (rmsName == cluster)
            return search;
    // For example "301" gives "204", while "204" itself passes through as "204".
    return std::string(rmsName);
}

// Each year's items of the ten years the cluster asks for, oldest first: the
// same counts whose sum a search of the query gives as its total, so a
// report's totals and its per-year tables agree. `withEmptyYears` false
// leaves out the years without a record, as a field cluster does.
std::vector<std::pair<std::string, int>> YearItems(std::string_view query, std::string_view rmsName,
                                                   bool withEmptyYears) {
    std::vector<std::pair<std::string, int>> items;
    // Uses the search database, so these counts are exactly the ones SearchHitCount sums for the
    // same query. Index i is the year FirstCountedYear() + i.
    const std::vector<int> counts = YearCounts(query, SearchDbOfCluster(rmsName));
    for (int i = 0; i < YearsCounted; ++i) {
        // Without empty years, a zero-count year is dropped, so a block can hold fewer than
        // YearsCounted items or none.
        if (withEmptyYears || counts[static_cast<size_t>(i)] > 0)
            items.emplace_back(IntToStr(FirstCountedYear() + i), counts[static_cast<size_t>(i)]);
    }
    return items;
}

} // namespace

std::string SearchHead(std::string_view dbName, int totalHits, int totalPages) {
    // For a name N, 37 hits and 4 pages, the last line is DbnameCount content "N=37,", also with 0
    // hits.
    return "<meta name=\"TotalHitRec\" content=\"" + IntToStr(totalHits) + "\">\n" +
           "<meta name=\"TotalPage\" content=\"" + IntToStr(totalPages) + "\">\n" +
           "<meta name=\"DbnameCount\" content=\"" + std::string(dbName) + "=" +
           IntToStr(totalHits) + ",\">\n";
}

SearchPage PageOfResult(int totalHits, int pageno, int pagerecno) {
    SearchPage page;
    // Negative hit counts become 0.
    page.TotalHits = std::max(totalHits, 0);
    pagerecno = std::max(pagerecno, 0);
    // Ceiling division: 25 hits at 10 per page give 3 pages. A page size of 0 gives 0 pages and,
    // through First and Last, an empty page.
    page.TotalPages = pagerecno > 0 ? (page.TotalHits + pagerecno - 1) / pagerecno : 0;
    // Worked through with 25 hits and 10 per page: pageno 3 gives First 20 and Last 25, and pageno
    // 0 or 1 gives First 0. A page past the end, such as 5 (First 40, Last 25), yields no records.
    // The product is taken in long long so large page numbers cannot overflow int.
    page.First = static_cast<long long>(std::max(pageno, 1) - 1) * pagerecno;
    page.Last = std::min<long long>(page.First + pagerecno, page.TotalHits);
    return page;
}

int FirstCountedYear() {
    // Follows the clock: when Now().Year is Y, the counted years run from Y - 9 to Y.
    return Now().Year - (YearsCounted - 1);
}

std::vector<int> YearCounts(std::string_view query, std::string_view dbType) {
    std::vector<int> counts;
    // The seed takes in both the query and dbType, so the same query over another database gets
    // other counts.
    const std::string seed = std::string(query) + "|" + std::string(dbType) + "#";
    for (int i = 0; i < YearsCounted; ++i)
        counts.push_back(CountFor(seed + IntToStr(i), 0, 45));
    return counts;
}

namespace {

// "(q) AND ((YEAR:\"yyyy\"))", a search narrowed to one year (with any
// number of brackets around the year's term): q and the year.
std::optional<std::pair<std::string_view, int>> YearNarrowed(std::string_view query) {
    // With q = A, the query "(A) AND ((YEAR:\"yyyy\"))" gives A and yyyy. rfind takes the last
    // join, so q itself may contain ") AND (". A query that does not start with "(" is not
    // narrowed.
    constexpr std::string_view join = ") AND (";
    const size_t at = query.rfind(join);
    if (at == std::string_view::npos || !query.starts_with('('))
        return std::nullopt;
    // The year's term with every bracket around it, the join's own included.
    std::string_view term = query.substr(at + join.size() - 1);
    while (term.starts_with('(') && term.ends_with(')'))
        term = term.substr(1, term.size() - 2);
    constexpr std::string_view field = "YEAR:\"";
    // The size check requires exactly four characters for the year, plus the closing quote.
    if (term.size() != field.size() + 5 || !term.starts_with(field) || !term.ends_with('"'))
        return std::nullopt;
    // Non-numeric year text becomes 0 here, which falls outside the counted years in
    // SearchHitCount.
    const int year = StrToIntDef(std::string(term.substr(field.size(), 4)), 0);
    // q runs from after the leading "(" up to the ")" that opens the join.
    return std::pair{query.substr(1, at - 1), year};
}

} // namespace

int SearchHitCount(std::string_view query, std::string_view dbType) {
    if (const auto narrowed = YearNarrowed(query)) {
        // A narrowed query counts only its year's entry of q's counts, so the narrowed counts of
        // all ten years add up to q's unnarrowed total.
        const int index = narrowed->second - FirstCountedYear();
        return index >= 0 && index < YearsCounted
                   ? YearCounts(narrowed->first, dbType)[static_cast<size_t>(index)]
                   : 0;
    }
    int total = 0;
    for (int count : YearCounts(query, dbType))
        total += count;
    return total;
}

std::string SearchRecordId(int position) {
    // The 0-based position maps to a 1-based id: position 0 gives "R1".
    return "R" + IntToStr(position + 1);
}

std::string SearchAnswer(std::string_view query, std::string_view dbType, int totalHits, int pageno,
                         int pagerecno) {
    // totalHits may differ from the sum of YearCounts when DataFactoryReplyWithHits fixes it.
    const SearchPage page = PageOfResult(totalHits, pageno, pagerecno);
    std::string answer = SearchHead(DatabaseName(dbType), page.TotalHits, page.TotalPages);
    const std::string seed = std::string(query) + "|" + std::string(dbType);
    // The records come newest first, each year with as many as its count.
    const std::vector<int> counts = YearCounts(query, dbType);
    for (long long record = page.First; record < page.Last; ++record) {
        std::string year;
        long long before = 0;
        // Counts are summed from the newest year back, and a record takes the first year whose
        // running total passes its index. With the newest year at 3 and the one before at 5,
        // records 0 to 2 get the newest year and 3 to 7 the one before. Records beyond the total
        // keep "", so their year is seeded.
        for (int i = YearsCounted - 1; i >= 0 && year.empty(); --i) {
            before += counts[static_cast<size_t>(i)];
            if (record < before)
                year = IntToStr(FirstCountedYear() + i);
        }
        answer += Record(static_cast<int>(record), seed, year);
    }
    return answer;
}

ServiceReply DataFactoryReplyWithHits(const ServiceRequest& request, int totalHits) {
    // Term-expansion requests are answered before type and page fields are read.
    if (std::optional<ServiceReply> expansion = AnswerTermExpansion(request))
        return *expansion;
    const std::string query = request.field("qstr");
    if (request.field("type") == "4")
        return Answer(CountSummary(query));
    // A pagerecno of 0 gives 0 pages and no records, only the head.
    return Answer(SearchAnswer(query, request.field("dbType"), totalHits,
                               StrToIntDef(request.field("pageno"), 0),
                               StrToIntDef(request.field("pagerecno"), 0)));
}

ServiceReply DataFactoryReply(const ServiceRequest& request) {
    // Using the computed count keeps the head's totals in line with the year-assigned records.
    return DataFactoryReplyWithHits(request,
                                    SearchHitCount(request.field("qstr"), request.field("dbType")));
}

ServiceReply ClusterFactoryReply(const ServiceRequest& request) {
    const std::string rmsName = request.field("rmsName");
    const std::string cName = request.field("cName");
    const std::string query = request.field("schStr");
    // resultNum defaults to 20 and is raised to at least 1, so TermsOf always gets a positive
    // request.
    const int wanted = std::max(1, StrToIntDef(request.field("resultNum"), 20));
    std::vector<std::vector<std::pair<std::string, int>>> blocks;
    // cType "3" takes precedence over any cName, including the year field.
    if (request.field("cType") == "3")
        blocks.push_back(YearItems(query, rmsName, true));
    else if (cName == YearField)
        blocks.push_back(YearItems(query, rmsName, false));
    else {
        // One block per field, each of its own kind of terms; a field gives
        // the same terms alone as in a pair ("303,300" and "300").
        for (const std::string& field : Split(cName, ","))
            blocks.push_back(
                TermsOf(WordsOfField(field), rmsName + "|" + field + "|" + query, wanted));
    }

    std::vector<std::string> counts;
    std::string termsets;
    for (const auto& block : blocks) {
        // Each block's item count goes into "result", joined by "%": two blocks of 20 give
        // "20%20".
        counts.push_back(IntToStr(static_cast<long long>(block.size())));
        termsets += Termset(block);
    }
    return Answer("<?xml version=\"1.0\" encoding=\"utf-8\"?><RMSCluster>" +
                  Element("result", Join(counts, "%")) + termsets + "</RMSCluster>");
}

namespace {

// The term that starts at a double quote or behind a field's ":", and where
// the scan goes on after it.
std::pair<std::string, size_t> TermAt(std::string_view query, size_t at) {
    // at must lie inside the query. A quoted term ends at the next quote, and the scan resumes
    // after it; with no closing quote the term is "" and the scan jumps to the end.
    if (query[at] == '"') {
        const size_t end = query.find('"', at + 1);
        if (end == std::string_view::npos)
            return {"", query.size()};
        return {Trim(query.substr(at + 1, end - at - 1)), end + 1};
    }
    // An unquoted term runs up to the next ")" or blank, or to the end of the query.
    const size_t end = std::min(query.find_first_of(") ", at), query.size());
    return {Trim(query.substr(at, end - at)), end};
}

} // namespace

std::vector<std::string> NamedTerms(std::string_view query) {
    std::vector<std::string> terms;
    for (size_t at = 0; at < query.size();) {
        const bool quoted = query[at] == '"';
        // A ":" directly followed by a quote is skipped, so the quote starts a quoted term on the
        // next step. The bounds check keeps TermAt's start inside the query.
        const bool fielded = query[at] == ':' && at + 1 < query.size() && query[at + 1] != '"';
        if (!quoted && !fielded) {
            ++at;
            continue;
        }
        auto [term, next] = TermAt(query, quoted ? at : at + 1);
        // Empty terms are dropped, and a repeated term is kept only at its first place: "(A:x) OR
        // (B:x)" gives x once.
        if (!term.empty() && std::find(terms.begin(), terms.end(), term) == terms.end())
            terms.push_back(std::move(term));
        at = next;
    }
    return terms;
}

std::string AskedName(std::string_view query) {
    const std::vector<std::string> named = NamedTerms(query);
    // With no named term the whole query, trimmed, is the answer.
    return named.empty() ? Trim(query) : named.front();
}

std::string FieldTerm(std::string_view query, std::string_view field) {
    const std::string marker = std::string(field) + ":";
    for (size_t at = query.find(marker); at != std::string_view::npos;
         at = query.find(marker, at + 1)) {
        const size_t term = at + marker.size();
        // The marker must start the query or follow "(" or a blank, so "EN:" is not found inside
        // "CEN:"; the first such occurrence with text after it wins.
        const bool wholeName = at == 0 || query[at - 1] == '(' || query[at - 1] == ' ';
        if (wholeName && term < query.size())
            return TermAt(query, term).first;
    }
    return "";
}

} // namespace korim::standin
