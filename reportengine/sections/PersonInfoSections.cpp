/*
 * Turns the author records of a person reply into the person report's sections. ReadAuthorRecords
 * extracts REC records as text vectors indexed by position, and the profile builders render chosen
 * positions as HTML or WordML. The ranking sections gather term items from one field of every
 * record and drop short or empty terms. RankAuthorTerms sums and sorts them, and the section then
 * renders them as a table or chart data. A count that is not a number makes these sections throw
 * CountError.
 */
#include "reportengine/sections/PersonInfoSections.h"

#include "common/text/TextHelpers.h"
#include "platform/StringList.h"
#include "platform/Text.h"
#include "reportengine/sections/ThesaurusSections.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/ReportFragments.h"

#include <stdexcept>

namespace korim {

namespace {

// Positions inside an AuthorRecord; the ranked fields use AuthorField's values instead.
enum AuthorPosition : size_t {
    UnitField = 4,
    TitleField = 5,
    ProfileField = 6,
    YearsInPostField = 18,
};

// Each count that has to be added or compared must be a number.
constexpr const char* CountError = "count is not a number";

// A position past the record's end reads as an empty string, so short records never throw. The
// static string keeps the returned reference valid.
const std::string& Field(const AuthorRecord& record, size_t position) {
    static const std::string none;
    return position < record.size() ? record[position] : none;
}

// The unit with the years in post behind it, when there are any.
std::string UnitText(const AuthorRecord& record) {
    // Example: unit X with years Y gives "X（在职年月：Y）"; with no years, just X.
    const std::string& years = Field(record, YearsInPostField);
    return years.empty() ? Field(record, UnitField)
                         : Field(record, UnitField) + "（在职年月：" + years + "）";
}

RankingTableLayout PersonTableLayout(const char* nameHeading, const char* countHeading) {
    RankingTableLayout layout;
    layout.NameHeading = nameHeading;
    layout.CountHeading = countHeading;
    layout.Widths = {1667, 1667, 1667};
    return layout;
}

// Single line spacing and no first-line indent for every paragraph.
std::string WordParagraph(std::string_view runs) {
    return "<w:p><w:pPr><w:spacing w:line=\"240\" w:line-rule=\"auto\"/>"
           "<w:ind w:first-line-chars=\"0\"/></w:pPr>" +
           std::string(runs) + "</w:p>";
}

std::string BoldRun(std::string_view text) {
    // Labels are escaped as markup, while TextRun passes its text through CDataSection.
    return "<w:r><w:rPr><w:b/></w:rPr><w:t>" + EscapeMarkup(text) + "</w:t></w:r>";
}

std::string TextRun(std::string_view text) {
    return "<w:r><w:t>" + CDataSection(text) + "</w:t></w:r>";
}

} // namespace

std::vector<AuthorRecord> ReadAuthorRecords(std::string_view reply, bool withProfile) {
    std::vector<AuthorRecord> records;
    ReadThesaurusRecords(reply, records,
                         withProfile ? "Quillorbent/Searchset/REC[简介!=\"\"]"
                                     : "Quillorbent/Searchset/REC");
    return records;
}

std::string ProfileListHtml(std::string_view reply) {
    const std::vector<AuthorRecord> records = ReadAuthorRecords(reply, true);
    // With no records the HTML edition still gives a one-cell table reading 空; the Word edition
    // gives "".
    if (records.empty())
        return " <table>  <tr class = \"tr1 t1\"> <td> 空 </td> </tr>  </table> ";
    std::string html = "<table>";
    for (size_t i = 0; i < records.size(); ++i) {
        const AuthorRecord& record = records[i];
        html += " <tr class = \"tr1 t1\"> <td> ";
        html += " <table> ";
        html += " <tr> <td rowspan = \"3\" style = \"width: 20px;\" valign=\"top\"> " +
                IntToStr(static_cast<long long>(i + 1)) + ".&nbsp;&nbsp; ";
        html += " </td> <th style = \"width: 48px; \"> 单位： </th> <td> " +
                EscapeMarkup(UnitText(record)) + " </td> </tr> ";
        if (!Field(record, TitleField).empty())
            html += " <tr> <th style = \"width: 48px; \"> 职称： </th> <td> " +
                    EscapeMarkup(Field(record, TitleField)) + " </td> </tr> ";
        html += " <tr> <th style = \"width: 48px; \"> 简介： </th> <td> " +
                EscapeMarkup(Field(record, ProfileField)) + " </td> </tr> ";
        html += " </table> ";
        html += " </td> </tr> ";
    }
    return html + "</table>";
}

std::string ProfileListWord(std::string_view reply) {
    const std::vector<AuthorRecord> records = ReadAuthorRecords(reply, true);
    std::string word;
    for (size_t i = 0; i < records.size(); ++i) {
        const AuthorRecord& record = records[i];
        // An empty paragraph goes between records, never before the first.
        if (i > 0)
            word += "<w:p/>";
        word += WordParagraph(TextRun(IntToStr(static_cast<long long>(i + 1)) + ".  ") +
                              BoldRun("单位：") + TextRun(UnitText(record)));
        if (!Field(record, TitleField).empty())
            word += WordParagraph(BoldRun("    职称：") + TextRun(Field(record, TitleField)));
        // The profile run sets Times New Roman for Latin text and a separate wx:font for the rest.
        word += WordParagraph(
            BoldRun("    简介：") +
            "<w:r><w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:h-ansi=\"Times New Roman\"/>"
            "<wx:font wx:val=\"宋体\"/></w:rPr><w:t>" +
            CDataSection(Field(record, ProfileField)) + "</w:t></w:r>");
    }
    return word;
}

bool AddTermCounts(TClusterTermList& list, std::string_view field, ShortTerms skip) {
    std::vector<TermItem> items = ReadTermItems(field);
    // Names count bytes of program text: a two-character Chinese name, the
    // commonest kind, is kept. Keywords count characters.
    std::erase_if(items, [skip](const TermItem& item) {
        return (skip == ShortTerms::TwoBytes ? item.Term.size() : CharLength(item.Term)) <= 2;
    });
    return AddTermItems(list, std::move(items));
}

bool AddClassLetterCounts(TClusterTermList& list, std::string_view field) {
    std::vector<TermItem> items = ReadTermItems(field);
    for (TermItem& item : items) {
        const std::string code = Trim(item.Term);
        // A first byte of 0x81 or above keeps two bytes, any other byte keeps one; for example
        // "TP311" gives "T".
        const size_t first = !code.empty() && static_cast<unsigned char>(code[0]) >= 0x81 ? 2 : 1;
        item.Term = code.substr(0, first);
    }
    // Only codes that are blank after trimming end up empty here, and those are dropped.
    std::erase_if(items, [](const TermItem& item) { return item.Term.empty(); });
    return AddTermItems(list, std::move(items));
}

bool RankAuthorTerms(std::string_view reply, AuthorField field, TClusterTermList& list) {
    const size_t position = static_cast<size_t>(field);
    // Stops at the first record whose counts fail to add; the list keeps what was added up to
    // then.
    for (const AuthorRecord& record : ReadAuthorRecords(reply, false)) {
        const std::string& text = Field(record, position);
        const bool added =
            field == AuthorField::ClassCodes
                ? AddClassLetterCounts(list, text)
                : AddTermCounts(list, text,
                                field == AuthorField::Keywords ? ShortTerms::TwoCharacters
                                                               : ShortTerms::TwoBytes);
        if (!added)
            return false;
    }
    // The sort's result becomes the overall result.
    return SortClusterTerms(list);
}

std::string CoauthorSection(std::string_view reply, std::string_view personText) {
    TClusterTermList list;
    if (!RankAuthorTerms(reply, AuthorField::Coauthors, list))
        throw std::runtime_error(CountError);
    // The person, and every name the person input holds, is no co-author.
    std::erase_if(list, [&](const ClusterTerm& t) { return Pos(t.Term, personText) > 0; });
    std::vector<RankingTableRow> rows;
    for (const ClusterTerm& term : list)
        rows.push_back({PlainTextRuns(term.Term), term.Count});
    return RankingTableWord(PersonTableLayout("合作作者", "合作篇数"), rows);
}

std::string KeywordSectionHtml(std::string_view reply) {
    TClusterTermList list;
    // A bad count is thrown rather than returned, so the caller's section work ends with
    // CountError.
    if (!RankAuthorTerms(reply, AuthorField::Keywords, list))
        throw std::runtime_error(CountError);
    return TermLinkTableHtml(list, true);
}

std::string KeywordSectionWord(std::string_view reply) {
    TClusterTermList list;
    if (!RankAuthorTerms(reply, AuthorField::Keywords, list))
        throw std::runtime_error(CountError);
    return TermLinkTableWord(list, PersonTableLayout("关键词", "词频"));
}

std::string SubjectSection(std::string_view reply) {
    TClusterTermList list;
    if (!RankAuthorTerms(reply, AuthorField::ClassCodes, list))
        throw std::runtime_error(CountError);
    TStringList lines;
    for (const ClusterTerm& term : list)
        lines.Add(term.Term + "=" + term.Count);
    return TMyFunFlash::SubjectChartXml(lines);
}

} // namespace korim
