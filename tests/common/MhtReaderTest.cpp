// The page read back from an archive: one the program's own writer saved
// (quoted-printable, soft line breaks, its character set), hand-made ones in
// the other forms MIME allows, and broken ones, which are no archive.
#include "common/pages/MhtReader.h"
#include "common/pages/MhtWriter.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "tests/support/NamedCases.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace korim {
namespace {

using test::PrintTo;

class MhtReaderTest : public ::testing::Test {
protected:
    // The archive the writer saves of a local page.
    std::string SavedArchive(const std::string& page) {
        const std::string source = dir.path() + "page.htm";
        const std::string target = dir.path() + "page.mht";
        EXPECT_TRUE(WriteFileBytes(source, page));
        const MhtSaveResult result = SaveBrowserAsMht(source, target);
        EXPECT_TRUE(result.saved) << result.error;
        return ReadFileBytes(target).value_or("");
    }

    test::TempDir dir;
};

// A classic report page's hidden blocks, in lines longer than a
// quoted-printable line, with "=" in every marker, double-byte text, a blank
// before a line end and a lone line feed: each comes back byte for byte.
TEST_F(MhtReaderTest, TheWritersArchiveGivesBackThePage) {
    std::string page = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                       "charset=gb2312\"></head><body>\r\n";
    page += "<div name=\"TableTotal\" style=\"display:none\" ><table><tr><td>统合统计</td>";
    for (int c = 0; c < 9; ++c)
        page += "<td><a HREF=\"http://x/s?q=" + std::to_string(c) + "&a=b\"  TARGET=_BLANK>" +
                std::to_string(100 + c) + "</a></td>";
    page +=
        "</tr></table></div name=\"TableTotal\"> \r\n<p>未取得数据</p>\n<p>末行</p></body></html>";
    const std::string archive = SavedArchive(page);
    // The forms this reading is for are in the archive.
    EXPECT_NE(archive.find("name=3D\"TableTotal\""), std::string::npos);
    EXPECT_NE(archive.find("=\r\n"), std::string::npos);
    EXPECT_NE(archive.find("text/html; charset=\"gb2312\""), std::string::npos);
    EXPECT_EQ(MhtPageText(archive), page);

    // A page in UTF-8 is read in the program's code page, as its own
    // characters are compared with the program's texts.
    const std::string utf8Page =
        Utf8Encode("<html><head><meta charset=\"utf-8\"></head><body>未取得数据</body></html>");
    EXPECT_EQ(MhtPageText(SavedArchive(utf8Page)), Utf8Decode(utf8Page));
}

struct ArchiveCase {
    const char* name;
    std::string archive;             // "\n" ends each line unless the case says CR LF
    std::optional<std::string> page; // nothing: no archive
};

std::string Head(const std::string& type = "multipart/related; boundary=\"b=_1\"") {
    return "From: <Saved>\nMIME-Version: 1.0\nContent-Type: " + type + "\n\nPreamble.\n";
}

const std::vector<ArchiveCase>& ArchiveCases() {
    static const std::vector<ArchiveCase> cases = {
        {"Base64Page",
         Head() + "--b=_1\nContent-Type: text/html\nContent-Transfer-Encoding: base64\n\n"
                  "PGI+yv08L2I+\nDQo=\n--b=_1--\n",
         std::string("<b>\xca\xfd</b>\r\n")},
        // Folded header fields, a token boundary, lower-case hex digits and
        // the page after a style sheet.
        {"FoldedFieldsAndThePageSecond",
         "MIME-Version: 1.0\nContent-Type: multipart/related;\n\ttype=\"text/html\";\n"
         "\tboundary=b1\n\n--b1\nContent-Type: text/css\n\nb{}\n--b1\n"
         "Content-Type: TEXT/HTML;\n charset=\"GB2312\"\n"
         "Content-Transfer-Encoding: Quoted-Printable\n\n"
         "<a name=3d\"x\">=\n=C4=FA</a>\n--b1\nContent-Type: image/png\n\nx\n--b1--\n",
         std::string("<a name=\"x\">\xc4\xfa</a>")},
        {"NoTransferEncodingNamed",
         Head() + "--b=_1\nContent-Type: text/html\n\n<p>a=b</p>\n--b=_1--\n",
         std::string("<p>a=b</p>")},
        // Cut inside a later part: what comes before may be whole, but is not
        // known to be.
        {"CutShort",
         Head() + "--b=_1\nContent-Type: text/html\n\n<p>1</p>\n--b=_1\nContent-Type: "
                  "image/png\n\nx",
         std::nullopt},
        {"BadEscape",
         Head() + "--b=_1\nContent-Type: text/html\nContent-Transfer-Encoding: "
                  "quoted-printable\n\n<p>=ZZ</p>\n--b=_1--\n",
         std::nullopt},
        {"EscapeCutAtTheEnd",
         Head() + "--b=_1\nContent-Type: text/html\nContent-Transfer-Encoding: "
                  "quoted-printable\n\n<p>=4\n--b=_1--\n",
         std::nullopt},
        {"BadBase64",
         Head() + "--b=_1\nContent-Type: text/html\nContent-Transfer-Encoding: base64\n\n"
                  "PGI+*\n--b=_1--\n",
         std::nullopt},
        {"UnknownEncoding",
         Head() + "--b=_1\nContent-Type: text/html\nContent-Transfer-Encoding: x-uue\n\n"
                  "<p>1</p>\n--b=_1--\n",
         std::nullopt},
        {"NoBoundary",
         Head("multipart/related") + "--b=_1\nContent-Type: text/html\n\n<p>1</p>\n--b=_1--\n",
         std::nullopt},
        {"NotMultipart",
         Head("text/html; boundary=b=_1") +
             "--b=_1\nContent-Type: text/html\n\n<p>1</p>\n--b=_1--\n",
         std::nullopt},
        {"NoHtmlPart", Head() + "--b=_1\nContent-Type: text/css\n\nb{}\n--b=_1--\n", std::nullopt},
        {"AnHtmlPage",
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html\"></head></html>\n",
         std::nullopt},
        {"HeadWithoutItsEmptyLine",
         "MIME-Version: 1.0\nContent-Type: multipart/related; boundary=b", std::nullopt},
    };
    return cases;
}

class ArchiveCaseTest : public ::testing::TestWithParam<ArchiveCase> {};

// Each case as written (lines ended by LF) and with CR LF.
TEST_P(ArchiveCaseTest, GivesItsPageOrNone) {
    const ArchiveCase& c = GetParam();
    EXPECT_EQ(MhtPageText(c.archive), c.page);
    std::optional<std::string> crlfPage;
    if (c.page)
        crlfPage = ReplaceAll(*c.page, "\n", "\r\n");
    if (c.page && c.page->find("\r\n") != std::string::npos)
        crlfPage = c.page; // its line break is encoded
    EXPECT_EQ(MhtPageText(ReplaceAll(c.archive, "\n", "\r\n")), crlfPage);
}

INSTANTIATE_TEST_SUITE_P(Cases, ArchiveCaseTest, ::testing::ValuesIn(ArchiveCases()),
                         test::CaseName());

// A saved page is read through its archive when it is one, as it is when it
// is none (a broken archive among them), and not at all when it cannot be.
TEST_F(MhtReaderTest, ASavedPageIsReadThroughItsArchive) {
    const std::string page = "<div name=\"TableTotal\">1</div name=\"TableTotal\">";
    const std::string archive = SavedArchive(page);
    const std::string broken = archive.substr(0, archive.rfind("--"));
    struct File {
        const char* name;
        std::string bytes;
        std::string read;
    };
    for (const File& file :
         {File{"a.mht", archive, page}, File{"b.htm", page, page}, File{"c.mht", broken, broken}}) {
        ASSERT_TRUE(WriteFileBytes(dir.path() + file.name, file.bytes));
        EXPECT_EQ(ReadSavedPage(dir.path() + file.name), file.read) << file.name;
    }
    EXPECT_EQ(ReadSavedPage(dir.path() + "missing.mht"), std::nullopt);
}

} // namespace
} // namespace korim
