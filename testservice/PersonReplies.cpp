/*
 * Builds the author-information answer. AuthorInfoAnswer emits AuthorInfoRecords records from
 * Record. Each record is a fixed-size vector of child texts, filled at the Position indices and
 * written in order. The public helpers return the unit, profile and class codes that tests compare
 * with those records.
 */
#include "testservice/PersonReplies.h"

#include "platform/Text.h"
#include "testservice/SearchReplies.h"
#include "testservice/SectionThreadReplies.h"
#include "testservice/SyntheticData.h"

namespace korim::standin {

namespace {

using namespace korim::synthetic;

// Children not set below stay empty but are still written.
constexpr size_t RecordChildren = 25;
enum Position : size_t {
    UnitAt = 4,
    TitleAt = 5,
    ProfileAt = 6,
    YearsAt = 18,
    KeywordsAt = 21,
    CoauthorsAt = 23,
    ClassCodesAt = 24,
};

std::string Items(const std::vector<std::string>& terms, const std::string& seed) {
    std::vector<std::string> items;
    // Each term gets a count from CountFor, seeded with the record seed and the term, giving an
    // item such as "^aX^b7"; the items are joined by ";".
    for (const std::string& term : terms)
        items.push_back("^a" + term + "^b" + IntToStr(CountFor(seed + "|" + term, 1, 40)));
    return Join(items, ";");
}

std::string Record(std::string_view query, int r) {
    const std::string seed = std::string(query) + "|author" + IntToStr(r);
    std::vector<std::string> children(RecordChildren);
    // Record identifiers run "A1" to "A3".
    children[0] = "A" + IntToStr(r + 1);
    children[UnitAt] = AuthorUnit(query, r);
    // Record 0 is 教授, record 1 is 研究员, and record 2 has no title.
    children[TitleAt] = r == 2 ? "" : Utf8(r == 0 ? u8"教授" : u8"研究员");
    children[ProfileAt] = AuthorProfile(query, r);
    // Only the first record has years in post.
    children[YearsAt] = r == 0 ? "1998-2010" : "";
    std::vector<std::string> keywords = Keywords();
    keywords.push_back(ShortKeyword());
    children[KeywordsAt] = Items(keywords, seed + "|kw");
    std::vector<std::string> coauthors = Authors();
    coauthors.push_back(ShortCoauthor());
    children[CoauthorsAt] = Items(coauthors, seed + "|co");
    children[ClassCodesAt] = Items(AuthorClassCodes(), seed + "|cls");
    std::string rec = "<REC>";
    for (size_t i = 0; i < children.size(); ++i) {
        // Every child is named F plus its position, F0 to F24, except position 6.
        const std::string name = i == ProfileAt ? Utf8(u8"简介") : "F" + IntToStr(i);
        rec += "<" + name + "><![CDATA[" + children[i] + "]]></" + name + ">";
    }
    return rec + "</REC>";
}

} // namespace

std::string AuthorUnit(std::string_view query, int record) {
    return Pick(Organisations(), query, record);
}

std::string AuthorProfile(std::string_view query, int record) {
    // Record index 1 has no profile.
    if (record == 1)
        return {};
    return Utf8(u8"研究方向：") + Pick(Keywords(), query, record) + " & " +
           Pick(Keywords(), query, record + 1) + Utf8(u8"，论文<100>篇");
}

std::vector<std::string> AuthorClassCodes() {
    return {"TP311.13", "TP181", "X5", "F273.1", "O643.36", "tp7"};
}

std::string ShortKeyword() {
    return Utf8(u8"水");
}

std::string ShortCoauthor() {
    return Utf8(u8"军");
}

std::string AuthorInfoAnswer(std::string_view query) {
    std::string records;
    for (int r = 0; r < AuthorInfoRecords; ++r)
        records += Record(query, r);
    return SearchHead("MDS_AUTHINFO", AuthorInfoRecords, 1) + WrapRecords(records);
}

} // namespace korim::standin
