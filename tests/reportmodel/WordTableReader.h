#pragma once
// Reads a WordML table fragment back the way Word would: inside a WordML
// document with its namespaces, parsed as XML, each row's cells as texts.
#include "platform/Text.h"
#include "platform/Xml.h"
#include "tests/support/Fixtures.h"

#include <algorithm>
#include <string>
#include <vector>

namespace korim::test {

struct WordTable {
    bool parsed = false;
    std::string error;
    // Every w:tr's cells (w:tc), each as its text (text and CDATA joined).
    std::vector<std::vector<std::string>> rows;
    // The w:dest of every hyperlink, in order.
    std::vector<std::string> links;
};

// The rows and links of every table of a loaded WordML document.
inline WordTable ReadLoadedWordTables(const XmlDocument& doc, bool parsed) {
    WordTable table;
    table.parsed = parsed;
    table.error = doc.ErrorText();
    for (const XmlNode& row : doc.SelectNodes("//w:tr")) {
        std::vector<std::string> cells;
        for (const XmlNode& cell : row.SelectNodes("w:tc"))
            cells.push_back(cell.Text());
        table.rows.push_back(cells);
    }
    for (const XmlNode& link : doc.SelectNodes("//w:hlink"))
        table.links.push_back(link.Attribute("w:dest"));
    return table;
}

inline WordTable ReadWordTable(const std::string& fragment) {
    XmlDocument doc;
    const bool parsed = doc.LoadXml(
        "<w:wordDocument xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\" "
        "xmlns:wx=\"http://schemas.microsoft.com/office/word/2003/auxHint\"><w:body>" +
        fragment + "</w:body></w:wordDocument>");
    return ReadLoadedWordTables(doc, parsed);
}

// The tables of a whole WordML document as written to its file (UTF-8).
inline WordTable ReadWordDocument(const std::string& utf8) {
    XmlDocument doc;
    const bool parsed = doc.LoadXmlUtf8(utf8);
    return ReadLoadedWordTables(doc, parsed);
}

// What keeps a reader from showing a WordML table as written, one line per
// fault: every table needs its properties followed by a grid of one column per
// cell; table and cell properties stand in the order the WordML schema fixes;
// w:vAlign takes the schema's values; a full-width table carries no w:jc
// (LibreOffice shrinks an aligned table to nothing). Empty when all is well.
inline std::vector<std::string> WordTableProblems(const std::string& fragment) {
    static const std::vector<std::string> tableOrder = {"w:tblStyle",
                                                        "w:tblpPr",
                                                        "w:tblOverlap",
                                                        "w:bidiVisual",
                                                        "w:tblStyleRowBandSize",
                                                        "w:tblStyleColBandSize",
                                                        "w:tblW",
                                                        "w:jc",
                                                        "w:tblCellSpacing",
                                                        "w:tblInd",
                                                        "w:tblBorders",
                                                        "w:shd",
                                                        "w:tblLayout",
                                                        "w:tblCellMar",
                                                        "w:tblLook"};
    static const std::vector<std::string> cellOrder = {
        "w:tcW",    "w:gridSpan", "w:hmerge",   "w:vmerge",    "w:tcBorders", "w:shd",
        "w:noWrap", "w:tcMar",    "w:textFlow", "w:tcFitText", "w:vAlign"};
    static const std::vector<std::string> borderOrder = {"w:top",   "w:left",    "w:bottom",
                                                         "w:right", "w:insideH", "w:insideV"};
    std::vector<std::string> problems;
    const auto checkOrder = [&](const XmlNode& parent, const std::vector<std::string>& order) {
        size_t last = 0;
        for (const XmlNode& child : parent.ChildNodes()) {
            const auto at = std::find(order.begin(), order.end(), child.NodeName());
            const size_t place = static_cast<size_t>(at - order.begin());
            if (at == order.end())
                problems.push_back(child.NodeName() + " has no place in " + parent.NodeName());
            else if (place < last)
                problems.push_back(child.NodeName() + " stands too late in " + parent.NodeName());
            else
                last = place;
        }
    };
    XmlDocument doc;
    if (!doc.LoadXml("<w:wordDocument xmlns:w=\"http://schemas.microsoft.com/office/word/2003/"
                     "wordml\" xmlns:wx=\"http://schemas.microsoft.com/office/word/2003/"
                     "auxHint\"><w:body>" +
                     fragment + "</w:body></w:wordDocument>"))
        return {"not XML: " + doc.ErrorText()};
    for (const XmlNode& table : doc.SelectNodes("//w:tbl")) {
        const XmlNode properties = table.Child(0);
        const XmlNode grid = table.Child(1);
        if (properties.NodeName() != "w:tblPr" || grid.NodeName() != "w:tblGrid") {
            problems.push_back("a table does not begin with w:tblPr and w:tblGrid");
            continue;
        }
        checkOrder(properties, tableOrder);
        for (const XmlNode& borders : properties.SelectNodes("w:tblBorders"))
            checkOrder(borders, borderOrder);
        const XmlNode width = properties.SelectSingleNode("w:tblW");
        if (width.Attribute("w:type") == "pct" && width.Attribute("w:w") == "5000" &&
            properties.SelectSingleNode("w:jc"))
            problems.push_back("a full-width table is aligned");
        const std::vector<XmlNode> columns = grid.SelectNodes("w:gridCol");
        for (const XmlNode& column : columns)
            if (StrToIntDef(column.Attribute("w:w"), 0) <= 0)
                problems.push_back("a grid column without width");
        for (const XmlNode& row : table.SelectNodes("w:tr")) {
            size_t cells = 0;
            for (const XmlNode& cell : row.SelectNodes("w:tc")) {
                const std::string span =
                    cell.SelectSingleNode("w:tcPr/w:gridSpan").Attribute("w:val");
                cells += static_cast<size_t>(span.empty() ? 1 : StrToIntDef(span, 1));
            }
            if (cells != columns.size())
                problems.push_back("a row of " + std::to_string(cells) + " cells in a grid of " +
                                   std::to_string(columns.size()));
        }
        for (const XmlNode& cell : table.SelectNodes("w:tr/w:tc/w:tcPr")) {
            checkOrder(cell, cellOrder);
            const std::string align = cell.SelectSingleNode("w:vAlign").Attribute("w:val");
            if (cell.SelectSingleNode("w:vAlign") && align != "top" && align != "center" &&
                align != "both" && align != "bottom")
                problems.push_back("w:vAlign " + align);
        }
    }
    return problems;
}

} // namespace korim::test
