#pragma once
// The codes that name a report's kind and its format. The format code stays
// text, as the settings files, the service and the report log carry it; the
// kind goes out as its number (KindCode).

namespace korim {

enum class ReportKind : int {
    Combined = 0,
    Organisation = 1,
    Person = 2,
    Topic = 3,
    Fund = 4,
    Discipline = 5,
};

inline constexpr int KindCode(ReportKind kind) {
    return static_cast<int>(kind);
}

// Format codes. The section tables and section documents exist in the Word
// and the HTML Flash formats only; each names its table by the format code.
inline constexpr const char* FormatSimple = "1";       // classic, counts only
inline constexpr const char* FormatDetailed = "2";     // classic with lists
inline constexpr const char* FormatHtmlFlash = "3";    // HTML with Flash charts
inline constexpr const char* FormatHtmlPictures = "4"; // HTML with chart pictures
inline constexpr const char* FormatWord = "5";         // WordML document
inline constexpr const char* FormatSimilarPapers = "11";

} // namespace korim
