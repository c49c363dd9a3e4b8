/*
 * Turns a section code into its document through a kind's content table. The first row listing the
 * code is found. Its rendering for the Word or HTML format then either writes its documents
 * itself, or fills a SectionDocument of its placeholders, which is saved with the row's line
 * break.
 */
#include "reportmodel/SectionContentTable.h"

#include "reportmodel/RptModelGVar.h"

namespace korim {

const SectionContentRow* FindContentRow(std::span<const SectionContentRow> table,
                                        std::string_view code) {
    for (const SectionContentRow& row : table)
        for (const std::string& rowCode : row.codes)
            if (rowCode == code)
                return &row;
    return nullptr;
}

void BuildSectionFromTable(std::span<const SectionContentRow> table, std::string_view format,
                           const TRptAnalyseGVar& run, const std::string& code,
                           const std::string& fileName) {
    // This is recorded before the lookup, so a code without a row, or a run in another format,
    // still becomes the current section.
    RptModelGVar().SetCurrentSection(code);
    const SectionContentRow* row = FindContentRow(table, code);
    if (!row || (format != FormatWord && format != FormatHtmlFlash))
        return;
    const SectionRendering& rendering = format == FormatWord ? row->word : row->html;
    if (rendering.write) {
        rendering.write(run, code, fileName);
        return;
    }
    if (!rendering.fill)
        return;
    // With no placeholders listed, the code's own placeholder is used. For example, code "T1"
    // makes a document holding only the "T1" placeholder.
    SectionDocument doc(format, rendering.placeholders.empty() ? std::vector<std::string>{code}
                                                               : rendering.placeholders);
    rendering.fill(doc, run, code);
    doc.Save(run, fileName, row->lineBreak);
}

} // namespace korim
