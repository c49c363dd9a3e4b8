// The person section thread against the stand-in's author records, and the
// sections it derives from them.
#include "reportengine/sections/PersonInfoSections.h"
#include "reportengine/sections/ThdRptSearchPerson.h"

#include "common/text/TextHelpers.h"
#include "platform/StatusSink.h"
#include "reportmodel/MyFunFlash.h"
#include "tests/reportengine/SectionThreadFixture.h"
#include "testservice/PersonReplies.h"
#include "testservice/SearchReplies.h"
#include "testservice/SectionThreadReplies.h"
#include "testservice/SyntheticData.h"

#include <climits>

namespace korim::test {
namespace {

const std::string AuthorQuery = "AU:\"李明\"";

// The counts of "(n)</a>" links, in page order.
std::vector<int> LinkCounts(const std::string& html) {
    // Parses each "(n)</a>" by stepping back from the closing ")</a>" to the nearest "(" and
    // reading the digits between, so ">数据库(6)</a>" yields 6; text that is not a number yields -1
    // via StrToIntDef.
    std::vector<int> counts;
    // The next search starts at at + 1, so every link is visited exactly once, in page order.
    for (size_t at = html.find(")</a>"); at != std::string::npos; at = html.find(")</a>", at + 1)) {
        const size_t open = html.rfind('(', at);
        counts.push_back(StrToIntDef(html.substr(open + 1, at - open - 1), -1));
    }
    return counts;
}

// An author reply of records whose keyword field (21) is the text given.
std::string KeywordReply(const std::vector<std::string>& keywordFields) {
    // Every record gets fields F0 to F24; only F21 (keywords) and F24 (a class code "TP1" counted
    // 2) carry text, so the subject section always has something to draw.
    std::string records;
    for (const std::string& field : keywordFields) {
        records += "<REC>";
        for (int i = 0; i < 25; ++i)
            records += "<F" + IntToStr(i) + ">" +
                       (i == 21   ? field
                        : i == 24 ? "^aTP1^b2"
                                  : "") +
                       "</F" + IntToStr(i) + ">";
        records += "</REC>";
    }
    // The head claims one hit on one page; the decoded result is what the section functions are
    // handed directly.
    return Utf8Decode(standin::SearchHead("MDS_AUTHINFO", 1, 1) + standin::WrapRecords(records));
}

class PersonSectionThreadTest : public SectionThreadTest {
protected:
    // Row "p7.1" on database "19", format type "0", ten records per page; the first test checks
    // these three fields as the data endpoint receives them.
    void Launch(const std::shared_ptr<ReportRun>& run, bool word, int pageno = 0) {
        TSectionThread::Launch<TThdRptSearchPerson>(
            run, SearchLikeRow("p7.1", "1", "19", "0", pageno, 10, false), AuthorQuery, "req",
            word);
    }
    // Every search of the data endpoint answers the body.
    void AnswerWith(const std::string& body) {
        // The body is captured by value because the handler runs on the service's threads after
        // the caller's argument may be gone.
        service.handle(DataPath, [body](const ServiceRequest&) {
            ServiceReply reply;
            reply.body = body;
            return reply;
        });
    }
    std::string U(const std::string& utf8) const { return Utf8Decode(utf8); }
};

TEST_F(PersonSectionThreadTest, HtmlSectionsFromTheAuthorRecords) {
    const auto run = Start(ReportKind::Person, FormatHtmlFlash);
    Launch(run, false);
    // One end: the person thread fills all its sections before it reports finishing.
    WaitForEnds(*run, 1);
    const TRptAnalyseGVar& state = run->State();
    const std::string query = Utf8Encode(AuthorQuery);

    const std::string profiles = state.Content("p1.1AA");
    EXPECT_TRUE(profiles.starts_with("<table> <tr class = \"tr1 t1\"> <td> ")) << profiles;
    // The record without a profile is left out; the others are numbered.
    EXPECT_NE(profiles.find("1.&nbsp;&nbsp; "), std::string::npos);
    EXPECT_NE(profiles.find("2.&nbsp;&nbsp; "), std::string::npos);
    EXPECT_EQ(profiles.find("3.&nbsp;&nbsp; "), std::string::npos);
    // The record at index 1 is the one without a profile, so even its unit must be absent.
    EXPECT_EQ(profiles.find(U(standin::AuthorUnit(query, 1))), std::string::npos);
    EXPECT_NE(profiles.find(U(standin::AuthorUnit(query, 0)) + "（在职年月：1998-2010） </td>"),
              std::string::npos);
    EXPECT_NE(profiles.find(U(standin::AuthorUnit(query, 2)) + " </td>"), std::string::npos);
    EXPECT_EQ(CountSubstr(profiles, "职称："), 1) << "the third record has no title";
    // Service text is text: "&" and "<" arrive escaped.
    const std::string profile = U(standin::AuthorProfile(query, 0));
    EXPECT_NE(profiles.find(EscapeMarkup(profile)), std::string::npos) << profiles;
    // A raw "<100>" would mean service text was pasted as markup instead of escaped.
    EXPECT_EQ(profiles.find("<100>"), std::string::npos);

    const std::string keywords = state.Content("p8.1");
    // The first cell links to the escaped link base plus "100&amp;q=", with the ampersand escaped
    // as HTML requires.
    EXPECT_TRUE(keywords.starts_with("<table><tr><td><a HREF=\"" +
                                     EscapeMarkup(ThreadTestLinkBase) + "100&amp;q="))
        << keywords;
    // Keywords of two characters or fewer ("遥感", "水") are left out.
    size_t listed = 0;
    for (const std::string& word : synthetic::Keywords()) {
        // Length is counted in decoded characters, not bytes; adding the bool to listed counts one
        // per kept keyword.
        const bool kept = CharLength(U(word)) > 2;
        listed += kept;
        EXPECT_EQ(keywords.find(">" + U(word) + "(") != std::string::npos, kept) << U(word);
    }
    EXPECT_EQ(keywords.find(">" + U(standin::ShortKeyword()) + "("), std::string::npos);
    const std::vector<int> counts = LinkCounts(keywords);
    // One count link per kept keyword and no others.
    ASSERT_EQ(counts.size(), listed);
    // Sorted read backwards means the counts never rise from first link to last: most frequent
    // first.
    EXPECT_TRUE(std::is_sorted(counts.rbegin(), counts.rend()));

    // Top classes: "tp7" counts with "TP311.13" and "TP181" as class T.
    const std::string subjects = state.Content("p7.1");
    EXPECT_NE(subjects.find("<item "), std::string::npos);
    // Four top classes after folding codes by their first letter.
    EXPECT_EQ(CountSubstr(subjects, "<item "), 4) << subjects;

    // In the HTML edition the co-author section stores no lines at all.
    EXPECT_EQ(ContentLines(*run, "p6.1"), 0) << "the co-author table is Word's";
    // The stored request line joins code, database, format type and query with "##", followed by
    // the fields "1", "1" and "true".
    EXPECT_EQ(run->State().Request("p7.1"), "p7.1##19##0##" + AuthorQuery + "##1##1##true");
    EXPECT_EQ(RequestLines(*run, "p7.1"), 1);
    EXPECT_EQ(FieldOf(DataPath, "dbType"), std::vector<std::string>{"19"});
    EXPECT_EQ(FieldOf(DataPath, "pagerecno"), std::vector<std::string>{"10"});
    EXPECT_EQ(FieldOf(DataPath, "fmtType"), std::vector<std::string>{"0"});
}

TEST_F(PersonSectionThreadTest, WordSectionsLeaveThePersonsOwnNamesOut) {
    // The second input names the person as two names joined by "+"; each must be dropped from the
    // co-author table.
    inputs_ = {"", "李明+刘伟", "", "", ""};
    const auto run = Start(ReportKind::Person, FormatWord);
    Launch(run, true);
    WaitForEnds(*run, 1);
    const TRptAnalyseGVar& state = run->State();

    const std::string coauthors = state.Content("p6.1");
    EXPECT_TRUE(coauthors.starts_with("<w:tbl>")) << coauthors.substr(0, 200);
    EXPECT_NE(coauthors.find("合作作者"), std::string::npos);
    for (const char* name : {"李明", "刘伟"})
        EXPECT_EQ(coauthors.find(name), std::string::npos) << name;
    // Two-character names stay; a one-character name is skipped.
    for (const char* name : {"王建国", "陈静", "张晓燕"})
        EXPECT_NE(coauthors.find(std::string(">") + name + "<"), std::string::npos) << name;
    EXPECT_EQ(coauthors.find(">" + U(standin::ShortCoauthor()) + "<"), std::string::npos);

    const std::string profiles = state.Content("p1.1AA");
    EXPECT_TRUE(profiles.starts_with("<w:p><w:pPr><w:spacing w:line=\"240\"")) << profiles;
    // One empty paragraph for two records: separators go between records, never after the last.
    EXPECT_EQ(CountSubstr(profiles, "<w:p/>"), 1) << "between the two records only";
    EXPECT_FALSE(profiles.ends_with("<w:p/>"));

    const std::string keywords = state.Content("p8.1");
    EXPECT_NE(keywords.find("<w:hlink w:dest="), std::string::npos);
    EXPECT_NE(keywords.find("关键词"), std::string::npos);
    EXPECT_NE(keywords.find("词频"), std::string::npos);
    EXPECT_FALSE(state.Content("p7.1").empty());
}

TEST_F(PersonSectionThreadTest, RepliesWithoutRecords) {
    const std::string emptyKeywords = "<table><tr><td></td></tr></table>";
    // An empty body, a body that is not XML, and a record wrapper with no records must all end the
    // same way.
    for (const std::string& body :
         {std::string(""), std::string("<html>not xml"), standin::WrapRecords("")}) {
        SCOPED_TRACE(body);
        // The handler is replaced before each run starts, so every run sees only its own body.
        AnswerWith(body);
        const auto run = Start(ReportKind::Person, FormatHtmlFlash);
        Launch(run, false);
        WaitForEnds(*run, 1);
        const TRptAnalyseGVar& state = run->State();
        // The profile section falls back to a one-cell table reading "空".
        EXPECT_EQ(state.Content("p1.1AA"),
                  " <table>  <tr class = \"tr1 t1\"> <td> 空 </td> </tr>  </table> ");
        EXPECT_EQ(state.Content("p8.1"), emptyKeywords);
        // The subject chart is still written, as the chart XML of an empty list.
        EXPECT_EQ(state.Content("p7.1"), TMyFunFlash::SubjectChartXml(TStringList()));
        // The request line is stored even when the reply held nothing.
        EXPECT_EQ(RequestLines(*run, "p7.1"), 1);
    }
}

TEST_F(PersonSectionThreadTest, ABadCountEmptiesItsSectionOnly) {
    // The second "ABCD" has no count to add to the first.
    AnswerWith(Utf8Encode(KeywordReply({"^aABCD^b3;^aABCD^b"})));
    // The capture must exist before the run starts so it sees the info message the keyword step
    // posts.
    StatusCapture status;
    const auto run = Start(ReportKind::Person, FormatHtmlFlash);
    Launch(run, false);
    WaitForEnds(*run, 1);
    // The failed section is stored as exactly one empty line rather than being skipped.
    EXPECT_EQ(ContentLines(*run, "p8.1"), 1);
    EXPECT_EQ(run->State().Content("p8.1"), "");
    EXPECT_TRUE(status.Has(StatusKind::Info, "生成聚类数据出错,请重试！"));
    EXPECT_FALSE(run->State().Content("p7.1").empty()) << "the other sections go on";
}

TEST_F(PersonSectionThreadTest, PicturesFormatStoresWithoutDocuments) {
    const auto run = Start(ReportKind::Person, FormatHtmlPictures);
    // Page 1 is passed through unchanged as the request's "pageno".
    Launch(run, false, 1);
    WaitForEnds(*run, 1);
    EXPECT_FALSE(run->State().Content("p8.1").empty());
    // The pictures format stores section content but writes no section document.
    EXPECT_EQ(AllDocuments(folder_), 0u);
    EXPECT_EQ(FieldOf(DataPath, "pageno"), std::vector<std::string>{"1"});
}

TEST(PersonTermCounts, TermsOfTwoBytesOrFewerAreSkipped) {
    struct Case {
        const char* field;
        std::vector<std::string> kept;
    };
    // Terms are measured in bytes here: "ab" (two bytes) is dropped and "abc" kept; a repeated
    // term sums its counts, 1 + 4 = 5.
    const Case cases[] = {
        {"^a军^b2", {}},
        {"^a李明^b3", {"李明=3"}},
        {"^aab^b1;^aabc^b1", {"abc=1"}},
        {"^a王建国^b1;^a王建国^b4;^a李明^b2", {"王建国=5", "李明=2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        TClusterTermList list;
        // AddTermCounts reports success for every case; skipping a short term is not a failure.
        ASSERT_TRUE(AddTermCounts(list, c.field));
        std::vector<std::string> got;
        for (const ClusterTerm& t : list)
            got.push_back(t.Term + "=" + t.Count);
        EXPECT_EQ(got, c.kept);
    }
}

TEST(PersonTermCounts, KeywordsOfTwoCharactersOrFewerAreSkipped) {
    struct Case {
        const char* field;
        std::vector<std::string> kept;
    };
    // Keywords are measured in characters: "数据" and "A数" (two each) are dropped, "ABC" kept; 2 + 4
    // = 6 for the repeated keyword, while the two-character one adds nothing.
    const Case cases[] = {
        {"^a数据^b2", {}},       {"^aA数^b2", {}},
        {"^a数^b1;^aab^b1", {}}, {"^a数据库^b3", {"数据库=3"}},
        {"^aABC^b1", {"ABC=1"}}, {"^a数据^b1;^a数据库^b2;^a数据库^b4", {"数据库=6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        TClusterTermList list;
        ASSERT_TRUE(
            RankAuthorTerms(KeywordReply({Utf8Encode(c.field)}), AuthorField::Keywords, list));
        std::vector<std::string> got;
        for (const ClusterTerm& t : list)
            got.push_back(t.Term + "=" + t.Count);
        EXPECT_EQ(got, c.kept);
    }
    // Co-author names keep the byte rule: a two-character name stays.
    TClusterTermList list;
    // The same text under the byte rule keeps a two-character name and drops a one-character one.
    ASSERT_TRUE(AddTermCounts(list, "^a李明^b3;^a军^b1"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Term, "李明");
}

TEST(PersonTermCounts, ClassCodesCountByTheirTopClass) {
    TClusterTermList list;
    // Each code counts under its first non-space character, upper-cased: " TP311" (2) and "tp7"
    // (3) make T=5, " 中A" makes 中, and the empty code counted 7 is dropped.
    ASSERT_TRUE(AddClassLetterCounts(list, "^a TP311^b2;^aX5^b1;^a^b7;^atp7^b3;^a 中A^b1"));
    std::vector<std::string> got;
    for (const ClusterTerm& t : list)
        got.push_back(t.Term + "=" + t.Count);
    // Letters come out in the order they first appear.
    EXPECT_EQ(got, (std::vector<std::string>{"T=5", "X=1", "中=1"}));
}

TEST(PersonKeywords, TheTwentyMostFrequentAreLinked) {
    std::string field;
    // Twenty-five words counted 1 to 25, with a trailing ";" after the last entry.
    for (int i = 1; i <= 25; ++i)
        field += "^aword" + IntToStr(i) + "^b" + IntToStr(i) + ";";
    const std::string html = KeywordSectionHtml(KeywordReply({field}));
    const std::vector<int> counts = LinkCounts(html);
    // Only the twenty most frequent are linked: counts 25 down to 25 - 19 = 6.
    ASSERT_EQ(counts.size(), 20u);
    EXPECT_EQ(counts.front(), 25);
    EXPECT_EQ(counts.back(), 6);
    const std::string word = KeywordSectionWord(KeywordReply({field}));
    // The Word edition links the same twenty keywords.
    EXPECT_EQ(CountSubstr(word, "<w:hlink "), 20);
}

} // namespace
} // namespace korim::test
