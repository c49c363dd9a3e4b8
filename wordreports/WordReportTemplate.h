#pragma once
// The WordML template of a Word analysis report and its filling.
//
// A template is a WordprocessingML 2003 document whose placeholders are "{#",
// a key and "}": a whole paragraph for a section, one run for a count cell,
// one text element for an indicator. Every occurrence of a placeholder is
// replaced; a placeholder no fill names stays as written.
//
// Each fill replaces over the whole document as it stands, what earlier fills
// put in included: a service answer may carry placeholders that a later key
// fills (the person profile brings the count cells along). Values go in
// literally; nothing in them acts as replacement syntax.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

// Where a value stands for nothing: "空" as one paragraph.
inline constexpr const char* WordEmptyMarker = "<w:p><w:r><w:t>空</w:t></w:r></w:p>";
// The report-kind marker and the markers around the count cells, which the
// report comparison reads.
inline constexpr const char* RptTypeMarker = "<!--RptType-->";
inline constexpr const char* TableTotalMarker = "<!--TableTotal-->";
inline constexpr const char* EndTableTotalMarker = "<!--EndTableTotal-->";

// The placeholder forms of a key.
std::string SectionPlaceholder(std::string_view key); // <w:p><w:r><w:t>{#key}</w:t></w:r></w:p>
std::string RunPlaceholder(std::string_view key);     // <w:r><w:t>{#key}</w:t></w:r>
std::string TextPlaceholder(std::string_view key);    // <w:t>{#key}</w:t>

// The count cell of a count: a plain "0" run for a count that is empty or
// blank or "0", otherwise a hyperlink run to the search of the query in the
// database (a link code of its database code). The count stands as read,
// blanks included.
std::string WordCountCell(std::string_view query, std::string_view dbCode, std::string_view count);

// The date line of the report head: today as "yyyy-mm-dd", centred.
std::string WordDateLine();

class TWordReportTemplate {
public:
    explicit TWordReportTemplate(std::string text);

    // Reads a template (UTF-8) from its file. Throws std::runtime_error naming
    // the file when it is missing or empty: no report can be made without it.
    static TWordReportTemplate Load(const std::string& fileName);

    // Every occurrence of the pattern in the template's own text becomes the
    // value, made safe as a fragment of the document (SafeWordFragment); an
    // empty value, or one with nothing left, becomes the empty marker.
    void FillPlaceholder(std::string_view pattern, std::string_view value);
    // A section's content: cut behind its reply header at "<w:p>", the
    // service's highlight marks removed; nothing left gives the empty marker.
    void FillSectionContent(std::string_view key, std::string_view value);
    // A chart's picture paragraph (cut behind a reply header at "<li>").
    void FillChartContent(std::string_view key, std::string_view value);
    // One count cell "t.N".
    void CountLinkCellWord(std::string_view cellKey, std::string_view query,
                           std::string_view dbCode, std::string_view count);
    // The report-kind marker with the kind's code, and the nine count cells
    // "t.1" to "t.9" of the counts stored under prefix + "2.1.1" to "2.1.9",
    // linked to the nine database queries.
    void FillCountCells(int kindCode, const std::array<std::string, 9>& counts,
                        const std::array<std::string, 9>& queries);
    // A placeholder form of text: every occurrence of the pattern becomes the
    // value as it is, empty or not.
    void ReplaceText(std::string_view pattern, std::string_view value);
    // Replaces text everywhere, ignoring ASCII case (the finished document's
    // service addresses).
    void ReplaceEverywhere(std::string_view from, std::string_view to);
    // The same for several texts in one pass: where more than one matches at a
    // place the longest wins, a match without a replacement stays as written,
    // and nothing put in is looked at again (an address that begins with
    // another keeps its own replacement).
    struct Replacement {
        std::string from;
        std::optional<std::string> to;
    };
    void ReplaceEverywhere(const std::vector<Replacement>& replacements);

    // The template with its fills.
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

} // namespace korim
