#pragma once
// The section-content engine: a report kind's section contents as data. Each
// row names the section codes it serves and, per format, the placeholders
// of the document and how they are filled from the run state. One builder
// frame serves every kind's table and both editions: it finds the code's row,
// makes the document, fills and saves it. The terms the tables are written in
// are in SharedSectionFills.h.
#include "reportmodel/SectionDocuments.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

class TRptAnalyseGVar;

// A trigger row whose documents both editions make.
inline constexpr unsigned kBothEditions = kWordEdition | kHtmlEdition;

// Fills the placeholders of one document; code is the row's matched code.
using SectionFill =
    std::function<void(SectionDocument& doc, const TRptAnalyseGVar& run, const std::string& code)>;
// Writes a code's documents itself, the first of them under fileName.
using SectionWriter = std::function<void(const TRptAnalyseGVar& run, const std::string& code,
                                         const std::string& fileName)>;

// What one format's document of a row holds. With neither fill nor write
// the format makes no document.
struct SectionRendering {
    std::vector<std::string> placeholders; // empty: the code's own
    SectionFill fill;
    // Instead of one filled document, for a section that makes several.
    SectionWriter write{};
};

struct SectionContentRow {
    std::vector<std::string> codes;
    SectionRendering word; // format "5"
    SectionRendering html; // format "3"
    // What each CR LF pair of the document becomes when it is saved.
    std::string lineBreak{};
};

// The row serving a code, or nullptr.
const SectionContentRow* FindContentRow(std::span<const SectionContentRow> table,
                                        std::string_view code);

// The builder frame: records the code as the section tables' current section;
// when the table has a rendering for the code in the format, makes the
// document of its placeholders, fills it and saves it as fileName in the
// main window's WinTmpPath (one line, CR LF pairs replaced by the row's line
// break), or lets the rendering write its documents. Otherwise it writes
// nothing. Errors of filling or saving propagate.
void BuildSectionFromTable(std::span<const SectionContentRow> table, std::string_view format,
                           const TRptAnalyseGVar& run, const std::string& code,
                           const std::string& fileName);

} // namespace korim
