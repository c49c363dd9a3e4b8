#include "testservice/SectionThreadReplies.h"

#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "testservice/ClassicReplies.h"
#include "testservice/SearchReplies.h"
#include "testservice/SectionRepliesOrgPerson.h"
#include "testservice/SyntheticData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace korim {
namespace {

using synthetic::Utf8;

ServiceRequest Request(FieldList fields) {
    ServiceRequest request;
    request.method = "POST";
    request.fields = std::move(fields);
    return request;
}

// A type "1" search with the given database, format, query and paging fields.
ServiceRequest Search(const std::string& dbType, const std::string& fmtType,
                      const std::string& query, const std::string& pageno,
                      const std::string& pagerecno) {
    return Request({{"type", "1"},
                    {"dbType", dbType},
                    {"fmtType", fmtType},
                    {"qstr", query},
                    {"pageno", pageno},
                    {"pagerecno", pagerecno}});
}

int Count(const std::string& text, const std::string& marker) {
    return static_cast<int>(FindAll(text, marker).size());
}

// From the first record's start to the last record's end.
std::string TextOfRecords(const std::string& answer) {
    const size_t first = answer.find("<REC>");
    const size_t last = answer.rfind("</REC>");
    return first == std::string::npos ? "" : answer.substr(first, last + 6 - first);
}

// The records of an answer, each as the UTF-8 texts of its children by position.
std::vector<std::vector<std::string>> Records(const std::string& answer) {
    XmlDocument xml;
    EXPECT_TRUE(xml.LoadXmlUtf8("<Searchset>" + TextOfRecords(answer) + "</Searchset>"))
        << xml.ErrorText();
    std::vector<std::vector<std::string>> records;
    for (const XmlNode& rec : xml.SelectNodes("Searchset/REC")) {
        std::vector<std::string> children;
        for (const XmlNode& child : rec.ChildNodes())
            children.push_back(child.TextUtf8());
        records.push_back(children);
    }
    return records;
}

// SectionThreadSearchReplyWith serves 7 hits at 3 to a page here, as the totals checked below
// show, whatever pagerecno asks. Page 0 equals page 1. Pages 1 to 3 hold R1 to R3, R4 to R6 and
// R7, and page 4 holds none. Every page still carries the full head, exactly one wrapper head, and
// ends with the wrapper tail.
TEST(SectionThreadRepliesTest, AllPagesFetchServesWrappedPagesOfItsPageSize) {
    auto page = [](const std::string& pageno) {
        return standin::SectionThreadSearchReplyWith(Search("204", "0", "TI:x", pageno, "4998"), 7,
                                                     3)
            .body;
    };
    EXPECT_EQ(page("0"), page("1"));
    const std::vector<std::vector<std::string>> ids = {
        {"R1", "R2", "R3"}, {"R4", "R5", "R6"}, {"R7"}, {}};
    for (int n = 1; n <= 4; ++n) {
        const std::string answer = page(IntToStr(n));
        SCOPED_TRACE(answer.substr(0, 300));
        EXPECT_TRUE(answer.starts_with("<meta name=\"TotalHitRec\" content=\"7\">\n"
                                       "<meta name=\"TotalPage\" content=\"3\">\n"));
        EXPECT_EQ(Count(answer, standin::RecWrapperHead), 1);
        EXPECT_TRUE(answer.ends_with(standin::RecWrapperTail));
        std::vector<std::string> pageIds;
        for (const auto& record : Records(answer))
            pageIds.push_back(record.at(0));
        EXPECT_EQ(pageIds, ids[static_cast<size_t>(n - 1)]);
    }

    // The endpoint's own page is 4998 records: the stand-in's results fit on one.
    const ServiceRequest request = Search("105", "1", "TI:y", "1", "4998");
    const std::string whole = standin::SectionThreadSearchReply(request).body;
    const int hits = standin::SearchHitCount("TI:y", "105");
    EXPECT_NE(whole.find("name=\"TotalPage\" content=\"" + IntToStr(hits > 0 ? 1 : 0) + "\""),
              std::string::npos);
    EXPECT_EQ(Count(whole, "<REC>"), hits);

    // No hits: the head says so, the wrapper is empty.
    EXPECT_EQ(standin::AllPagesAnswer("q", "204", 0, 1, 4998),
              standin::SearchHead("MDS_QIKAN", 0, 0) + standin::RecWrapperHead +
                  standin::RecWrapperTail);
}

// A thesaurus card (database 18, format "0") is one record of 11 children: 2 is the Chinese word,
// 3 the English, 4 the pinyin and 5 the class. Children 6 to 10 are "%"-separated lists of
// synthetic keywords, and list 6 has exactly two pieces. The answer must end with its own records
// wrapped.
TEST(SectionThreadRepliesTest, ThesaurusRecordsHoldTheWordsByPosition) {
    const std::string word = Utf8(u8"锂离子电池");
    const std::string answer = standin::SectionThreadSearchReply(
                                   Search("18", "0", "(CN:" + word + ") OR (EN:\"x\")", "0", "20"))
                                   .body;
    EXPECT_NE(answer.find("name=\"TotalHitRec\" content=\"1\""), std::string::npos);
    EXPECT_NE(answer.find("name=\"DbnameCount\" content=\""), std::string::npos);
    EXPECT_TRUE(answer.ends_with(standin::WrapRecords(TextOfRecords(answer))));
    const auto records = Records(answer);
    ASSERT_EQ(records.size(), 1u);
    const std::vector<std::string>& r = records[0];
    ASSERT_EQ(r.size(), 11u);
    EXPECT_EQ(r[2], word);
    EXPECT_EQ(r[3], "Lithium-ion batteries");
    EXPECT_EQ(r[4], "li li zi dian chi");
    EXPECT_EQ(r[5], "TM912");
    for (int list : {6, 7, 8, 9, 10}) {
        ASSERT_FALSE(r[list].empty()) << list;
        for (const std::string& piece : Split(r[list], "%"))
            EXPECT_NE(std::find(synthetic::Keywords().begin(), synthetic::Keywords().end(), piece),
                      synthetic::Keywords().end())
                << list << ": " << r[list];
    }
    EXPECT_EQ(Count(r[6], "%"), 1);

    // Two words named, one record each, within pagerecno.
    const std::string two = Utf8(u8"遥感 光催化");
    EXPECT_EQ(Records(standin::ThesaurusAnswer(two, 20)).size(), 2u);
    EXPECT_EQ(Records(standin::ThesaurusAnswer(two, 1)).size(), 1u);
    // A word the stand-in does not know gets one record, of that word.
    const auto unknown = Records(standin::ThesaurusAnswer("unknown", 20));
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0][2], "unknown");
}

// Every introduction is of what its query asks for: the organisation, the
// person with the organisation, the topic word (in Chinese and English), and
// the topic's trend opens with the topic.
TEST(SectionThreadRepliesTest, IntroductionsNameWhatTheQueryAsksFor) {
    const std::string pku = Utf8(u8"北京大学"), thu = Utf8(u8"清华大学");
    const std::string li = Utf8(u8"李明"), storage = Utf8(u8"储能");
    const std::string org = "(/(2000):\"" + pku + "\")";
    const std::string person = "(/(2000):\"" + li + "\")*(/(80,90):\"" + thu + "\")";
    struct Case {
        std::string dbType, fmtType, query;
        std::vector<std::string> named;
    };
    const std::vector<Case> cases = {
        {"11", "1", org, {pku}},
        {"11", "11", org, {pku}},
        {"12", "1", person, {li, thu}},
        {"12", "11", person, {li, thu}},
    };
    // For each organisation (database 11) or person (database 12) introduction, the body contains
    // ProfileText of the query. That text opens with the named terms joined by a Chinese comma and
    // followed by a Chinese colon, and no synthetic organisation outside the named ones appears
    // anywhere in the body.
    for (const Case& c : cases) {
        const std::string body =
            standin::OrgPersonSectionReply(Search(c.dbType, c.fmtType, c.query, "1", "1")).body;
        SCOPED_TRACE(body);
        const std::string text = standin::ProfileText(c.query);
        EXPECT_NE(body.find(text), std::string::npos);
        EXPECT_TRUE(text.starts_with(Join(c.named, Utf8(u8"，")) + Utf8(u8"："))) << text;
        for (const std::string& other : synthetic::Organisations()) {
            if (std::find(c.named.begin(), c.named.end(), other) == c.named.end()) {
                EXPECT_EQ(body.find(other), std::string::npos) << other;
            }
        }
    }
    // The organisation page also shows the name in a size-4 font heading.
    const std::string orgPage =
        standin::OrgPersonSectionReply(Search("11", "1", org, "1", "1")).body;
    EXPECT_NE(orgPage.find("<font size=4>" + pku + "</font>"), std::string::npos) << orgPage;
    // The topic report's academicians of the field are persons of the field.
    const std::string experts = "(PROF:\"" + storage + "\") OR (ACADE:\"" + Utf8(u8"院士") + "\")";
    // The expert list's TotalHitRec equals the number of ExpertTexts. Each text appears as a list
    // item, its part before the Chinese colon is a synthetic author, and it ends with the topic
    // word.
    const std::string list =
        standin::OrgPersonSectionReply(Search("12", "8", experts, "0", "10")).body;
    const std::vector<std::string> texts = standin::ExpertTexts(experts);
    EXPECT_NE(list.find("name=\"TotalHitRec\" content=\"" +
                        IntToStr(static_cast<long long>(texts.size())) + "\""),
              std::string::npos)
        << list;
    for (const std::string& text : texts) {
        EXPECT_NE(list.find("<li>" + text + "</li>"), std::string::npos) << text;
        const std::string name = text.substr(0, text.find(Utf8(u8"：")));
        EXPECT_NE(std::find(synthetic::Authors().begin(), synthetic::Authors().end(), name),
                  synthetic::Authors().end())
            << text;
        EXPECT_TRUE(text.ends_with(storage)) << text;
    }
    // The classic reports' introduction record.
    const auto fields = standin::OrgIntroductionFields("(ACNAME:\"" + pku + "\")");
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(fields[0].Name, Utf8(u8"机构名称"));
    EXPECT_EQ(fields[0].Value, pku);

    // The topic report's introduction and trend of a word the stand-in does
    // not know.
    const std::string topic = "(CN:" + storage + ") OR (EN:\"Energy storage\")";
    // For a topic word outside the vocabulary, the card still carries the Chinese and English
    // words from the query, and the trend's first record names the word.
    const auto card =
        Records(standin::SectionThreadSearchReply(Search("18", "0", topic, "0", "20")).body);
    ASSERT_EQ(card.size(), 1u);
    EXPECT_EQ(card[0][2], storage);
    EXPECT_EQ(card[0][3], "Energy storage");
    const auto trend =
        Records(standin::SectionThreadSearchReply(Search("16", "0", topic, "0", "10")).body);
    ASSERT_FALSE(trend.empty());
    EXPECT_EQ(trend[0][0], storage);
}

// The topic card describes its word as a thesaurus does, whichever form the
// query takes: the Word report asks in Chinese alone, the others in both
// languages, and an English word alone finds its Chinese. The pinyin is the
// Chinese word's; the class only where the vocabulary gives one.
TEST(SectionThreadRepliesTest, ThesaurusCardsDescribeTheWordWhateverTheQueryForm) {
    const std::string storage = Utf8(u8"储能"), graphene = Utf8(u8"石墨烯");
    const std::string unknown = Utf8(u8"超导");
    struct Case {
        const char* name;
        std::string query;
        std::string chinese, english, pinyin, cls;
    };
    // English alone finds its Chinese word, and English in another case finds the vocabulary's
    // spelling. Only a vocabulary keyword gets a class (TP7). An unknown Chinese word keeps its
    // pinyin but has no English, and an unknown English word has neither Chinese nor pinyin.
    const std::vector<Case> cases = {
        {"chinese_alone", "CN:\"" + storage + "\"", storage, "Energy storage", "chu neng", ""},
        {"both_languages", "(CN:" + storage + ") OR (EN:\"Energy storage\")", storage,
         "Energy storage", "chu neng", ""},
        {"english_alone", "(EN:\"Energy storage\")", storage, "Energy storage", "chu neng", ""},
        {"english_in_other_case", "(EN:graphene)", graphene, "Graphene", "shi mo xi", ""},
        {"a_keyword_of_the_vocabulary", "CN:\"" + Utf8(u8"遥感") + "\"", Utf8(u8"遥感"),
         "Remote sensing", "yao gan", "TP7"},
        {"a_word_no_vocabulary_has", "CN:\"" + unknown + "\"", unknown, "", "chao dao", ""},
        {"an_english_word_no_vocabulary_has", "(EN:Superconductivity)", "", "Superconductivity", "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto card =
            Records(standin::SectionThreadSearchReply(Search("18", "0", c.query, "0", "20")).body);
        ASSERT_EQ(card.size(), 1u);
        EXPECT_EQ(card[0][2], c.chinese);
        EXPECT_EQ(card[0][3], c.english);
        EXPECT_EQ(card[0][4], c.pinyin);
        EXPECT_EQ(card[0][5], c.cls);
    }
}

TEST(SectionThreadRepliesTest, TrendRecordsHoldSeriesYearsAndCoWords) {
    // The year bounds come from the clock, so the years accepted shift with the current year.
    const int thisYear = Now().Year;
    const std::string word = Utf8(u8"光催化");
    const std::string answer =
        standin::SectionThreadSearchReply(Search("16", "0", "(" + word + ")", "0", "10")).body;
    EXPECT_TRUE(answer.ends_with(standin::WrapRecords(TextOfRecords(answer))));
    const auto records = Records(answer);
    // A trend answer is three records: the first for the asked word and two different co-words. In
    // each, child 5 holds ten ";"-separated "^a" year items with a "^b" count, and child 10 holds
    // five "^a" items.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0][0], word);
    EXPECT_NE(records[1][0], records[2][0]);
    for (const auto& r : records) {
        ASSERT_EQ(r.size(), 11u);
        const std::vector<std::string> years = Split(r[5], ";");
        EXPECT_EQ(years.size(), 10u) << r[5];
        for (const std::string& item : years) {
            ASSERT_TRUE(item.starts_with("^a")) << item;
            // substr(2, 4) reads the four digits after "^a"; each year must fall between ten years
            // ago and this year, inclusive, and each count after "^b" must be positive.
            const int year = StrToIntDef(item.substr(2, 4), 0);
            EXPECT_GE(year, thisYear - 10);
            EXPECT_LE(year, thisYear);
            EXPECT_GT(StrToIntDef(item.substr(item.find("^b") + 2), 0), 0) << item;
        }
        EXPECT_EQ(Split(r[10], ";").size(), 5u) << r[10];
        EXPECT_TRUE(r[10].starts_with("^a"));
    }
    // TrendAnswer's second argument caps the records: 2 gives 2 of the 3.
    EXPECT_EQ(Records(standin::TrendAnswer(word, 2)).size(), 2u);
}

TEST(SectionThreadRepliesTest, OtherSearchesKeepTheSectionAnswers) {
    // A display format of the thesaurus database is a list, not records.
    const std::string list =
        standin::SectionThreadSearchReply(Search("18", "1", "TI:x", "0", "5")).body;
    // Format "1" of database 18 answers a list of items and no records.
    EXPECT_NE(list.find("<li>"), std::string::npos);
    EXPECT_EQ(list.find("<REC>"), std::string::npos);
    // Counts are searches of one record per page with the count meta.
    const std::string count =
        standin::SectionThreadSearchReply(Search("204", "2", "TI:x", "0", "1")).body;
    // A one-record count search of database 204 reports its count under DB204= in the DbnameCount
    // meta.
    EXPECT_NE(count.find("name=\"DbnameCount\" content=\"DB204="), std::string::npos);
}

// Every format carries the MDS_Experts= count. Only format "11" carries the "{#t.1}" count cells
// and the RptType marker. Formats "11" and "12" are Word text with w:p paragraphs, while format
// "8" has none.
TEST(OrgPersonRepliesTest, OnlyThePersonProfileOfTheWordReportCarriesCountCells) {
    struct Case {
        const char* fmtType;
        bool cells;
        bool word;
    };
    const Case cases[] = {{"11", true, true}, {"12", false, true}, {"8", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fmtType);
        ServiceRequest request = Search("12", c.fmtType, Utf8(u8"张三"), "0", "10");
        const std::string body = standin::OrgPersonSectionReply(request).body;
        EXPECT_EQ(body.find("MDS_Experts=") != std::string::npos, true);
        EXPECT_EQ(body.find("{#t.1}") != std::string::npos, c.cells);
        EXPECT_EQ(body.find("<!--RptType-->") != std::string::npos, c.cells);
        EXPECT_EQ(body.find("<w:p>") != std::string::npos, c.word);
    }
}

TEST(OrgPersonRepliesTest, PaperRecordsNameBothTitles) {
    ServiceRequest request =
        Request({{"type", "2"}, {"dbType", "204"}, {"fmtType", "0"}, {"qstr", "AU:x"}});
    const std::string body = standin::OrgPersonSectionReply(request).body;
    XmlDocument xml;
    ASSERT_TRUE(xml.LoadXmlUtf8("<Searchset>" + TextOfRecords(body) + "</Searchset>"))
        << xml.ErrorText();
    const std::vector<XmlNode> records = xml.SelectNodes("Searchset/REC");
    ASSERT_FALSE(records.empty());
    // In each paper record, children 1 and 2 carry the element names checked below, and children
    // 1, 2 and 7 all carry the same title text; at least 8 children are needed to reach child 7.
    for (const XmlNode& rec : records) {
        const std::vector<XmlNode> children = rec.ChildNodes();
        ASSERT_GT(children.size(), 7u);
        EXPECT_EQ(children[1].NodeName(), "中文标题");
        EXPECT_EQ(children[2].NodeName(), "中文临时标题");
        EXPECT_EQ(children[2].TextUtf8(), children[1].TextUtf8());
        EXPECT_EQ(children[7].TextUtf8(), children[1].TextUtf8());
    }
}

// With a bare name as the query, the body opens with the meta head, shows the name in the size-4
// font before the first list item, and ends with the profile as the only item of a closing list.
TEST(OrgPersonRepliesTest, OrganisationProfileListsItsTextAfterTheHead) {
    const std::string query = Utf8(u8"清华大学");
    const std::string body =
        standin::OrgPersonSectionReply(Search("11", "1", query, "1", "1")).body;
    const std::string profile = standin::ProfileText(query);
    EXPECT_EQ(body.find("<meta name="), 0u);
    EXPECT_TRUE(body.ends_with("<ul><li>" + profile + "</li></ul>")) << body;
    EXPECT_LT(body.find("<font size=4>" + query + "</font>"), body.find("<li>"));
}

} // namespace
} // namespace korim
