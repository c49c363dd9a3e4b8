#pragma once
// Reads a WordML table fragment back the way Word would: inside a WordML
// document with its namespaces, parsed as XML, each row's cells as texts.
#include "platform/Text.h"
#include "platform/Xml.h"
#include "tests/support/Fixtures.h"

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

inline WordTable ReadWordTable(const std::string& fragment) {
    XmlDocument doc;
    WordTable table;
    table.parsed = doc.LoadXml(
        "<w:wordDocument xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\" "
        "xmlns:wx=\"http://schemas.microsoft.com/office/word/2003/auxHint\"><w:body>" +
        fragment + "</w:body></w:wordDocument>");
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

} // namespace korim::test
