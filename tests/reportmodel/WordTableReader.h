#pragma once
// Reads a WordML table fragment back the way Word would: inside a WordML
// document with its namespaces, parsed as XML, each row's cells as texts.
#include "platform/Text.h"
#include "platform/Xml.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// A fixture file's bytes as program text (the files are UTF-8).
inline std::string ReadFixture(const std::string& relativePath) {
    const char* root = std::getenv("KORIM_TEST_DATA");
    const std::string folder =
        root && *root
            ? std::string(root)
            : std::filesystem::path(__FILE__).parent_path().parent_path().string() + "/fixtures";
    std::ifstream in(folder + "/" + relativePath, std::ios::binary);
    return Utf8Decode(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

} // namespace korim::test
