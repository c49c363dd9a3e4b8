#include "testservice/SearchReplies.h"

#include "platform/Text.h"
#include "testservice/ClassicReplies.h"
#include "testservice/ExpansionEndpoints.h"
#include "testservice/SyntheticData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace korim {
namespace {

// A POST request carrying only the given form fields; every other member keeps its default.
ServiceRequest Request(FieldList fields) {
    ServiceRequest request;
    request.method = "POST";
    request.fields = std::move(fields);
    return request;
}

// A type "2" search of database 204 with its hit count fixed through DataFactoryReplyWithHits, so
// paging can be checked against a known total; only the body is returned.
std::string Search(int hits, const std::string& pageno, const std::string& pagerecno) {
    return standin::DataFactoryReplyWithHits(Request({{"type", "2"},
                                                      {"dbType", "204"},
                                                      {"qstr", "TI:x"},
                                                      {"pageno", pageno},
                                                      {"pagerecno", pagerecno}}),
                                             hits)
        .body;
}

// Collects the text of each "<ID><![CDATA[" element in order: 13 is that marker's length, and each
// ID runs to the next "]]>". Resuming the search at at + 1 moves past the marker just found.
std::vector<std::string> Ids(const std::string& answer) {
    std::vector<std::string> ids;
    for (size_t at = answer.find("<ID><![CDATA["); at != std::string::npos;
         at = answer.find("<ID><![CDATA[", at + 1)) {
        const size_t start = at + 13;
        ids.push_back(answer.substr(start, answer.find("]]>", start) - start));
    }
    return ids;
}

int Count(const std::string& text, const std::string& marker) {
    return static_cast<int>(FindAll(text, marker).size());
}

// Page 0 and page 1 are the same page. With 3 hits and 2 per page, page 1 holds R1 and R2, page 2
// holds R3 and page 3 lies past the end. A page size of 0 gives no records, and neither does a
// search with no hits.
TEST(SearchRepliesTest, SearchPagesCountFromOneWithZeroAsTheFirstPage) {
    EXPECT_EQ(Search(450, "0", "200"), Search(450, "1", "200"));
    struct Case {
        int hits;
        std::string pageno, pagerecno;
        std::vector<std::string> ids;
    };
    const std::vector<Case> cases = {
        {3, "0", "2", {"R1", "R2"}}, {3, "2", "2", {"R3"}}, {3, "3", "2", {}},
        {3, "0", "0", {}},           {0, "0", "200", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ids(Search(c.hits, c.pageno, c.pagerecno)), c.ids)
            << c.hits << " " << c.pageno << " " << c.pagerecno;
    // 450 hits at 200 per page: page 3 holds records 401 to 450, so 50 IDs.
    EXPECT_EQ(Ids(Search(450, "3", "200")).size(), 50u);
}

// With no hits the whole answer is just the three meta lines, and database 204 is counted as
// MDS_QIKAN. With 201 hits and 200 per page, TotalPage is 2, since 201 / 200 rounds up, and page 2
// holds only the 201st record, right after the head.
TEST(SearchRepliesTest, SearchAnswersHaveTheMetaHeadTheClientReads) {
    const std::string none = Search(0, "0", "200");
    EXPECT_EQ(none, "<meta name=\"TotalHitRec\" content=\"0\">\n"
                    "<meta name=\"TotalPage\" content=\"0\">\n"
                    "<meta name=\"DbnameCount\" content=\"MDS_QIKAN=0,\">\n");
    const std::string page = Search(201, "2", "200");
    EXPECT_TRUE(
        page.starts_with("<meta name=\"TotalHitRec\" content=\"201\">\n"
                         "<meta name=\"TotalPage\" content=\"2\">\n"
                         "<meta name=\"DbnameCount\" content=\"MDS_QIKAN=201,\">\n<REC><ID>"))
        << page.substr(0, 200);
    EXPECT_EQ(Count(page, "<REC>"), 1);
    // Every record has all its positional children.
    EXPECT_EQ(Count(page, "<![CDATA["), standin::RecFieldCount);
    // Term items where the readers look for them.
    EXPECT_NE(page.find("<KEYWORDITEMS><![CDATA[^a"), std::string::npos);

    // The hit count follows the query when no test fixes it.
    const ServiceRequest request = Request(
        {{"type", "1"}, {"dbType", "102"}, {"qstr", "TI:y"}, {"pageno", "0"}, {"pagerecno", "1"}});
    // Without a fixed hit count, the total comes from SearchHitCount of the query and database.
    // Asking twice must give the same body, and database 102 is counted as MDS_XUEWEI.
    const std::string answer = standin::DataFactoryReply(request).body;
    EXPECT_EQ(answer, standin::DataFactoryReply(request).body);
    EXPECT_TRUE(answer.starts_with("<meta name=\"TotalHitRec\" content=\"" +
                                   IntToStr(standin::SearchHitCount("TI:y", "102")) + "\">"));
    EXPECT_NE(answer.find("content=\"MDS_XUEWEI="), std::string::npos);
}

TEST(SearchRepliesTest, CountSummaryAndExpansion) {
    // Type "4" answers six comma-separated counts, each a non-negative integer; a different query
    // must give a different summary.
    const std::string summary =
        standin::DataFactoryReply(Request({{"type", "4"}, {"qstr", "q"}})).body;
    const std::vector<std::string> counts = Split(summary, ",");
    ASSERT_EQ(counts.size(), 6u);
    for (const std::string& count : counts)
        EXPECT_GE(StrToIntDef(count, -1), 0) << summary;
    EXPECT_NE(summary, standin::DataFactoryReply(Request({{"type", "4"}, {"qstr", "other"}})).body);
    // Term expansions keep their own answers on the same endpoint.
    const ServiceRequest expansion = Request({{"type", "3"}, {"qstr", "\xE5\x82\xA8\xE8\x83\xBD"}});
    ASSERT_TRUE(standin::AnswerTermExpansion(expansion).has_value());
    EXPECT_EQ(standin::DataFactoryReply(expansion).body,
              standin::AnswerTermExpansion(expansion)->body);
    EXPECT_FALSE(standin::DataFactoryReply(expansion).body.empty());
}

// The CDATA texts of one element of a reply, in order.
std::vector<std::string> Texts(const std::string& reply, const std::string& element) {
    std::vector<std::string> texts;
    const std::string open = "<" + element + "><![CDATA[";
    for (size_t at = reply.find(open); at != std::string::npos; at = reply.find(open, at + 1)) {
        const size_t start = at + open.size();
        texts.push_back(reply.substr(start, reply.find("]]>", start) - start));
    }
    return texts;
}

// How resultNum and cType shape a cluster reply. Two fields with resultNum 5 give "5%5", two
// Termsets and 10 terms. cType "3" with resultNum 200 gives 10 terms. resultNum 3 gives 3, and
// resultNum 0 gives 1. Every term carries one TP count.
TEST(SearchRepliesTest, ClusterRepliesByKind) {
    struct Case {
        FieldList fields;
        std::string result;
        int termsets, terms;
    };
    const std::vector<Case> cases = {
        {{{"rmsName", "301"},
          {"cName", "393,390"},
          {"schStr", "q"},
          {"resultNum", "5"},
          {"cType", "2"}},
         "5%5",
         2,
         10},
        {{{"rmsName", "301"},
          {"cName", "700"},
          {"schStr", "q"},
          {"resultNum", "200"},
          {"cType", "3"}},
         "10",
         1,
         10},
        {{{"rmsName", "310"},
          {"cName", "400"},
          {"schStr", "q"},
          {"resultNum", "3"},
          {"cType", "2"}},
         "3",
         1,
         3},
        {{{"rmsName", "310"},
          {"cName", "400"},
          {"schStr", "q"},
          {"resultNum", "0"},
          {"cType", "2"}},
         "1",
         1,
         1},
    };
    for (const Case& c : cases) {
        const std::string reply = standin::ClusterFactoryReply(Request(c.fields)).body;
        SCOPED_TRACE(reply);
        EXPECT_NE(reply.find("<RMSCluster><result>" + c.result + "</result>"), std::string::npos);
        EXPECT_EQ(Count(reply, "<Termset>"), c.termsets);
        EXPECT_EQ(Count(reply, "<TermName>"), c.terms);
        EXPECT_EQ(Count(reply, "<TP>"), c.terms);
    }
}

// The TermName texts of each Termset block of a cluster reply.
std::vector<std::vector<std::string>> BlockTerms(const std::string& reply) {
    std::vector<std::vector<std::string>> blocks;
    for (const std::string& block : Split(reply, "<Termset>"))
        if (block.find("<TermName>") != std::string::npos)
            blocks.push_back(Texts(block, "TermName"));
    return blocks;
}

// A ranking names persons for an author field, organisations for an
// organisation field, journals for the journal field, subject words else;
// a field pair gives one block of each, with the same terms and counts as
// each field asked alone.
TEST(SearchRepliesTest, ClusterFieldsAnswerTermsOfTheirKind) {
    using namespace synthetic;
    // All the rankings below rank one organisation query, sorted DESC with resultNum 200 and cType
    // "2".
    const std::string query = "(ORG:\"" + Utf8(u8"北京大学") + "\")";
    auto cluster = [&](const std::string& rmsName, const std::string& cName) {
        return standin::ClusterFactoryReply(Request({{"rmsName", rmsName},
                                                     {"cName", cName},
                                                     {"schStr", query},
                                                     {"sortBool", "DESC"},
                                                     {"resultNum", "200"},
                                                     {"cType", "2"}}))
            .body;
    };
    struct Case {
        const char* rmsName;
        const char* cName;
        std::vector<const std::vector<std::string>*> kinds; // one per block
    };
    // A field pair gives an organisation block followed by an author block. Each block must hold
    // exactly as many terms as its synthetic list and only terms found in that list.
    const std::vector<Case> cases = {
        {"301", "393,390", {&Organisations(), &Authors()}},
        {"302", "303,380", {&Organisations(), &Authors()}},
        {"305", "403,300", {&Organisations(), &Authors()}},
        {"301", "390", {&Authors()}},
        {"302", "380", {&Authors()}},
        {"306", "300", {&Authors()}},
        {"303", "530", {&Organisations()}},
        {"301", "400", {&Journals()}},
        {"304", "513", {&Keywords()}},
    };
    for (const Case& c : cases) {
        const std::string reply = cluster(c.rmsName, c.cName);
        SCOPED_TRACE(reply);
        const auto blocks = BlockTerms(reply);
        ASSERT_EQ(blocks.size(), c.kinds.size());
        for (size_t b = 0; b < blocks.size(); ++b) {
            const std::vector<std::string>& words = *c.kinds[b];
            EXPECT_EQ(blocks[b].size(), words.size());
            for (const std::string& term : blocks[b])
                EXPECT_NE(std::find(words.begin(), words.end(), term), words.end()) << term;
        }
    }
    // A person ranking asked alone is the person block of its pair.
    const std::string pair = cluster("301", "393,390");
    const std::string persons = cluster("301", "390");
    const size_t second = pair.find("<Termset>", pair.find("<Termset>") + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(pair.substr(second), persons.substr(persons.find("<Termset>")));
}

// NamedTerms gives each quoted or field value in order, once each: the ACNAME and ORG values are
// the same name and count once. An unquoted CN value counts too. AskedName is the first named
// term; with none named it is the trimmed query, or the query unchanged when it cannot be read.
TEST(SearchRepliesTest, NamedTermsOfAQuery) {
    using synthetic::Utf8;
    const std::string pku = Utf8(u8"北京大学"), thu = Utf8(u8"清华大学");
    const std::string li = Utf8(u8"李明"), storage = Utf8(u8"储能");
    struct Case {
        std::string query;
        std::vector<std::string> named;
        std::string asked;
    };
    const std::vector<Case> cases = {
        {"(/(2000):\"" + pku + "\")", {pku}, pku},
        {"(/(2000):\"" + li + "\")*(/(80,90):\"" + thu + "\")", {li, thu}, li},
        {"(/(2000):\"" + pku + "\")  OR  (/(2000):\"" + thu + "\")", {pku, thu}, pku},
        {"(ACNAME:\"" + pku + "\") AND (ORG:\"" + pku + "\")", {pku}, pku},
        {"(CN:" + storage + ") OR (EN:\"Energy storage\")", {storage, "Energy storage"}, storage},
        {"  " + thu + " ", {}, thu},
        {"", {}, ""},
        {"(TI:\"unclosed", {}, "(TI:\"unclosed"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(standin::NamedTerms(c.query), c.named) << c.query;
        EXPECT_EQ(standin::AskedName(c.query), c.asked) << c.query;
    }
    // FieldTerm returns a field's value whether quoted or not, and "" when the field is absent.
    // OPEN ends in EN yet is not taken as the EN field, so the match needs the whole field name.
    const std::string pairQuery = "(CN:" + storage + ") OR (EN:\"Energy storage\")";
    EXPECT_EQ(standin::FieldTerm(pairQuery, "CN"), storage);
    EXPECT_EQ(standin::FieldTerm(pairQuery, "EN"), "Energy storage");
    EXPECT_EQ(standin::FieldTerm("(EN:Graphene)", "EN"), "Graphene");
    EXPECT_EQ(standin::FieldTerm("(EN:Graphene)", "CN"), "");
    EXPECT_EQ(standin::FieldTerm("(OPEN:x)", "EN"), "") << "a field ends with the name";
}

// A report's total of a database, its ten-year trend and the year
// distribution of its records tell one story: the years' counts add up to the
// total, and the records come newest first, each year as often as it counts.
TEST(SearchRepliesTest, TotalsYearCountsAndRecordYearsAgree) {
    const std::string query = "(AU:\"x\")";
    // Index i of the ten counts is year FirstCountedYear() + i; counted collects the years with
    // records, oldest first.
    const std::vector<int> years = standin::YearCounts(query, "204");
    ASSERT_EQ(years.size(), 10u);
    int total = 0;
    std::vector<std::string> counted;
    for (size_t i = 0; i < years.size(); ++i) {
        total += years[i];
        if (years[i] > 0)
            counted.push_back(std::to_string(standin::FirstCountedYear() + static_cast<int>(i)));
    }
    ASSERT_GT(total, 0);
    EXPECT_EQ(standin::SearchHitCount(query, "204"), total);
    // The search narrowed to one year, as the five-year tables ask it: that
    // year's count; a year outside the counted ones has none.
    for (size_t i = 0; i < years.size(); ++i) {
        const int year = standin::FirstCountedYear() + static_cast<int>(i);
        EXPECT_EQ(standin::SearchHitCount(
                      "(" + query + ") AND ((YEAR:\"" + std::to_string(year) + "\"))", "204"),
                  years[i])
            << year;
    }
    EXPECT_EQ(standin::SearchHitCount("(" + query + ") AND ((YEAR:\"" +
                                          std::to_string(standin::FirstCountedYear() - 1) + "\"))",
                                      "204"),
              0);
    // The count a report asks for (one record, fmtType "2"), as the service's
    // search path answers it.
    const std::string countReply = standin::ClassicSearchReply(Request({{"type", "2"},
                                                                        {"dbType", "204"},
                                                                        {"fmtType", "2"},
                                                                        {"qstr", query},
                                                                        {"pageno", "0"},
                                                                        {"pagerecno", "1"}}))
                                       .body;
    EXPECT_NE(countReply.find("=" + std::to_string(total) + ",\">"), std::string::npos)
        << countReply;

    // The trend (cType 3) has every year; the year field ("440") the years with records.
    for (const char* kind : {"trend", "year field"}) {
        SCOPED_TRACE(kind);
        const bool trend = std::string(kind) == "trend";
        const std::string reply =
            standin::ClusterFactoryReply(
                Request({{"rmsName", "301"},
                         {"cName", trend ? "\xE5\x8D\x81\xE5\xB9\xB4" : standin::YearField},
                         {"schStr", query},
                         {"resultNum", trend ? "200" : "0"},
                         {"cType", trend ? "3" : "2"}}))
                .body;
        int sum = 0;
        for (const std::string& count : Texts(reply, "TP"))
            sum += std::stoi(count);
        EXPECT_EQ(sum, total);
        const std::vector<std::string> names = Texts(reply, "TermName");
        if (trend) {
            ASSERT_EQ(names.size(), 10u);
            EXPECT_EQ(names.front(), std::to_string(standin::FirstCountedYear()));
        } else {
            EXPECT_EQ(names, counted);
        }
    }

    // The whole result, page by page: the records' years follow the counts.
    const std::string answer = standin::DataFactoryReply(Request({{"type", "2"},
                                                                  {"dbType", "204"},
                                                                  {"qstr", query},
                                                                  {"pageno", "1"},
                                                                  {"pagerecno", "500"}}))
                                   .body;
    const std::vector<std::string> recordYears = Texts(answer, "YEAR");
    ASSERT_EQ(recordYears.size(), static_cast<size_t>(total));
    std::vector<std::string> expected;
    // The i-- > 0 form counts down from the last index to 0 without unsigned wrap-around. The
    // expected years run newest first, each repeated as many times as its count; for example,
    // counts {1, 2} give the second year twice, then the first once.
    for (size_t i = years.size(); i-- > 0;)
        expected.insert(expected.end(), static_cast<size_t>(years[i]),
                        std::to_string(standin::FirstCountedYear() + static_cast<int>(i)));
    EXPECT_EQ(recordYears, expected);
}

} // namespace
} // namespace korim
