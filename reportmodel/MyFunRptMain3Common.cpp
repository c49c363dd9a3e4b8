/*
 * Supplies the small building blocks that the report builders of every kind share. Two fixed class
 * tables drive several operations: the 22 top classes of the library classification and the
 * product classes "11" to "41". Class letters and codes in Termset replies are turned into
 * captions with them, and the subject-output grid is filled from them. AddSubjectOutputRow appends
 * one row per source reply. SubjectOutputTableHtml and SubjectOutputTableWord then show that grid
 * turned on its side: classes down, sources across. TitleLines feeds both title-block renderers,
 * and the remaining methods are stateless text helpers.
 */
#include "reportmodel/MyFunRptMain3Common.h"

#include "common/settings/Settings.h"
#include "platform/Guarded.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "reportmodel/ReportFragments.h"
#include "reportmodel/RptAnalyseGVar.h"

#include <array>
#include <vector>

namespace korim {

namespace {

// One top class: the letter that begins a class code, and the caption shown for it.
struct ClcClass {
    char letter;
    const char* caption;
};

// The top classes in column order: column = index + 1.
constexpr std::array<ClcClass, 22> kClcClasses = {{
    {'A', "马克思主义、列宁主义、毛泽东思想、邓小平理论"},
    {'B', "哲学、宗教"},
    {'C', "社会科学总论"},
    {'D', "政治、法律"},
    {'E', "军事"},
    {'F', "经济"},
    {'G', "文化、科学、教育、体育"},
    {'H', "语言、文字"},
    {'I', "文学"},
    {'J', "艺术"},
    {'K', "历史、地理"},
    {'N', "自然科学总论"},
    {'O', "数理科学和化学"},
    {'P', "天文学、地球科学"},
    {'Q', "生物科学"},
    {'R', "医学、卫生"},
    {'S', "农业科学"},
    {'T', "工业技术"},
    {'U', "交通运输"},
    {'V', "航空、航天"},
    {'X', "环境科学、安全科学"},
    {'Z', "综合性图书"},
}};

// Product classes "11" to "41" in code order.
constexpr int kFirstProductClass = 11;
// Index i holds the name of product class code 11 + i, so index 0 is "11" and index 30 is "41".
constexpr std::array<const char*, 31> kProductClassNames = {
    "食品",
    "农林;畜牧;水产",
    "家用机电产品",
    "日用轻、化工产品",
    "一般生活用品;邮政;广告;教学;体育;文艺",
    "医疗;卫生;消防",
    "聚合物",
    "有机化学",
    "无机化学",
    "无机材料;叠层产品",
    "染料;涂料;抛光剂;粘合剂",
    "石油;燃料;能源",
    "化工物理工程和设备",
    "纺织;造纸",
    "采矿;冶金",
    "操作加工",
    "机械元件",
    "发动机;泵",
    "压力机;印刷",
    "一般光学;照相",
    "测量;测试",
    "交通运输",
    "安全;保护",
    "包装;容器;陈列",
    "照明;热工;军工;爆破",
    "建筑工程",
    "电力;电机",
    "电子元件;电子线路",
    "通讯;其他电技术",
    "计算机和自动化技术",
    "环境",
};

// Sources of the subject-output rows, in row order.
constexpr std::array<const char*, 6> kSubjectSources = {"期刊", "学位",     "会议",
                                                        "成果", "外文期刊", "外文会议"};

// The html form opens a dd element, which TitleBlockHtml closes after the value.
struct TitleLabel {
    const char* html; // HTML label
    const char* word; // WordML label
};

// Labels of the title block in element order: organisation, person, topic,
// fund, discipline. The blanks inside are ideographic blanks.
constexpr std::array<TitleLabel, 5> kTitleLabels = {{
    {"<dt>机构名称：</dt><dd>", "机构名称："},
    {"<dt>人　　物：</dt><dd>", "人　　物："},
    {"<dt>主　　题：</dt><dd>", "主　　题："},
    {"<dt>基　　金：</dt><dd>", "基　　金："},
    {"<dt>学　　科：</dt><dd>", "学　　科："},
}};

// The label refers into kTitleLabels, which lives for the whole program, so a line can be kept as
// long as needed.
struct TitleLine {
    const TitleLabel& label;
    std::string value;
};

// The lines of a title block: one per element that is not empty, in order.
std::vector<TitleLine> TitleLines(std::string_view org, std::string_view person,
                                  std::string_view topic, std::string_view fund,
                                  std::string_view discipline, std::string_view orgNames) {
    // The lines follow label order, so the organisation line always comes first.
    std::vector<TitleLine> lines;
    // The organisation line tests org but shows orgNames, with each "+" turned into "、"; for
    // example "A+B" shows as "A、B".
    if (!org.empty())
        lines.push_back({kTitleLabels[0], ReplaceAll(orgNames, "+", "、")});
    if (!person.empty())
        lines.push_back({kTitleLabels[1], ReplaceAll(person, "+", "、")});
    // The position of each element in rest matches its label at kTitleLabels[2 + i]; these three
    // values are shown unchanged.
    const std::array<std::string_view, 3> rest = {topic, fund, discipline};
    for (size_t i = 0; i < rest.size(); ++i)
        if (!rest[i].empty())
            lines.push_back({kTitleLabels[2 + i], std::string(rest[i])});
    return lines;
}

// The text goes into a CDATA section through CDataSection, so WordML callers pass plain text.
std::string WordRun(std::string_view text, bool bold = false) {
    return std::string("<w:r>") + (bold ? "<w:rPr><w:b/></w:rPr>" : "") + "<w:t>" +
           CDataSection(text) + "</w:t></w:r>";
}

// A null align leaves out the paragraph properties, and an empty text gives a paragraph without a
// run, which still gives a cell the paragraph WordML wants in it.
std::string WordParagraph(std::string_view text, const char* align, bool bold = false) {
    std::string p = "<w:p>";
    if (align)
        p += std::string("<w:pPr><w:jc w:val=\"") + align + "\"/></w:pPr>";
    if (!text.empty())
        p += WordRun(text, bold);
    return p + "</w:p>";
}

// One table cell: width and unit, optional shading, then its paragraphs.
std::string WordCell(int width, const char* unit, const char* fill, const std::string& paragraphs) {
    // The unit is "pct" in the subject table and "dxa" in the title block; fill is a shading
    // colour in hex, or null for none.
    std::string c =
        "<w:tc><w:tcPr><w:tcW w:w=\"" + IntToStr(width) + "\" w:type=\"" + unit + "\"/>";
    if (fill)
        c += std::string("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"") + fill + "\"/>";
    return c + "</w:tcPr>" + paragraphs + "</w:tc>";
}

// Every side and both inner rules get the same value; rest holds extra attributes and must start
// with a blank when it is not empty.
std::string WordBorders(const char* value, const char* rest) {
    std::string b = "<w:tblBorders>";
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        b += std::string("<w:") + side + " w:val=\"" + value + "\"" + rest + "/>";
    return b + "</w:tblBorders>";
}

// A row or column that is out of range reads as "", so a grid with fewer than six rows still
// renders whole rows of cells.
std::string Cell(const TRecXKData& rows, size_t row, size_t column) {
    return row < rows.size() && column < rows[row].size() ? rows[row][column] : std::string();
}

} // namespace

TMyFunRptMain3Common::TMyFunRptMain3Common(ReportRun* run) : run_(run) {}

// A whole of 0 gives "0" before any division. For example, 1 of 4 gives 25 and "25%", while 1 of
// 1000 rounds 0.1 to 0 and gives "0" without a sign.
std::string TMyFunRptMain3Common::PercentText(int part, int whole) {
    if (whole == 0)
        return "0";
    const long long v = DelphiRound(static_cast<double>(part) / whole * 100);
    return v == 0 ? "0" : IntToStr(v) + "%";
}

// Only a one-character text can match, and the match is case-sensitive: "F" gives "经济", while "f"
// or "AB" give "".
std::string TMyFunRptMain3Common::ClcCaption(std::string_view letter) {
    if (letter.size() == 1)
        for (const ClcClass& c : kClcClasses)
            if (c.letter == letter[0])
                return c.caption;
    return {};
}

// Only the first byte counts, upper-cased. For example "tp391" finds 'T' at index 17 and gives
// column 18; the letters missing from the table (L, M, W, Y) give 0.
int TMyFunRptMain3Common::ClcColumn(std::string_view code) {
    if (code.empty())
        return 0;
    const std::string first = UpperCase(code.substr(0, 1));
    for (size_t i = 0; i < kClcClasses.size(); ++i)
        if (kClcClasses[i].letter == first[0])
            return static_cast<int>(i) + 1;
    return 0;
}

// Only a letter standing alone between "CDATA[" and "]" is replaced: "CDATA[F]" becomes
// "CDATA[经济]", while "CDATA[F2]" stays. The inserted captions hold no Latin letters, so later
// letters never match inside them.
std::string TMyFunRptMain3Common::ClcCodesToCaptions(std::string_view reply) {
    std::string text(reply);
    for (const ClcClass& c : kClcClasses) {
        const std::string from = std::string("CDATA[") + c.letter + "]";
        text = ReplaceAll(text, from, std::string("CDATA[") + c.caption + "]", true);
    }
    return text;
}

// Only the code right after a TermName's CDATA opening and followed by "]" is replaced:
// "<TermName><![CDATA[11]" gets "食品", while "111" is not touched.
std::string TMyFunRptMain3Common::ProductClassCodesToNames(std::string_view reply) {
    std::string text(reply);
    for (size_t i = 0; i < kProductClassNames.size(); ++i) {
        const std::string head = "<TermName><![CDATA[";
        const std::string code = IntToStr(kFirstProductClass + static_cast<int>(i));
        text = ReplaceAll(text, head + code + "]", head + kProductClassNames[i] + "]", true);
    }
    return text;
}

// The row is appended before the reply is read, so every reply, readable or not, adds exactly one
// row. Row r therefore stays the source at kSubjectSources[r].
void TMyFunRptMain3Common::AddSubjectOutputRow(std::string_view reply, TRecXKData& rows) {
    TAryXKData& row = rows.emplace_back();
    XmlDocument doc;
    // An unreadable reply reads as one without items.
    if (!reply.empty() && doc.LoadXml(reply)) {
        const std::vector<XmlNode> names = doc.ElementsByTagName("TermName");
        const std::vector<XmlNode> counts = doc.ElementsByTagName("TP");
        // The i-th TermName pairs with the i-th TP by position; a missing or blank TP counts as
        // "0". Two names with the same first letter land in one column, and the later one wins.
        for (size_t i = 0; i < names.size() && i < row.size(); ++i) {
            const int column = ClcColumn(Trim(names[i].Text()));
            // Names whose first letter is no top class, such as "L", have no column and are
            // skipped.
            if (column == 0)
                continue;
            const std::string value = i < counts.size() ? Trim(counts[i].Text()) : "";
            row[column - 1] = value.empty() ? "0" : value;
        }
    }
    // Every column no name reached becomes "0", so every cell of the grid shows a number.
    for (std::string& cell : row)
        if (Trim(cell).empty())
            cell = "0";
}

// rows[r][c] is source r and class c; the output has one line per class and one column per source.
std::string TMyFunRptMain3Common::SubjectOutputTableHtml(const TRecXKData& rows) {
    std::string html = "<table  class=\"table4\" cellspacing=\"1\" cellpadding=\"5\">\r\n\t<tr>\r\n"
                       "\t\t<th>&nbsp;</th>\r\n";
    for (const char* source : kSubjectSources)
        html += std::string("\t\t<th>") + source + "</th>\r\n";
    html += "\t</tr>\r\n";
    for (size_t c = 0; c < kClcClasses.size(); ++c) {
        html += std::string("<tr><td class=\"td2\">") + kClcClasses[c].caption + "</td>";
        for (size_t r = 0; r < kSubjectSources.size(); ++r)
            html += "<td>" + Cell(rows, r, c) + "</td>";
        html += "</tr>";
    }
    return html + "</table>";
}

std::string TMyFunRptMain3Common::SubjectOutputTableWord(const TRecXKData& rows) {
    // In "pct" units 5000 is the full width: 1755 + 6 × 540 = 4995 fills it.
    constexpr int captionWidth = 1755, countWidth = 540;
    // Full width and therefore not aligned (see WordTableBorderedStart).
    std::string xml = "<w:tbl><w:tblPr><w:tblW w:w=\"5000\" w:type=\"pct\"/>" +
                      WordBorders("single", " w:sz=\"4\" w:space=\"0\" w:color=\"548DD4\"") +
                      "<w:tblLayout w:type=\"Fixed\"/></w:tblPr>" +
                      WordTableGrid({captionWidth, countWidth, countWidth, countWidth, countWidth,
                                     countWidth, countWidth},
                                    "") +
                      "<w:tr>";
    // The corner cell above the captions is shaded but holds an empty paragraph.
    xml += WordCell(captionWidth, "pct", "C6D9F1", WordParagraph("", "center"));
    for (const char* source : kSubjectSources) {
        const std::string text = source;
        // "外文期刊" and "外文会议" stand in two lines: "外文" over the rest.
        const std::string foreign = "外文";
        // The byte prefix test on the UTF-8 texts catches "外文期刊" and "外文会议", which split into "外文"
        // and "期刊" or "会议". A source equal to "外文" alone would stay on one line.
        const bool twoLines =
            text.size() > foreign.size() && text.compare(0, foreign.size(), foreign) == 0;
        const std::string paragraphs =
            twoLines ? WordParagraph(foreign, "center", true) +
                           WordParagraph(text.substr(foreign.size()), "center", true)
                     : WordParagraph(text, "center", true);
        xml += WordCell(countWidth, "pct", "C6D9F1", paragraphs);
    }
    xml += "</w:tr>";
    // Captions align left and counts right; each count comes from the same Cell lookup as in the
    // HTML table.
    for (size_t c = 0; c < kClcClasses.size(); ++c) {
        xml += "<w:tr>" + WordCell(captionWidth, "pct", nullptr,
                                   WordParagraph(kClcClasses[c].caption, "left"));
        for (size_t r = 0; r < kSubjectSources.size(); ++r)
            xml += WordCell(countWidth, "pct", nullptr, WordParagraph(Cell(rows, r, c), "right"));
        xml += "</w:tr>";
    }
    return xml + "</w:tbl>";
}

std::string TMyFunRptMain3Common::TitleBlockHtml(std::string_view org, std::string_view person,
                                                 std::string_view topic, std::string_view fund,
                                                 std::string_view discipline,
                                                 std::string_view orgNames) {
    std::string html = "<dl class=\"title_dl\">";
    for (const TitleLine& line : TitleLines(org, person, topic, fund, discipline, orgNames))
        html += std::string("\r\n") + line.label.html + EscapeMarkup(line.value) + "</dd>";
    return html + "\r\n</dl>";
}

std::string TMyFunRptMain3Common::TitleBlockWord(std::string_view org, std::string_view person,
                                                 std::string_view topic, std::string_view fund,
                                                 std::string_view discipline,
                                                 std::string_view orgNames) {
    // A borderless table indented 468 twips, with a label column of 1640 and a value column of
    // 6414; the cell widths below repeat these grid widths.
    std::string xml =
        "<w:tbl><w:tblPr><w:tblStyle w:val=\"a6\"/><w:tblW w:w=\"0\" w:type=\"auto\"/>"
        "<w:tblInd w:w=\"468\" w:type=\"dxa\"/>" +
        WordBorders("nil", "") +
        "</w:tblPr><w:tblGrid><w:gridCol w:w=\"1640\"/><w:gridCol w:w=\"6414\"/>"
        "</w:tblGrid>";
    for (const TitleLine& line : TitleLines(org, person, topic, fund, discipline, orgNames))
        xml += "<w:tr>" +
               WordCell(1640, "dxa", nullptr, WordParagraph(line.label.word, nullptr, true)) +
               WordCell(6414, "dxa", nullptr, WordParagraph(line.value, nullptr)) + "</w:tr>";
    return xml + "</w:tbl>";
}

std::string TMyFunRptMain3Common::SkipReplyHeader(std::string_view text,
                                                  std::string_view headerMarker,
                                                  std::string_view startMarker) {
    // Pos is 1-based and gives 0 for a miss, as the tests on 0 here and below rely on.
    if (Pos(headerMarker, text) == 0)
        return std::string(text);
    const size_t p = Pos(startMarker, text);
    return p ? CopyFrom(text, static_cast<long long>(p)) : std::string();
}

std::string TMyFunRptMain3Common::NextSectionCode(std::string_view code) {
    // An empty code, or one whose last character is no digit, is returned unchanged.
    if (code.empty() || code.back() < '0' || code.back() > '9')
        return std::string(code);
    // Only the last digit is raised, and it may become two digits: "k3.1.9" keeps "k3.1." and
    // appends "10".
    return std::string(code.substr(0, code.size() - 1)) + IntToStr(code.back() - '0' + 1);
}

std::string TMyFunRptMain3Common::PersonRankField(std::string_view db) {
    // "301" and "302" have their own field; any other database, empty included, gets "300".
    if (db == "301")
        return "390";
    if (db == "302")
        return "380";
    return "300";
}

std::string TMyFunRptMain3Common::OrgPersonRankFields(std::string_view db) {
    // "301", "302" and "305" have their own pair; any other database gets "303,300".
    if (db == "301")
        return "393,390";
    if (db == "302")
        return "303,380";
    if (db == "305")
        return "403,300";
    return "303,300";
}

std::string TMyFunRptMain3Common::ExtractTotalHitRec(std::string_view reply) {
    const std::string_view marker = "name=\"TotalHitRec\" content=\"";
    const size_t p1 = Pos(marker, reply);
    // p2 is the first "\">" in the whole reply, not the first after the marker. If that one comes
    // at or before the marker, the result is "".
    const size_t p2 = Pos("\">", reply);
    if (p1 == 0 || p1 >= p2)
        return {};
    // Traced: with the marker at position 1 and length L, the value starts at 1 + L. For content
    // "42", "\">" sits at 3 + L, so 2 characters are copied.
    const size_t start = p1 + marker.size();
    return Copy(reply, static_cast<long long>(start),
                static_cast<long long>(p2) - static_cast<long long>(start));
}

} // namespace korim
