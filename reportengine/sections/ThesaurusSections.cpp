/*
 * Reads thesaurus search replies as XML records whose fields are taken by position, and renders
 * them as a card, as chart item XML for a ten-year trend, or as a table of co-occurring words, in
 * HTML or WordML. ReadThesaurusRecords does the parsing. ReadRecordsOrTell adds the error
 * reporting, and every renderer calls it on its own reply, so each reads the reply afresh. The
 * co-word tables first gather and sort terms through CoWords, then share the link-building
 * functions with any other term list.
 */
#include "reportengine/sections/ThesaurusSections.h"

#include "common/mainwindow/MainWindow.h"
#include "common/service/RequestFailures.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/Regex.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "reportmodel/ReportFragments.h"
#include "reportmodel/TermItems.h"

#include <array>

namespace korim {

namespace {

using Record = std::vector<std::string>;

// The HTML card's lines are separated by CR LF.
constexpr const char* CrLf = "\r\n";
constexpr const char* ClusterDataError = "生成聚类数据出错,请重试！";
constexpr int CoWordLimit = 20;
// The chart spans this many consecutive years, and the fallback first year lies this many years
// back.
constexpr int TrendYears = 10;

// Record fields by position.
enum ThesaurusField {
    // Child positions within a record; the card reads none below position 2.
    ChineseWord = 2,
    EnglishWord = 3,
    Pinyin = 4,
    WordClass = 5,
    RelatedA = 6,
    RelatedB = 7,
    Broader = 8,
    Narrower = 9,
    RelatedC = 10,
};
// In trend records, position 0 is the series name, 5 the "^a" year "^b" count items and 10 the
// co-word list.
enum TrendField { SeriesNameField = 0, YearCountsField = 5, CoWordsField = 10 };

// Positions past the record's end give a static empty string, so short records yield empty values
// instead of reading out of range.
const std::string& Field(const Record& record, size_t position) {
    static const std::string none;
    return position < record.size() ? record[position] : none;
}

// A failed read always puts the error line in the current main window's info memo, but only a
// non-blank reply is also noted as an unreadable answer. Either way the result is empty, because
// ReadThesaurusRecords cleared it.
std::vector<Record> ReadRecordsOrTell(std::string_view reply) {
    std::vector<Record> records;
    if (!ReadThesaurusRecords(reply, records)) {
        const std::shared_ptr<MainWindow> window = CurrentMainWindow();
        window->AddInfoLine(window->InfoMemo, ClusterDataError);
        // Records that cannot be read are no answer of "no records".
        if (!Trim(reply).empty())
            NoteUnreadableAnswer("主题词记录不是格式正确的XML");
    }
    return records;
}

// A "%"-joined word list shown with blanks between the words.
std::string WordList(std::string_view joined) {
    // Each "%" becomes one blank and only the ends are trimmed, e.g. "a%%c%" gives "a  c" with two
    // blanks inside.
    return Trim(ReplaceAll(joined, "%", " "));
}

// The seven rows of a card: label (HTML, WordML) and value.
struct CardRow {
    const char* htmlLabel;
    const char* wordLabel;
    std::string value;
};

std::array<CardRow, 7> CardRows(const Record& r) {
    // Empty related fields still add their "%" separators, e.g. RelatedA "x", RelatedB "" and
    // RelatedC "y" give "x%%y".
    const std::string related =
        Field(r, RelatedA) + "%" + Field(r, RelatedB) + "%" + Field(r, RelatedC);
    return {{
        {"中文词：", "中文词：", Field(r, ChineseWord)},
        {"英文词：", "英文词：", Field(r, EnglishWord)},
        {"拼音：", "拼　音：", Field(r, Pinyin)},
        {"分类：", "分　类：", Field(r, WordClass)},
        {"相关词：", "相关词：", WordList(related)},
        {"上位词：", "上位词：", WordList(Field(r, Broader))},
        {"下位词：", "下位词：", WordList(Field(r, Narrower))},
    }};
}

// ASCII and high-ANSI text use Times New Roman, East Asian text the given font, with optional
// bold.
std::string WordRunProperties(const char* eastAsiaFont, bool bold) {
    return std::string("<w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:h-ansi=\"Times New "
                       "Roman\"/><wx:font wx:val=\"") +
           eastAsiaFont + "\"/>" + (bold ? "<w:b/>" : "") +
           "<w:kern w:val=\"0\"/><w:sz-cs w:val=\"21\"/></w:rPr>";
}

// Bold label run, then a plain value run whose text goes in a CDATA section; the paragraph gets a
// 482 first-line indent.
std::string WordCardParagraph(const char* label, const std::string& value) {
    return "<w:p><w:pPr><w:widowControl/><w:spacing w:line=\"240\" w:line-rule=\"auto\"/>"
           "<w:ind w:first-line=\"482\"/>" +
           WordRunProperties("Times New Roman", false) + "</w:pPr><w:r>" +
           WordRunProperties("宋体", true) + "<w:t>" + label + "</w:t></w:r><w:r>" +
           WordRunProperties("宋体", false) + "<w:t>" + CDataSection(value) + "</w:t></w:r></w:p>";
}

// Year and count of every "^a" year "^b" count item, first item of a year first.
// Matched on UTF-8, where "^" is never the trail byte of a character.
std::vector<std::pair<std::string, std::string>> YearCounts(const std::string& items) {
    // Both groups use \d*, so "^a^b" yields an empty year and count; the items are UTF-8 encoded
    // before matching.
    static const Regex pattern = Regex::Compile("\\^a(\\d*)\\^b(\\d*)");
    std::vector<std::pair<std::string, std::string>> years;
    for (const RegexMatch& match : pattern.FindAll(Utf8Encode(items)))
        years.emplace_back(match.Group(1), match.Group(2));
    return years;
}

// The first item of the year wins, e.g. "^a2015^b3^a2015^b7" gives "3" for "2015"; a blank count
// or an absent year gives "0".
std::string CountOfYear(const std::vector<std::pair<std::string, std::string>>& years,
                        const std::string& year) {
    for (const auto& [y, count] : years)
        if (y == year)
            return Trim(count).empty() ? "0" : Trim(count);
    return "0";
}

// Chart categories and series are attribute values.
std::string EscapeXmlText(std::string_view text) {
    // Apostrophes left by EscapeMarkup become "&apos;" too.
    return ReplaceAll(EscapeMarkup(text), "'", "&apos;");
}

TClusterTermList CoWords(std::string_view reply) {
    TClusterTermList terms;
    // Every record's co-word field is added; AddClusterTerms' and SortClusterTerms' results are
    // ignored, and the sorted list is cut to 20.
    for (const Record& record : ReadRecordsOrTell(reply))
        // A count that is no number keeps the terms gathered so far.
        (void)AddClusterTerms(terms, Field(record, CoWordsField));
    (void)SortClusterTerms(terms);
    if (terms.size() > CoWordLimit)
        terms.resize(CoWordLimit);
    return terms;
}

std::string TermQuery(const std::string& term) {
    // The term is UTF-8 encoded, then form-encoded for the query string.
    return FormEncode(Utf8Encode(term));
}

} // namespace

bool ReadThesaurusRecords(std::string_view reply, std::vector<Record>& records,
                          std::string_view recordPath) {
    // Cleared first, so a false return leaves no records.
    records.clear();
    // Full-width asterisks are removed before parsing.
    const std::string text = ReplaceAll(reply, "＊", "");
    XmlDocument xml;
    // Only the text TextBetweenNth picks between the Quillorbent tags is parsed, wrapped in a
    // fresh Quillorbent root so recordPath still matches; a parse failure returns false.
    if (!xml.LoadXml("<Quillorbent>" +
                     TextBetweenNth("<Quillorbent>", "</Quillorbent>", text, 1, 1) +
                     "</Quillorbent>"))
        return false;
    for (const XmlNode& rec : xml.SelectNodes(recordPath)) {
        Record record;
        // Every child is kept in order, so the ThesaurusField and TrendField positions index this
        // vector.
        for (const XmlNode& child : rec.ChildNodes())
            record.push_back(Trim(child.Text()));
        records.push_back(std::move(record));
    }
    return true;
}

std::string ThesaurusCardHtml(std::string_view reply) {
    std::string card;
    for (const Record& record : ReadRecordsOrTell(reply)) {
        // One table per record, with nothing between one closing tag and the next opening tag.
        card += "<table class=\"tablec\">";
        card += CrLf;
        for (const CardRow& row : CardRows(record)) {
            card += std::string("\t<tr>") + CrLf;
            card += std::string("\t\t<th><span>") + row.htmlLabel + "</span></th>" + CrLf;
            card += "\t\t<td>" + EscapeMarkup(row.value) + "</td>" + CrLf;
            card += std::string("\t</tr>") + CrLf;
        }
        card += "</table>";
    }
    return card;
}

std::string ThesaurusCardWord(std::string_view reply) {
    std::string card;
    for (const Record& record : ReadRecordsOrTell(reply))
        for (const CardRow& row : CardRows(record))
            card += WordCardParagraph(row.wordLabel, row.value);
    return card;
}

std::string TopicTrendChartXml(std::string_view reply, std::string_view baseYear,
                               std::string& seriesNames) {
    // For example, base "2014" gives 2014 to 2023; a blank base or "abc" gives this year minus ten
    // onwards.
    const int fallback = Now().Year - TrendYears;
    const std::string base = Trim(baseYear);
    const int firstYear = base.empty() ? fallback : StrToIntDef(base, fallback);
    seriesNames.clear();
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <itemxm>";
    for (const Record& record : ReadRecordsOrTell(reply)) {
        const std::string& name = Field(record, SeriesNameField);
        // The names travel in the chart object's attributes as the items do.
        const std::string escaped = EscapeXmlText(name);
        // For example, names A and B give "A##B".
        seriesNames += seriesNames.empty() ? escaped : "##" + escaped;
        const auto years = YearCounts(Field(record, YearCountsField));
        xml += "<items>";
        for (int i = 0; i < TrendYears; ++i) {
            const std::string year = IntToStr(static_cast<long long>(firstYear) + i);
            // Every one of the ten years gets an item, "0" where the record has no count.
            xml += "<item mySeries=\"" + escaped + "\"  myCategory=\"" + year + "\" myData=\"" +
                   CountOfYear(years, year) + "\"/>";
        }
        xml += "</items>";
    }
    return xml + "</itemxm>";
}

std::string CoWordTableHtml(std::string_view reply) {
    return TermLinkTableHtml(CoWords(reply), false);
}

std::string TermLinkTableHtml(const TClusterTermList& terms, bool quoted) {
    // Each link is the SearchLinkBase setting, then "100&q=", then the encoded term.
    const std::string base = SearchLinkBase.Get();
    std::string links;
    // Rows are capped at RankingTableMaxRows whatever the list's length.
    for (size_t i = 0; i < terms.size() && i < static_cast<size_t>(RankingTableMaxRows); ++i) {
        const ClusterTerm& term = terms[i];
        const std::string address = base + "100&q=" + TermQuery(term.Term);
        // When quoted, the address is escaped and double-quoted; otherwise it goes in raw.
        links += "<a HREF=" + (quoted ? "\"" + EscapeMarkup(address) + "\"" : address) +
                 " TARGET=_BLANK>" + EscapeMarkup(term.Term) + "(" + EscapeMarkup(term.Count) +
                 ")</a>&nbsp;&nbsp;";
    }
    // All links share one cell; an empty list gives a table with an empty cell.
    return "<table><tr><td>" + links + "</td></tr></table>";
}

std::string CoWordTableWord(std::string_view reply) {
    RankingTableLayout layout;
    layout.NameHeading = "主题共现词";
    layout.CountHeading = "词频";
    layout.Widths = {1667, 1667, 1667};
    layout.CentreNameHeading = true;
    return TermLinkTableWord(CoWords(reply), layout);
}

std::string TermLinkTableWord(const TClusterTermList& terms, const RankingTableLayout& layout) {
    // The base is entity-normalized because this markup writes "&amp;" where the HTML form writes
    // "&".
    const std::string base = NormalizeXmlEntities(SearchLinkBase.Get());
    std::vector<RankingTableRow> rows;
    // Every term becomes a row here; this function applies no cap.
    for (const ClusterTerm& term : terms) {
        std::string link =
            "<w:hlink w:dest=\"" + base + "100&amp;q=" + TermQuery(term.Term) + "\">" + CrLf;
        link += std::string("<w:r>") + CrLf;
        link += std::string("<w:rPr><w:rStyle w:val=\"HyperlinkNew\"/></w:rPr>") + CrLf;
        link += "<w:t>" + CDataSection(term.Term) + "</w:t>" + CrLf;
        link += std::string("</w:r>") + CrLf;
        link += "</w:hlink>";
        rows.push_back({link, term.Count});
    }
    return RankingTableWord(layout, rows);
}

} // namespace korim
