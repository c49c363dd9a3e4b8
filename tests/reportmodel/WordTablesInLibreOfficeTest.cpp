// Word section documents as a user's office suite shows them: LibreOffice
// converts them to HTML, and every cell of every table must be there, with
// the tables' borders and header shading.
#include "common/text/TextHelpers.h"
#include "platform/Clock.h"
#include "reportmodel/CitationIndicators.h"
#include "reportmodel/PersonSections.h"
#include "reportmodel/TopOutputTables.h"
#include "tests/reportmodel/OrgPersonSectionsFixture.h"
#include "tests/reportmodel/WordTableReader.h"
#include "tests/support/OfficeProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace korim {
namespace {

std::string ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A cell of LibreOffice's HTML: its text and its opening tag (which carries
// the cell's background and borders).
struct HtmlCell {
    std::string text; // program text, blanks collapsed
    std::string tag;  // lower case
};

std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Runs of blanks made one blank, trimmed at both ends.
std::string Normalized(std::string_view text) {
    std::string out;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (blank && (out.empty() || out.back() == ' '))
            continue;
        out += blank ? ' ' : c;
    }
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// The text of a cell's HTML (UTF-8) as program text, without its tags; the
// character references of markup and of the no-break space are decoded.
std::string CellText(std::string_view html) {
    std::string text;
    for (size_t i = 0; i < html.size(); ++i) {
        if (html[i] != '<') {
            text += html[i];
            continue;
        }
        const size_t end = html.find('>', i);
        const std::string tag = LowerAscii(std::string(html.substr(i, end - i)));
        // Paragraphs part words; the spans of one paragraph do not.
        if (tag.rfind("<p", 0) == 0 || tag.rfind("</p", 0) == 0 || tag.rfind("<br", 0) == 0)
            text += ' ';
        i = end == std::string_view::npos ? html.size() : end;
    }
    text = ReplaceAll(text, "&nbsp;", " ", true);
    return Normalized(DecodeCharacterReferences(Utf8Decode(text)));
}

// The cells of every table row of an HTML page, row by row.
std::vector<std::vector<HtmlCell>> HtmlTableRows(const std::string& utf8) {
    std::vector<std::vector<HtmlCell>> rows;
    const std::string lower = LowerAscii(utf8);
    for (size_t row = lower.find("<tr"); row != std::string::npos; row = lower.find("<tr", row)) {
        const size_t rowEnd = lower.find("</tr>", row);
        if (rowEnd == std::string::npos)
            break;
        std::vector<HtmlCell> cells;
        for (size_t cell = lower.find("<td", row); cell < rowEnd;
             cell = lower.find("<td", cell + 3)) {
            const size_t tagEnd = lower.find('>', cell);
            const size_t cellEnd = lower.find("</td>", tagEnd);
            cells.push_back(
                {CellText(std::string_view(utf8).substr(tagEnd + 1, cellEnd - tagEnd - 1)),
                 lower.substr(cell, tagEnd - cell)});
        }
        rows.push_back(std::move(cells));
        row = rowEnd;
    }
    return rows;
}

class WordTablesInLibreOffice : public test::OrgPersonSectionsTest {
protected:
    // Writes a Word section document of one table as the report does.
    void SaveTableDocument(const std::string& code, const std::string& table,
                           const std::string& fileName) {
        SectionDocument document(FormatWord, {code});
        document.FillWordPlaceholder(code, table, "<w:p>");
        document.Save(Run(), fileName);
    }
};

TEST_F(WordTablesInLibreOffice, EveryColumnShowsItsValuesWithBordersAndShading) {
    const std::string office = test::OfficeProgram();
    if (office.empty())
        GTEST_SKIP() << "neither libreoffice nor soffice is installed (libreoffice-writer-nogui)";

    const std::string query = "(AU:张三)";
    Begin(ReportKind::Person, FormatWord, {"甲大学", "张三", "石墨烯", "", ""});
    // A cluster ranking of organisations in two databases; the same rankings
    // make the top-20 table, whose counts the stand-in answers.
    TopOutputLists lists;
    std::string ranking;
    for (const auto& [rms, dbKey, searchName, column] :
         {std::tuple{"301", "literInfo", "mds_qikan", 4}, {"302", "tulk", "mds_xuewei", 3}}) {
        const std::string reply =
            Cluster(rms, TMyFunRptMain3Common::OrgPersonRankFields(rms), query, "200");
        RankingLists& pair = lists[static_cast<size_t>(column)];
        const std::string table = TopTermsTable(FormatWord, reply, dbKey, "Org", pair.Names,
                                                pair.Counts, searchName, query);
        if (ranking.empty())
            ranking = table;
    }
    SaveTableDocument("p3.1.4", ranking, "ranking.doc");
    SaveTableDocument("k9.2", TopOutputTableWord(Report(), lists, {"", "", "石墨烯", "", ""}),
                      "top20.doc");
    // The citation step of the person report writes the t5.1_J document.
    Store("t5.1_J", TMyFunIISBase().SearchData("2", "204", "0", query, 0, 200, false), "");
    Store("p11.1", TMyFunIISBase().SearchData("2", "205", "0", "(CITED:张三)", 0, 200, false), "");
    Store("p11.3", TMyFunIISBase().SearchData("2", "205", "0", "(CITING:张三)", 0, 200, false), "");
    Store("p11.3_1", "2", "");
    BuildCitationSections(Run(), "citations.doc");

    const std::vector<std::string> documents = {"ranking", "top20", "citations"};
    std::vector<test::WordTable> written;
    std::vector<std::string> arguments = {office,
                                          "-env:UserInstallation=file://" + folder_.path() +
                                              "office-profile",
                                          "--headless",
                                          "--convert-to",
                                          "html",
                                          "--outdir",
                                          folder_.path() + "html"};
    for (const std::string& name : documents) {
        written.push_back(test::ReadWordDocument(ReadDocument(name + ".doc")));
        ASSERT_TRUE(written.back().parsed) << name << ": " << written.back().error;
        ASSERT_GE(written.back().rows.size(), 3u) << name;
        arguments.push_back(folder_.path() + name + ".doc");
    }
    const std::string log = folder_.path() + "office.log";
    ASSERT_EQ(test::RunOffice(arguments, log, std::chrono::minutes(5)), 0) << ReadBytes(log);

    for (size_t d = 0; d < documents.size(); ++d) {
        SCOPED_TRACE(documents[d]);
        const auto shown =
            HtmlTableRows(ReadBytes(folder_.path() + "html/" + documents[d] + ".html"));
        const std::vector<std::vector<std::string>>& rows = written[d].rows;
        ASSERT_EQ(shown.size(), rows.size()) << ReadBytes(log);
        for (size_t r = 0; r < rows.size(); ++r) {
            ASSERT_EQ(shown[r].size(), rows[r].size()) << "row " << r;
            for (size_t c = 0; c < rows[r].size(); ++c) {
                EXPECT_EQ(shown[r][c].text, Normalized(rows[r][c])) << "row " << r << " cell " << c;
                EXPECT_NE(shown[r][c].tag.find("4f81bd"), std::string::npos)
                    << "no border, row " << r << " cell " << c;
                // Only the heading rows of the rankings are shaded.
                const bool heading = r == 0 && documents[d] != "citations";
                EXPECT_EQ(shown[r][c].tag.find("d3dfee") != std::string::npos, heading)
                    << "shading, row " << r << " cell " << c;
            }
        }
    }
}

} // namespace
} // namespace korim
