/*
 * Answers the data endpoint's term-expansion requests from small fixed tables: a two-way
 * thesaurus, a synonym list, author profiles and organisation variant lists. Request fields arrive
 * as UTF-8 and are decoded to program text before matching. Answers are built in program text and
 * encoded back by Utf8Reply. AnswerTermExpansion dispatches on "type" and "dbType" and falls
 * through to AnswerOrganisationVariants, which gives nullopt for anything it does not answer.
 */
#include "testservice/ExpansionEndpoints.h"

#include "platform/Text.h"
#include "testservice/SearchReplies.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The tables are program text (GBK literals); requests and answers are UTF-8.
namespace korim::standin {

namespace {

using Pair = std::pair<std::string_view, std::string_view>;

// Rows are tried in order, each matched by its Chinese exactly or its English ignoring case, and
// the first hit answers.
constexpr std::array<Pair, 6> Thesaurus = {{
    {"储能", "Energy storage"},
    {"电池", "Battery"},
    {"石墨烯", "Graphene"},
    {"大数据", "Big data"},
    {"清华大学", "Tsinghua University"},
    {"国家自然科学基金", "National Natural Science Foundation of China"},
}};

constexpr std::array<Pair, 3> Synonyms = {{
    {"储能", "蓄能"},
    {"电池", "蓄电池"},
    {"石墨烯", "单层石墨"},
}};

struct AuthorProfile {
    std::string_view name;
    // One "英文作者姓名" element per record.
    std::vector<std::string_view> englishNames;
};

const std::vector<AuthorProfile>& AuthorProfiles() {
    static const std::vector<AuthorProfile> profiles = {
        {"张三", {"Zhang San%Zhang S.", "San Zhang"}},
        {"张小明", {"Zhang Xiaoming"}},
        {"王五", {"Wang F%Wang B", "Wang D%wang a", "Wang A%Wang E", "Wang C"}},
        {"Zhang San", {"Zhang San"}},
    };
    return profiles;
}

ServiceReply Utf8Reply(std::string_view programText) {
    ServiceReply reply;
    reply.body = Utf8Encode(programText);
    return reply;
}

// Operators are recognised in any case, so "and" and "Or" are operators too.
bool IsOperatorWord(std::string_view word) {
    return SameText(word, "AND") || SameText(word, "OR") || SameText(word, "NOT");
}

// Empty words from repeated spaces are skipped. " . " goes only between two non-operator words, a
// plain space otherwise. Example: "储能 AND 石墨烯" gives "(储能+蓄能) AND (石墨烯+单层石墨)".
std::string KeywordExpansionAnswer(const std::string& query) {
    std::string out;
    bool lastWasTerm = false;
    for (const std::string& word : Split(Trim(query), " ")) {
        if (word.empty())
            continue;
        const bool term = !IsOperatorWord(word);
        if (!out.empty())
            out += term && lastWasTerm ? " . " : " ";
        std::string widened = word;
        // A word widens only when it equals a synonym key exactly.
        for (const auto& [key, synonym] : Synonyms) {
            if (word == key)
                widened = "(" + word + "+" + std::string(synonym) + ")";
        }
        out += widened;
        lastWasTerm = term;
    }
    return out;
}

// The name of an AU query such as (AU:"张三").
std::string QueriedAuthor(const std::string& query) {
    // Pos is 1-based and gives 0 when absent. from skips the four characters of AU:", so for
    // (AU:"张三") the name runs from there to the next quote. A query without the opening or closing
    // quote yields "".
    const size_t start = Pos("AU:\"", query);
    if (start == 0)
        return {};
    const size_t from = start + 4;
    const size_t end = Pos("\"", query, from);
    return end == 0 ? std::string()
                    : Trim(Copy(query, static_cast<long long>(from),
                                static_cast<long long>(end - from)));
}

std::string AuthorProfileAnswer(const std::string& query) {
    const std::string name = QueriedAuthor(query);
    const AuthorProfile* found = nullptr;
    for (const AuthorProfile& profile : AuthorProfiles())
        if (profile.name == name)
            found = &profile;
    // The hit count is the number of spelling records of the profile, so 王五 gives 4. TotalPage is
    // 1 with hits and 0 without, and DbnameCount repeats the count.
    const size_t hits = found ? found->englishNames.size() : 0;
    const std::string count = IntToStr(static_cast<long long>(hits));
    std::string out = "<meta name=\"TotalHitRec\" content=\"" + count +
                      "\"><meta name=\"TotalPage\" content=\"" + (hits > 0 ? "1" : "0") +
                      "\"><meta name=\"DbnameCount\" content=\"mds_authinfo=" + count + ",\">\n" +
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?><Searchset>";
    // The found check skips the loop for an unknown or empty name; record numbers count from 1.
    for (size_t i = 0; found && i < found->englishNames.size(); ++i) {
        out += "<REC><作者编号>" + IntToStr(static_cast<long long>(i + 1)) +
               "</作者编号><作者姓名>" + name + "</作者姓名><英文作者姓名>" +
               std::string(found->englishNames[i]) + "</英文作者姓名></REC>";
    }
    return out + "</Searchset>";
}

struct OrgVariants {
    std::string_view name;
    std::vector<std::string_view> records; // "@"-joined names
};

const std::vector<OrgVariants>& OrganisationVariants() {
    static const std::vector<OrgVariants> variants = {
        {"清华大学", {"清华大学@Tsinghua University", "清华大学物理系@清华大学物理学系"}},
        {"北京大学", {"北京大学@北京大学医学部"}},
    };
    return variants;
}

// Records of every (NAME:"...") group of the query the table knows.
std::string OrganisationVariantsAnswer(const std::string& query) {
    // The views point into the static table, which lives for the whole program.
    std::vector<std::string_view> records;
    // Pos and Copy count from 1.
    for (size_t at = Pos("NAME:\"", query); at != 0;) {
        // from skips the six characters of NAME:". An unclosed quote ends the walk, and the next
        // search starts past the closing quote, so groups are read in query order.
        const size_t from = at + 6;
        const size_t end = Pos("\"", query, from);
        if (end == 0)
            break;
        const std::string name =
            Trim(Copy(query, static_cast<long long>(from), static_cast<long long>(end - from)));
        // A name asked in two groups adds its records twice.
        for (const OrgVariants& known : OrganisationVariants())
            if (known.name == name)
                records.insert(records.end(), known.records.begin(), known.records.end());
        at = Pos("NAME:\"", query, end + 1);
    }
    // One page is reported when any record matched, zero pages otherwise.
    std::string out =
        SearchHead("MDS_ORG", static_cast<int>(records.size()), records.empty() ? 0 : 1);
    for (std::string_view record : records)
        out += "<REC><机构名称><![CDATA[" + std::string(record) + "]]></机构名称></REC>";
    return out;
}

} // namespace

// Example: "battery" gives "Battery"'s Chinese pair 电池, and 电池 gives "Battery".
std::string ThesaurusEquivalent(std::string_view word) {
    for (const auto& [chinese, english] : Thesaurus) {
        if (word == chinese)
            return std::string(english);
        if (SameText(word, english))
            return std::string(chinese);
    }
    return {};
}

std::optional<ServiceReply> AnswerTermExpansion(const ServiceRequest& request) {
    const std::string type = request.field("type");
    const std::string query = Utf8Decode(request.field("qstr"));
    if (type == "3") {
        // The thesaurus is asked with the two fields alone; the expansion is a
        // search with all of a search's fields.
        if (!request.hasField("pagerecno"))
            return Utf8Reply(ThesaurusEquivalent(Trim(query)));
        return Utf8Reply(KeywordExpansionAnswer(query));
    }
    if (type == "2" && request.field("dbType") == "19")
        return Utf8Reply(AuthorProfileAnswer(query));
    // Every other request is checked for organisation variants and otherwise gets nullopt.
    return AnswerOrganisationVariants(request);
}

std::optional<ServiceReply> AnswerOrganisationVariants(const ServiceRequest& request) {
    const std::string query = Utf8Decode(request.field("qstr"));
    // Other searches of the organisation database get the usual records.
    if (request.field("type") != "2" || request.field("dbType") != "10" ||
        Pos("NAME:\"", query) == 0)
        return std::nullopt;
    return Utf8Reply(OrganisationVariantsAnswer(query));
}

} // namespace korim::standin
