/*
 * Tests the MIME encoders, the page-resource helpers and the MHTML save, and checks saved archives
 * with a reader of the test's own. ReadArchive splits an archive at its first blank line and takes
 * the quoted boundary from Content-Type. It cuts the parts at CR LF plus "--boundary" and decodes
 * each by its transfer encoding, so the save tests compare decoded bytes with what was served or
 * written. The save tests run SaveBrowserAsMht against the fixture's service or a temporary
 * folder, and check the parts, the missing list and the counters. Hold parks requests on a shared
 * future that TearDown releases before it waits for a background save.
 */
#include "common/pages/MhtWriter.h"
#include "common/pages/MimeEncoding.h"
#include "common/pages/PageResources.h"
#include "common/settings/Settings.h"
#include "platform/Files.h"
#include "platform/Picture.h"
#include "platform/Text.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/SamplePictures.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace korim {
namespace {

using namespace std::string_literals;

// --- an MHTML reader of the test's own, so the writer is checked against
// the format and not against itself ---

int Hex(char c) {
    // Only digits and upper-case A to F count; a lower-case escape such as "=3d" gives -1 and
    // fails the decode, so the writer's escapes are held to upper case.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Copies bytes until '='. An "=" followed by CR LF is a soft line break, and both vanish; any
// other "=" needs two hex digits. So "a=3Db=\r\nc" decodes to "a=bc".
std::string DecodeQuotedPrintable(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out += text[i];
        } else if (text.substr(i + 1, 2) == "\r\n") {
            i += 2; // soft line break
        } else {
            // Both digits must lie inside the text: for "=4" at the end, i + 2 equals the size, so
            // both become -1 and the escape is reported.
            const int hi = i + 2 < text.size() ? Hex(text[i + 1]) : -1;
            const int lo = i + 2 < text.size() ? Hex(text[i + 2]) : -1;
            if (hi < 0 || lo < 0)
                ADD_FAILURE() << "bad escape at " << i;
            out += static_cast<char>(hi * 16 + lo);
            // Skips the two digit positions whether or not they were valid, so a bad escape is
            // reported once and decoding goes on with the next byte.
            i += 2;
        }
    }
    return out;
}

// Reads standard base64 by shifting six bits per character into an accumulator and taking a byte
// whenever eight or more bits wait. Line breaks and '=' padding are skipped, and fewer than eight
// bits left at the end are dropped. For "TQ==", T (19) and Q (16) make 1232 in 12 bits, so the
// byte is 1232 >> 4 = 77 ('M') and the last 4 bits fall away.
std::string DecodeBase64(std::string_view text) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == '=')
            continue;
        const size_t value = alphabet.find(c);
        if (value == std::string::npos) {
            ADD_FAILURE() << "not base64: " << static_cast<int>(c);
            continue;
        }
        // The accumulator is unsigned, so bits shifted past its top wrap away harmlessly; only the
        // lowest count + 6 bits are ever read.
        bits = (bits << 6) | static_cast<unsigned>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            // Takes the oldest eight waiting bits: with count 12 after two characters, count drops
            // to 4 and bits >> 4 is the byte.
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

// One body part: its header fields and its body after transfer decoding.
struct MimePart {
    // A name given twice keeps its last value.
    std::map<std::string, std::string> headers; // names lower case
    std::string bytes;                          // decoded
};

// The archive's top-level header fields and its parts, in the order they stand.
struct Archive {
    std::map<std::string, std::string> headers;
    std::vector<MimePart> parts;
};

// Parses header lines separated by CR LF. A line starting with a blank or tab continues the
// previous field and is appended without its first character, so "multipart/related;" followed by
// "\tboundary=b" joins to "multipart/related;boundary=b".
std::map<std::string, std::string> ReadHeaders(std::string_view block) {
    std::map<std::string, std::string> headers;
    std::string last;
    size_t start = 0;
    while (start < block.size()) {
        size_t end = block.find("\r\n", start);
        if (end == std::string_view::npos)
            end = block.size();
        const std::string line(block.substr(start, end - start));
        // Moves past the CR LF; for the last line, which has none, start passes the size and the
        // loop ends.
        start = end + 2;
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            headers[last] += line.substr(1); // folded
            continue;
        }
        const size_t colon = line.find(':');
        // Every unfolded line must be "Name: value"; a line without a colon fails the test.
        EXPECT_NE(colon, std::string::npos) << line;
        last.clear();
        for (char c : line.substr(0, colon))
            last += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The value starts two bytes past the colon, so the writer's form is taken to be exactly
        // one blank after the colon.
        headers[last] = line.substr(colon + 2);
    }
    return headers;
}

// Reads an archive in the only shape the writer may produce: CR LF line ends, a multipart/related
// Content-Type with a quoted boundary, parts each with a header block and a blank line, and a
// closing delimiter. Any other shape is reported as a test failure.
Archive ReadArchive(const std::string& text) {
    Archive archive;
    const size_t headEnd = text.find("\r\n\r\n");
    EXPECT_NE(headEnd, std::string::npos);
    archive.headers = ReadHeaders(std::string_view(text).substr(0, headEnd));
    const std::string& type = archive.headers["content-type"];
    EXPECT_EQ(type.rfind("multipart/related;", 0), 0u) << type;
    // Only the quoted form boundary="..." is accepted.
    const size_t b = type.find("boundary=\"");
    EXPECT_NE(b, std::string::npos);
    // 10 is the length of boundary=", so the boundary is what lies between that and the next
    // double quote.
    const std::string boundary = type.substr(b + 10, type.find('"', b + 10) - b - 10);
    // A delimiter includes the line break before it, so a body ends before that CR LF, and the
    // break is not counted as the body's own last bytes.
    const std::string delimiter = "\r\n--" + boundary;
    // Searching from headEnd lets a delimiter match the second CR LF of the head's blank line when
    // a part follows it with no preamble.
    size_t at = text.find(delimiter, headEnd);
    while (at != std::string::npos) {
        const size_t lineStart = at + delimiter.size();
        // "--" right after the boundary marks the closing delimiter, which ends the parts.
        if (text.compare(lineStart, 2, "--") == 0)
            return archive; // the closing delimiter
        // Skips the CR LF that must end the boundary line right after the boundary.
        const size_t partStart = lineStart + 2;
        const size_t next = text.find(delimiter, partStart);
        EXPECT_NE(next, std::string::npos) << "no closing delimiter";
        if (next == std::string::npos)
            break;
        const std::string_view part = std::string_view(text).substr(partStart, next - partStart);
        // The part's own header block ends at its first blank line, and the body follows it.
        const size_t bodyAt = part.find("\r\n\r\n");
        MimePart mime;
        mime.headers = ReadHeaders(part.substr(0, bodyAt));
        const std::string_view body = part.substr(bodyAt + 4);
        const std::string& encoding = mime.headers["content-transfer-encoding"];
        // Only base64 and quoted-printable are accepted. A part with no transfer encoding or any
        // other one fails the test and keeps empty bytes.
        if (encoding == "base64")
            mime.bytes = DecodeBase64(body);
        else if (encoding == "quoted-printable")
            mime.bytes = DecodeQuotedPrintable(body);
        else
            ADD_FAILURE() << "encoding " << encoding;
        archive.parts.push_back(std::move(mime));
        at = next;
    }
    // Reached when no delimiter follows the head or when a part has no delimiter after it.
    ADD_FAILURE() << "archive not closed";
    return archive;
}

// Returns the first part whose Content-Location equals the address exactly, or null. A part
// lacking that field makes at() throw std::out_of_range, which fails the test.
const MimePart* PartAt(const Archive& archive, const std::string& location) {
    for (const MimePart& part : archive.parts) {
        if (part.headers.at("content-location") == location)
            return &part;
    }
    return nullptr;
}

// Bytes of every value.
std::string BinaryBytes(int seed) {
    // 3000 bytes from i * seed + i / 7, modulo 256; with seed 13, i = 7 gives 91 + 1 = 92.
    std::string bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += static_cast<char>((i * seed + i / 7) & 0xFF);
    return bytes;
}

// --- encodings ---

TEST(MimeEncodingTest, KnownValuesAndLineLengths) {
    EXPECT_EQ(Base64Encode(""), "");
    // Each base64 line, the last included, ends in CR LF; three bytes make four characters, and
    // empty input gives nothing.
    EXPECT_EQ(Base64Encode("Man"), "TWFu\r\n");
    // Two bytes leave one pad character and one byte leaves two, as the next line shows.
    EXPECT_EQ(Base64Encode("Ma"), "TWE=\r\n");
    EXPECT_EQ(Base64Encode("M"), "TQ==\r\n");
    // "=" becomes =3D, and a blank before a hard line end becomes =20 so the line end stays exact.
    // The blank at the very end of the input is escaped as well, while the tab inside the line
    // stays.
    EXPECT_EQ(QuotedPrintableEncode("a=b \r\nc\td "), "a=3Db=20\r\nc\td=20");
    // A lone LF is no line end in the output: it is escaped as =0A and followed by a soft line
    // break.
    EXPECT_EQ(QuotedPrintableEncode("\xC3\x84\n"), "=C3=84=0A=\r\n");

    // The inputs are long enough to need many lines: binary bytes for base64, and for
    // quoted-printable a text with a 200-byte run, blanks and a tab before line ends, a lone LF, a
    // lone CR and a line holding only a dot.
    const std::string binary = BinaryBytes(13);
    const std::string text = "中文 = 报告\t \r\n" + std::string(200, 'x') + " \n\r.\r\n\r\n end ";
    for (const std::string& encoded : {Base64Encode(binary), QuotedPrintableEncode(text)}) {
        size_t start = 0;
        // Every line up to a CR LF, soft ones included, holds at most 76 characters; the last line
        // is checked after the loop.
        for (size_t end; (end = encoded.find("\r\n", start)) != std::string::npos; start = end + 2)
            EXPECT_LE(end - start, 76u);
        EXPECT_LE(encoded.size() - start, 76u);
        // Line ends only as CR LF, and no byte outside printable ASCII.
        for (size_t i = 0; i < encoded.size(); ++i) {
            const auto b = static_cast<unsigned char>(encoded[i]);
            // A CR followed by anything but LF, or an LF with no CR before it, fails.
            if (encoded[i] == '\r')
                EXPECT_EQ(encoded[i + 1], '\n');
            else if (encoded[i] == '\n')
                EXPECT_EQ(encoded[i - 1], '\r');
            else
                EXPECT_TRUE((b >= 32 && b < 127) || b == '\t') << i;
        }
    }
    // Both encodings must decode back to their input through the test's own decoders.
    EXPECT_EQ(DecodeBase64(Base64Encode(binary)), binary);
    EXPECT_EQ(DecodeQuotedPrintable(QuotedPrintableEncode(text)), text);
}

// --- addresses and references ---

TEST(PageResourcesTest, ResolveUrlAsABrowserDoes) {
    // The base has parameters and a query, so dot segments, network-path references, query-only
    // references and fragment removal each show.
    const std::string base = "http://a/b/c/d;p?q";
    struct Case {
        const char* reference;
        const char* resolved;
    };
    // Fragments are dropped, and "../" past the root stops at the root. The scheme and host are
    // lower-cased and the port is kept. Blanks around the reference are trimmed, a blank inside
    // becomes %20, and escapes already present stay. A reference naming only a fragment, or
    // nothing, resolves to "", that is, no resource.
    const std::vector<Case> cases = {
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g/"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"g#s", "http://a/b/c/g"},
        {"..", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"g/../h", "http://a/b/c/h"},
        {"HTTP://Pic.Host:8731/makepng/x.png", "http://pic.host:8731/makepng/x.png"},
        {"  pic/a b.png \n", "http://a/b/c/pic/a%20b.png"},
        // A path goes in UTF-8, a query in the page's own character set.
        {"图.png?q=图", "http://a/b/c/%E5%9B%BE.png?q=%CD%BC"},
        {"/%E5%9B%BE.png", "http://a/%E5%9B%BE.png"},
        {"a\x81.png", "http://a/b/c/a%81.png"}, // a broken character stays a byte
        {"#top", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        EXPECT_EQ(ResolveUrl(base, c.reference), c.resolved);
    }
    // File addresses resolve the same way, and ".." climbs out of the page's folder.
    EXPECT_EQ(ResolveUrl("file:///home/u/projtemp/r.htm", "../projmodel/a.css"),
              "file:///home/u/projmodel/a.css");
    // Without a base nothing resolves.
    EXPECT_EQ(ResolveUrl("", "pic.png"), "");
    // A UTF-8 page's characters are already what goes out.
    EXPECT_EQ(ResolveUrl(base, Utf8Encode("图.png?q=图"), PageCharset::Utf8),
              "http://a/b/c/%E5%9B%BE.png?q=%E5%9B%BE");
}

// A declared gb2312 wins even over UTF-8 bytes. An undeclared page is UTF-8 when its bytes are
// UTF-8 and Gbk otherwise, and a declared big5 also gives Gbk.
TEST(PageResourcesTest, CharacterSetsOfPagesAndStyleSheets) {
    struct Case {
        const char* name;
        std::string html;
        PageCharset charset;
    };
    const std::vector<Case> pages = {
        {"declared GB2312", "<meta charset=GB2312><p>" + Utf8Encode("图") + "</p>",
         PageCharset::Gbk},
        {"declared UTF-8",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
         "<p>图</p>",
         PageCharset::Utf8},
        {"undeclared UTF-8", "<p>" + Utf8Encode("图") + "</p>", PageCharset::Utf8},
        {"undeclared program text", "<p>报告</p>", PageCharset::Gbk},
        {"another declared charset", "<meta charset=big5><p>报告</p>", PageCharset::Gbk},
    };
    for (const Case& c : pages)
        EXPECT_EQ(HtmlPageCharset(c.html), c.charset) << c.name;
    // An @charset at a sheet's first byte overrides the set passed in, and a UTF-8 byte-order mark
    // means UTF-8. An @charset after a leading blank is ignored, and with neither, the set passed
    // in stands.
    EXPECT_EQ(CssSheetCharset("@charset \"UTF-8\"; a{}", PageCharset::Gbk), PageCharset::Utf8);
    EXPECT_EQ(CssSheetCharset("@charset \"gbk\"; a{}", PageCharset::Utf8), PageCharset::Gbk);
    EXPECT_EQ(CssSheetCharset("\xEF\xBB\xBF a{}", PageCharset::Gbk), PageCharset::Utf8);
    EXPECT_EQ(CssSheetCharset(" @charset \"UTF-8\";", PageCharset::Gbk), PageCharset::Gbk);
    EXPECT_EQ(CssSheetCharset("a{}", PageCharset::Utf8), PageCharset::Utf8);
}

// References in base, style elements, link, style attributes and img are rewritten. The new
// address holds parentheses, a query and "&", so the quoting each context needs shows.
TEST(PageResourcesTest, RewritesReferencesWhereverTheyStand) {
    const std::string page =
        "<html><head><base href=file:///old/><style>@import 'a.css'; p{background:url( b.png )}"
        "</style><link rel=stylesheet href=\"c.css\"></head>"
        "<body style=\"background:url(d.png)\"><div style=\"background:url(&quot;e.png&quot;)\">"
        "<img src=f.png><img src='http://other/g.png'><a href=h.htm>h</a></div></body></html>";
    const auto rewrite = [](const std::string& url) {
        return url.rfind("file:///old/", 0) == 0 ? "http://new/x(" + url.substr(12) + ")?a&b"
                                                 : std::string();
    };
    EXPECT_EQ(RewriteHtmlReferences(page, "file:///page.htm", rewrite),
              "<html><head><base href=\"http://new/x()?a&amp;b\"><style>"
              "@import 'http://new/x(a.css)?a&b'; p{background:url( \"http://new/x(b.png)?a&b\" )}"
              "</style><link rel=stylesheet href=\"http://new/x(c.css)?a&amp;b\"></head>"
              "<body style=\"background:url(&quot;http://new/x(d.png)?a&amp;b&quot;)\">"
              // Character references in a style attribute: left as written.
              "<div style=\"background:url(&quot;e.png&quot;)\">"
              "<img src=\"http://new/x(f.png)?a&amp;b\"><img src='http://other/g.png'>"
              "<a href=h.htm>h</a></div></body></html>");
    // What the rewritten page references is exactly what it was rewritten to.
    const std::string rewritten = RewriteHtmlReferences(page, "file:///page.htm", rewrite);
    // Reading the rewritten page decodes the style attribute's &quot; and &amp;, so the d.png
    // address reads back with a plain "&".
    const std::vector<PageReference> found = FindHtmlReferences(rewritten, "file:///page.htm");
    ASSERT_EQ(found.size(), 7u);
    EXPECT_EQ(found[0].url, "http://new/x(a.css)?a&b");
    EXPECT_EQ(found[1].url, "http://new/x(b.png)?a&b");
    EXPECT_EQ(found[3].url, "http://new/x(d.png)?a&b");
    // A rewriter that declines every address gives back the page byte for byte.
    EXPECT_EQ(RewriteHtmlReferences(page, "file:///page.htm",
                                    [](const std::string&) { return std::string(); }),
              page);

    // Quotes and backslashes of a new address are escaped for CSS.
    EXPECT_EQ(RewriteCssReferences("@import url(\"a.css\");\nb{background:url('q.png')}",
                                   "file:///old/s.css", PageCharset::Gbk,
                                   [](const std::string& url) { return url + "'\"\\"; }),
              "@import url(\"file:///old/a.css'\\\"\\\\\");\n"
              "b{background:url('file:///old/q.png\\'\"\\\\')}");
}

// One page holding references in each place the finder must read or skip.
TEST(PageResourcesTest, FindsPicturesStyleSheetsAndFramesOnce) {
    const std::string page =
        "<html><head><meta charset=GB2312><BASE HREF='http://h/r/'>"
        "<link rel=\"Alternate StyleSheet\" href=\"a.css\"><link rel=icon href=i.ico>"
        "<style>@import url(b.css); td { background: url( 'c.gif' ) } /* url(d.gif) */</style>"
        "<script src=x.js>document.write('<img src=e.gif>')</script></head>"
        "<!-- <img src=f.gif> -->"
        "<body background=bg.jpg><img SRC = \"p.png?a=1&amp;b=2\" alt='>'><img src=p.png?a=1&b=2>"
        "<input type=IMAGE src=btn.gif><input src=no.gif>"
        "<iframe src=\"fr.htm#x\"></iframe><frame src=\"data:text/html,x\">"
        "<div style=\"background-image:url(&quot;s.gif&quot;)\"></div>"
        "<img src=\"data:image/png;base64,AAAA\"><img src='javascript:0'><a href=l.htm>link</a>";
    // Listed in document order, duplicates once. A stylesheet link counts even when "StyleSheet"
    // stands among other words; an icon link does not. url() inside a CSS comment, script sources
    // and their written markup, commented-out tags, inputs without type=image, <a> links, and
    // data: or javascript: addresses are all skipped. BASE HREF moves resolution from /x/ to /r/.
    const std::vector<PageReference> expected = {
        {PageResourceKind::StyleSheet, "http://h/r/a.css"},
        {PageResourceKind::StyleSheet, "http://h/r/b.css"},
        {PageResourceKind::Picture, "http://h/r/c.gif"},
        {PageResourceKind::Picture, "http://h/r/bg.jpg"},
        {PageResourceKind::Picture, "http://h/r/p.png?a=1&b=2"},
        {PageResourceKind::Picture, "http://h/r/btn.gif"},
        {PageResourceKind::Frame, "http://h/r/fr.htm"},
        {PageResourceKind::Picture, "http://h/r/s.gif"},
    };
    EXPECT_EQ(FindHtmlReferences(page, "http://h/x/page.htm"), expected);
    // The declared name is lower-cased.
    EXPECT_EQ(HtmlDeclaredCharset(page), "gb2312");
    EXPECT_EQ(HtmlDeclaredCharset(
                  "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"),
              "utf-8");
    // "charset=" in body text is no declaration.
    EXPECT_EQ(HtmlDeclaredCharset("<p>charset=x</p>"), "");
    // Only the name itself: nothing that could break the part's header.
    EXPECT_EQ(HtmlDeclaredCharset("<meta charset=\" GBK\r\nContent-Location: x\">"), "gbk");

    const std::vector<PageReference> css = {
        {PageResourceKind::StyleSheet, "http://h/css/base.css"},
        {PageResourceKind::Picture, "http://h/img/bar.png"},
    };
    // A sheet's references resolve against the sheet's own address, and the second url() of
    // bar.png, quoted differently, is listed once.
    EXPECT_EQ(FindCssReferences("@import \"base.css\";\n.bar{background:url(../img/bar.png)}"
                                ".x{background:url(\"../img/bar.png\")}",
                                "http://h/css/report.css", PageCharset::Gbk),
              css);
}

// --- saving ---

class MhtSaveTest : public test::ServiceFixture {
protected:
    // Releasing the held handlers comes first: a background save waiting on a held picture could
    // otherwise keep save.wait() from returning.
    void TearDown() override {
        letGo_.set_value();
        // Only the tests that start a background save set save.
        if (save.valid())
            save.wait();
        ServiceFixture::TearDown();
    }

    // Gives an empty string when no archive was written.
    std::string Saved() const { return ReadFileBytes(target).value_or(""); }

    // The path is answered (empty) only when the test ends, before a save
    // still running is waited for.
    void Hold(std::string_view path) {
        // Each handler holds its own copy of the shared future, so the one set_value in TearDown
        // releases any number of held paths.
        service.handle(path, [released = released_](const ServiceRequest&) {
            released.wait();
            return ServiceReply{};
        });
    }

    // dir is declared before target, so its path exists when target is initialized from it.
    test::TempDir dir;
    std::string target = dir.path() + "报告.mht";
    std::future<MhtSaveResult> save;

private:
    // letGo_ precedes released_, so the promise exists when its future is taken.
    std::promise<void> letGo_;
    const std::shared_future<void> released_ = letGo_.get_future().share();
};

// Saves a served page with a style sheet and two pictures, and reads each part back by its
// address.
TEST_F(MhtSaveTest, APageWithTwoPicturesDecodesBackToTheSameBytes) {
    const std::string chart = test::PngPicture(27, 17);
    const std::string photo = test::JpegPicture(27, 19);
    const std::string css = "body { font-size: 12px; }\r\n.n = { color: red }   \n";
    // Program text with a long line, "=", blanks before line ends and both
    // kinds of line end: the saved page must be exactly the served one.
    const std::string page =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
        "<link rel=\"stylesheet\" href=\"css/report.css\"><title>机构分析报告</title></head>\n"
        "<body><h2>总体分析</h2>   \r\n<p class=x>" +
        std::string(300, 'a') + "=b</p>\n" + "<img src=\"pic/chart1.png\">\n" +
        "<img src=\"/makepng/KorimPng/7/chart2.jpg?w=400&amp;h=300\">\r\n</body></html>";
    // The served page has CR LF and LF ends, a blank before a line end, "=" and a 300-byte line,
    // so its part needs escapes and soft breaks and must still decode to these exact bytes.
    service.serveBytes("/rpt/page.htm", page, "text/html");
    service.serveBytes("/rpt/pic/chart1.png", chart, "image/png");
    service.serveBytes("/makepng/KorimPng/7/chart2.jpg", photo, "image/jpeg");
    service.serveBytes("/rpt/css/report.css", css, "text/css");

    const MhtSaveResult result = SaveBrowserAsMht(url("/rpt/page.htm"), target);

    ASSERT_TRUE(result.saved) << result.error;
    EXPECT_TRUE(result.missing.empty());
    const Archive archive = ReadArchive(Saved());
    EXPECT_EQ(archive.headers.at("snapshot-content-location"), url("/rpt/page.htm"));
    EXPECT_EQ(archive.headers.at("mime-version"), "1.0");
    // Page, style sheet and two pictures, one part each.
    ASSERT_EQ(archive.parts.size(), 4u);
    // The page comes first: a reader takes the first part as the document.
    EXPECT_EQ(archive.parts[0].headers.at("content-location"), url("/rpt/page.htm"));
    struct Expected {
        std::string location;
        std::string type;
        std::string encoding;
        const std::string* bytes;
    };
    const std::vector<Expected> expected = {
        {url("/rpt/page.htm"), "text/html; charset=\"gb2312\"", "quoted-printable", &page},
        {url("/rpt/css/report.css"), "text/css", "quoted-printable", &css},
        {url("/rpt/pic/chart1.png"), "image/png", "base64", &chart},
        {url("/makepng/KorimPng/7/chart2.jpg?w=400&h=300"), "image/jpeg", "base64", &photo},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.location);
        const MimePart* part = PartAt(archive, e.location);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->headers.at("content-type"), e.type);
        EXPECT_EQ(part->headers.at("content-transfer-encoding"), e.encoding);
        EXPECT_EQ(part->bytes, *e.bytes);
    }
    // The picture was asked for with the query the page named, after &amp; was read as &.
    EXPECT_EQ(service.requestsTo("/makepng/KorimPng/7/chart2.jpg")[0].query, "w=400&h=300");
}

// gone.png is not served, so it is listed as missing while the save still succeeds.
TEST_F(MhtSaveTest, FramesAndStylePicturesAreSavedAndMissingOnesListed) {
    const std::string chart = test::PngPicture(23, 13);
    const std::string back = test::GifPicture(15, 10);
    service.serveBytes("/rpt/page.htm",
                       "<html><body><img src=\"pic/chart.png\"><img src=\"pic/gone.png\">"
                       "<iframe src=\"net/frame.htm\"></iframe></body></html>");
    // The frame uses the same chart as the page and names the page itself again.
    service.serveBytes("/rpt/net/frame.htm",
                       "<html><body style=\"background:url(bg.gif)\"><img src=\"../pic/chart.png\">"
                       "<iframe src=\"../page.htm\"></iframe></body></html>");
    service.serveBytes("/rpt/pic/chart.png", chart);
    service.serveBytes("/rpt/net/bg.gif", back);

    const MhtSaveResult result = SaveBrowserAsMht(url("/rpt/page.htm"), target);

    ASSERT_TRUE(result.saved) << result.error;
    EXPECT_EQ(result.missing, std::vector<std::string>{url("/rpt/pic/gone.png")});
    const Archive archive = ReadArchive(Saved());
    // Parts follow the order in which references are met, and a frame's new resources come after
    // the frame's own part.
    std::vector<std::string> locations;
    for (const MimePart& part : archive.parts)
        locations.push_back(part.headers.at("content-location"));
    // Each address once, also when the page and its frame both use it, and a
    // frame that shows the page again does not start over.
    EXPECT_EQ(locations,
              (std::vector<std::string>{url("/rpt/page.htm"), url("/rpt/pic/chart.png"),
                                        url("/rpt/net/frame.htm"), url("/rpt/net/bg.gif")}));
    ASSERT_NE(PartAt(archive, url("/rpt/net/bg.gif")), nullptr);
    EXPECT_EQ(PartAt(archive, url("/rpt/net/bg.gif"))->bytes, back);
    EXPECT_EQ(PartAt(archive, url("/rpt/net/bg.gif"))->headers.at("content-type"), "image/gif");
    // The shared chart is fetched from the service once.
    EXPECT_EQ(service.requestsTo("/rpt/pic/chart.png").size(), 1u);
}

TEST_F(MhtSaveTest, ALocalPageIsSavedWithItsOwnFilesUnderNamesBelowItsFolder) {
    const std::string local = test::PngPicture(29, 19);
    const std::string logo = test::GifPicture(14, 9);
    const std::string remote = test::JpegPicture(21, 13);
    service.serveBytes("/makepng/KorimPng/7/c.jpg", remote);
    // The page's link and the sheet's url() name files inside this folder by file address.
    const std::string folder = ToSystemPath(dir.path()) + "projtemp/";
    // A file address in the page and one in its style sheet, both of files
    // inside the page's folder.
    const std::string css = "td{background:url(file://" + folder + "css/logo.gif)}";
    const std::string page =
        "<html><head><meta charset=gb2312><link rel=stylesheet href=\"file://" + folder +
        "css/r.css\"></head><body><img src=\"img/本地.png\"><img src=\"" +
        url("/makepng/KorimPng/7/c.jpg") + "\"></body></html>";
    // Page, picture, sheet and logo are laid out under projtemp before the save reads them.
    ASSERT_TRUE(ForceDirectories(dir.path() + "projtemp/img"));
    ASSERT_TRUE(ForceDirectories(dir.path() + "projtemp/css"));
    ASSERT_TRUE(WriteFileBytes(dir.path() + "projtemp/报告.htm", page));
    ASSERT_TRUE(WriteFileBytes(dir.path() + "projtemp/img/本地.png", local));
    ASSERT_TRUE(WriteFileBytes(dir.path() + "projtemp/css/r.css", css));
    ASSERT_TRUE(WriteFileBytes(dir.path() + "projtemp/css/logo.gif", logo));

    // The page is given as a path, not an address.
    const MhtSaveResult result = SaveBrowserAsMht(dir.path() + "projtemp/报告.htm", target);

    ASSERT_TRUE(result.saved) << result.error;
    EXPECT_TRUE(result.missing.empty()) << result.missing.front();
    const Archive archive = ReadArchive(Saved());
    // Page, local picture, style sheet, its logo and the remote picture.
    ASSERT_EQ(archive.parts.size(), 5u);
    // Browsers take no part labelled with a file address: local files go
    // under an http base that stands for the page's folder, their names spelt
    // in UTF-8 as browsers send them. No folder of the machine is named.
    const std::string base = "http://localfile.invalid/";
    const std::string pageUrl = base + "%E6%8A%A5%E5%91%8A.htm";
    EXPECT_EQ(archive.parts[0].headers.at("content-location"), pageUrl);
    EXPECT_EQ(archive.headers.at("snapshot-content-location"), pageUrl);
    EXPECT_EQ(Saved().find(ToSystemPath(dir.path())), std::string::npos);
    // The page's own file address is rewritten to the base; the rest stays.
    EXPECT_EQ(archive.parts[0].bytes,
              ReplaceAll(ReplaceAll(page, "file://" + folder, base), "\"img/本地.png\"",
                         "\"" + base + "img/%E6%9C%AC%E5%9C%B0.png\""));
    const MimePart* picture = PartAt(archive, base + "img/%E6%9C%AC%E5%9C%B0.png");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->bytes, local);
    const MimePart* sheet = PartAt(archive, base + "css/r.css");
    ASSERT_NE(sheet, nullptr);
    // The sheet's file address is rewritten to the base and double-quoted.
    EXPECT_EQ(sheet->bytes, "td{background:url(\"" + base + "css/logo.gif\")}");
    ASSERT_NE(PartAt(archive, base + "css/logo.gif"), nullptr);
    EXPECT_EQ(PartAt(archive, base + "css/logo.gif")->bytes, logo);
    // The served picture keeps its service address.
    ASSERT_NE(PartAt(archive, url("/makepng/KorimPng/7/c.jpg")), nullptr);
    EXPECT_EQ(PartAt(archive, url("/makepng/KorimPng/7/c.jpg"))->bytes, remote);
}

// Service fragments go into a local report page as sent: whatever local file
// they name outside the page's folder stays out of the archive and is listed.
TEST_F(MhtSaveTest, ALocalPageTakesNoFileFromOutsideItsFolder) {
    // These bytes go into files outside the page's folder and are searched for in every part at
    // the end.
    const std::string secret = "private key material";
    const std::string root = ToSystemPath(dir.path());
    ASSERT_TRUE(ForceDirectories(dir.path() + "projtemp/sub"));
    ASSERT_TRUE(ForceDirectories(dir.path() + "projmodel"));
    // The PNG signature in front makes secret.png and plain.png look like pictures, so they can
    // only be kept out for where they lie, not for what they hold.
    ASSERT_TRUE(WriteFileBytes(dir.path() + "secret.png", "\x89PNG\r\n\x1A\n" + secret));
    ASSERT_TRUE(WriteFileBytes(dir.path() + "projmodel/r.css", "p{color:red}/*" + secret + "*/"));
    ASSERT_TRUE(WriteFileBytes(dir.path() + "plain.png", "\x89PNG\r\n\x1A\n" + secret));
    // Mode 0600 keeps the file readable by the test's own user, so leaving it out cannot come from
    // a failed read.
    ASSERT_EQ(::chmod((root + "secret.png").c_str(), 0600), 0);
    // A link inside the folder that leads out of it, and one to a folder.
    ASSERT_EQ(::symlink((root + "secret.png").c_str(), (root + "projtemp/link.png").c_str()), 0);
    // This link inside the folder leads to the whole temporary folder, so "up/secret.png" reaches
    // secret.png by a name inside the folder.
    ASSERT_EQ(::symlink(root.c_str(), (root + "projtemp/up").c_str()), 0);
    const std::string own = test::PngPicture(22, 12);
    ASSERT_TRUE(WriteFileBytes(dir.path() + "projtemp/sub/own.png", own));
    // A page under a picture's name, which is listed rather than stored.
    ASSERT_TRUE(WriteFileBytes(dir.path() + "projtemp/fake.png", "<html>not a picture</html>"));
    const struct {
        const char* name;
        std::string reference; // as the fragment writes it
        std::string missing;   // as the save lists it; "" : the same
    } cases[] = {
        {"absolute file address", "file://" + root + "secret.png", ""},
        {"system file", "file:///etc/hostname", ""},
        {"another host", "file://server/share/x.png", ""},
        {"parent step", "../plain.png", "file://" + root + "plain.png"},
        {"parent step through a sub-folder", "sub/../../projmodel/r.css",
         "file://" + root + "projmodel/r.css"},
        {"encoded parent step", "%2e%2e/secret.png",
         "file://" + root + "projtemp/%2e%2e/secret.png"},
        {"link out of the folder", "link.png", "file://" + root + "projtemp/link.png"},
        {"through a linked folder", "up/secret.png", "file://" + root + "projtemp/up/secret.png"},
        {"the folder itself", "sub/", "file://" + root + "projtemp/sub/"},
        {"no picture under a picture's name", "fake.png", "file://" + root + "projtemp/fake.png"},
        {"the local base", "http://localfile.invalid/sub/own.png", ""},
    };
    std::string body;
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        body += "<img src=\"" + c.reference + "\">";
        // Absolute references are listed as written. Relative ones are listed as resolved against
        // the page's folder, with "../" steps applied but "%2e%2e" kept as written.
        expected.push_back(c.missing.empty() ? c.reference : c.missing);
    }
    body +=
        "<link rel=stylesheet href=\"file:///etc/os-release\"><iframe src=\"file:///etc/passwd\">"
        "</iframe><img src=\"sub/own.png\">";
    // The style sheet and the frame at system files are listed too.
    expected.push_back("file:///etc/os-release");
    expected.push_back("file:///etc/passwd");
    ASSERT_TRUE(
        WriteFileBytes(dir.path() + "projtemp/r.htm", "<html><body>" + body + "</body></html>"));

    const MhtSaveResult result = SaveBrowserAsMht(dir.path() + "projtemp/r.htm", target);

    ASSERT_TRUE(result.saved) << result.error;
    // Those refused on sight first, those refused once read after them.
    std::vector<std::string> missing = result.missing;
    // Sorted, because the order in missing depends on when each reference is refused.
    std::sort(missing.begin(), missing.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(missing, expected);
    const Archive archive = ReadArchive(Saved());
    std::vector<std::string> locations;
    for (const MimePart& part : archive.parts)
        locations.push_back(part.headers.at("content-location"));
    // Only the page and the picture inside its folder are stored, both under the local base.
    // own.png named directly by its base address is listed instead.
    EXPECT_EQ(locations, (std::vector<std::string>{"http://localfile.invalid/r.htm",
                                                   "http://localfile.invalid/sub/own.png"}));
    const MimePart* ownPart = PartAt(archive, "http://localfile.invalid/sub/own.png");
    ASSERT_NE(ownPart, nullptr);
    EXPECT_EQ(ownPart->bytes, own);
    std::vector<std::string> leaks{secret, "PRETTY_NAME", "root:x:0:0"};
    // A short host name turns up in any bytes by chance.
    if (const auto host = ReadFileBytes("/etc/hostname"); host && Trim(*host).size() >= 6)
        leaks.push_back(Trim(*host));
    // No part may hold any of these bytes.
    for (const std::string& leaked : leaks)
        for (const MimePart& part : archive.parts)
            EXPECT_EQ(part.bytes.find(leaked), std::string::npos) << leaked;
}

// Pictures are fetched again at save time: an answer that fails, is no
// picture, does not decode whole or is above the picture limit is listed and
// never stored; a download above the limit stops reading there.
TEST_F(MhtSaveTest, PicturesThatFailOrAreNoPicturesAreListedAndLeftOut) {
    // ScopedSettings scopes the change to MaxErrCount; with it at 1, cut.png is asked for twice,
    // as checked below.
    test::ScopedSettings settings;
    MaxErrCount = 1;
    const std::string chart = test::PngPicture(28, 18);
    const std::string photo = test::JpegPicture(40, 30);
    const std::string signature = "\x89PNG\r\n\x1A\n";
    // 50 MiB is announced; the size check at the end shows none of it is stored.
    constexpr size_t Oversized = 50 * 1024 * 1024;
    const struct {
        const char* path;
        std::string bytes;
        bool kept;
        // Without a fault, the service answers with the bytes as given.
        std::optional<ServiceFault> fault = std::nullopt;
    } pictures[] = {
        {"/c/png.png", chart, true},
        {"/c/gif.png", test::GifPicture(13, 8), true},
        {"/c/jpeg.png", photo, true},
        {"/c/empty.png", "", false},
        {"/c/html.png", "<html><body>Server Error</body></html>", false},
        {"/c/junk.png", std::string(200000, '\x07'), false},
        {"/c/signature-only.png", signature, false},
        {"/c/signature-and-junk.png", signature + std::string(20000, 'x'), false},
        {"/c/cut.png", chart, false, ServiceFault::CutAnswer(chart.size() / 2)},
        {"/c/cut.jpg", photo, false, ServiceFault::CutAnswer(photo.size() / 2)},
        {"/c/huge.png", "", false, ServiceFault::HugeBody(Oversized, true, signature)},
        {"/c/huge-chunked.png", "", false, ServiceFault::HugeBody(Oversized, false, signature)},
        {"/c/svg-named-png.png", "<?xml version=\"1.0\"?><svg xmlns=\"x\"></svg>", true},
        {"/c/gone.png", "", false, ServiceFault::HttpStatus(404)},
    };
    std::string page = "<html><body>";
    for (const auto& p : pictures) {
        page += "<img src=\"" + std::string(p.path) + "\">";
        // Every answer is labelled image/png, so the part types checked below come from the bytes,
        // not from the label or the name.
        service.serveBytes(p.path, p.bytes, "image/png");
        // The fault changes how the service answers: a cut body, an oversized body or a 404.
        if (p.fault)
            service.setFault(p.path, *p.fault);
    }
    service.serveBytes("/rpt/page.htm", page + "</body></html>", "text/html");

    const MhtSaveResult result = SaveBrowserAsMht(url("/rpt/page.htm"), target);

    ASSERT_TRUE(result.saved) << result.error;
    const Archive archive = ReadArchive(Saved());
    std::vector<std::string> missing;
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.path);
        const MimePart* part = PartAt(archive, url(p.path));
        // A part is stored exactly when expected, and every picture left out must be listed.
        EXPECT_EQ(part != nullptr, p.kept);
        if (!p.kept)
            missing.push_back(url(p.path));
    }
    // The missing list follows the page's order.
    EXPECT_EQ(result.missing, missing);
    for (const auto& [path, type] : {std::pair{"/c/png.png", "image/png"},
                                     {"/c/gif.png", "image/gif"},
                                     {"/c/jpeg.png", "image/jpeg"},
                                     {"/c/svg-named-png.png", "image/svg+xml"}}) {
        const MimePart* part = PartAt(archive, url(path));
        ASSERT_NE(part, nullptr) << path;
        EXPECT_EQ(part->headers.at("content-type"), type) << path;
    }
    // Asked again as every request is; a picture above the limit is not.
    EXPECT_EQ(service.requestsTo("/c/cut.png").size(), 2u);
    // The chunked oversized answer is asked for only once; its reading stopped at the limit and
    // there was no second request.
    EXPECT_EQ(service.requestsTo("/c/huge-chunked.png").size(), 1u);
    // Under 1 MiB shows that neither 50 MiB answer reached the archive.
    EXPECT_LT(Saved().size(), 1024u * 1024u);
}

// The second fetch of a picture at save time rides out a short outage with
// the retries of every request.
TEST_F(MhtSaveTest, APictureIsAskedAgainAfterAFailedFetch) {
    test::ScopedSettings settings;
    // With MaxErrCount at 3, two 503 answers are followed by a third request that succeeds.
    MaxErrCount = 3;
    const std::string chart = test::PngPicture(30, 20);
    service.serveBytes("/c/chart.png", chart, "image/png");
    service.setFault("/c/chart.png", ServiceFault::HttpStatus(503).times(2));
    service.serveBytes("/rpt/page.htm", "<html><body><img src=\"/c/chart.png\"></body></html>",
                       "text/html");

    const MhtSaveResult result = SaveBrowserAsMht(url("/rpt/page.htm"), target);

    ASSERT_TRUE(result.saved) << result.error;
    EXPECT_TRUE(result.missing.empty());
    // Two failed requests and the one that succeeded.
    EXPECT_EQ(service.requestsTo("/c/chart.png").size(), 3u);
    const Archive archive = ReadArchive(Saved());
    const MimePart* part = PartAt(archive, url("/c/chart.png"));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->bytes, chart);
}

// Pictures whose fetches are never answered (a host that holds them) cost
// the save no more than its bounds, on the clock: each fetch its own, all of
// them together theirs; the archive is written without them and says so.
TEST_F(MhtSaveTest, PicturesNeverAnsweredAreLeftOutAtTheFetchBounds) {
    test::ScopedSettings settings;
    MaxErrCount = 10;
    std::string page = "<html><body>";
    for (const char* picture : {"/held/1.png", "/held/2.png", "/held/3.png"}) {
        page += "<img src=\"" + std::string(picture) + "\">";
        // Each picture's request is held until TearDown releases it.
        Hold(picture);
    }
    service.serveBytes("/rpt/page.htm", page + "</body></html>", "text/html");
    // The save's bounds run on this manual clock, which moves only through AdvanceClock.
    const test::ScopedManualClock clock;
    // Bounds in clock milliseconds: 60000 for one fetch and 120000 for all fetches together.
    constexpr int64_t Each = 60000;
    constexpr int64_t All = 2 * Each;
    // The save runs on another thread so the test can move the clock while the save waits.
    save = std::async(std::launch::async, [&] {
        return SaveBrowserAsMht(url("/rpt/page.htm"), target, {}, MhtFetchLimits{Each, All});
    });
    const auto asked = [&](const char* path) {
        // Polls in real time, 2000 turns of 10 ms or 20 seconds at most, until the service has
        // seen the request.
        for (int turn = 0; turn < 2000 && service.requestsTo(path).empty(); ++turn)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !service.requestsTo(path).empty();
    };
    // The first picture has its minute, and not a moment less.
    ASSERT_TRUE(asked("/held/1.png"));
    // At 59999 the first fetch has not reached its bound: the save is still running 300 ms later,
    // and the second picture has not been asked for.
    AdvanceClock(Each - 1);
    EXPECT_EQ(save.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    EXPECT_TRUE(service.requestsTo("/held/2.png").empty());
    // The last millisecond reaches 60000 and ends the first fetch.
    AdvanceClock(1);
    // Then the second; at the end of all the fetches' time the third is
    // not asked at all.
    ASSERT_TRUE(asked("/held/2.png"));
    // Another 60000 brings the total to 120000, the bound for all fetches. That ends the second
    // fetch and leaves the third unasked.
    AdvanceClock(Each);
    ASSERT_EQ(save.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const MhtSaveResult result = save.get();
    ASSERT_TRUE(result.saved) << result.error;
    EXPECT_EQ(result.missing, (std::vector<std::string>{url("/held/1.png"), url("/held/2.png"),
                                                        url("/held/3.png")}));
    // Two fetches ran out of time and one was never started.
    EXPECT_EQ(result.overTime, 2u);
    EXPECT_EQ(result.notAsked, 1u);
    EXPECT_EQ(service.requestsTo("/held/1.png").size(), 1u) << "not asked again past its bound";
    EXPECT_TRUE(service.requestsTo("/held/3.png").empty());
    const Archive archive = ReadArchive(Saved());
    EXPECT_NE(PartAt(archive, url("/rpt/page.htm")), nullptr);
}

// A host that refuses the connection, one that holds its answer and the
// pictures the fetches' time no longer reaches: the result says what became
// of each, not that all ran out of time. One answered with an error is in
// none of them.
TEST_F(MhtSaveTest, WhatBecameOfPicturesNotHadIsCounted) {
    test::ScopedSettings settings;
    MaxErrCount = 10;
    // gone.png answers 404, an error, which is counted in none of the three counters.
    service.serveBytes("/gone.png", "", "image/png");
    service.setFault("/gone.png", ServiceFault::HttpStatus(404));
    Hold("/held.png");
    // Connections to this address are expected to be refused, as result.refused shows below.
    const std::string refusing = "http://127.0.0.1:1/";
    const std::vector<std::string> pictures = {url("/gone.png"),         url("/held.png"),
                                               refusing + "refused.png", refusing + "late.png",
                                               refusing + "last.png",    url("/never.png")};
    std::string page = "<html><body>";
    for (const std::string& picture : pictures)
        page += "<img src=\"" + picture + "\">";
    service.serveBytes("/rpt/page.htm", page + "</body></html>", "text/html");
    const test::ScopedManualClock clock;
    constexpr int64_t Each = 60000;
    save = std::async(std::launch::async, [&] {
        return SaveBrowserAsMht(url("/rpt/page.htm"), target, {}, MhtFetchLimits{Each, 2 * Each});
    });
    for (int turn = 0; turn < 2000 && service.requestsTo("/held.png").empty(); ++turn)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(service.requestsTo("/held.png").empty());
    // 60000 ends the held fetch at its bound.
    AdvanceClock(Each);
    // The refused picture is asked again after each pause, up to its bound.
    for (int turn = 0;
         turn < 20000 && save.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready;
         ++turn)
        if (ClockWaiters() > 0)
            AdvanceClock(1000);
    ASSERT_EQ(save.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const MhtSaveResult result = save.get();
    ASSERT_TRUE(result.saved) << result.error;
    // All six are listed, in page order.
    EXPECT_EQ(result.missing, pictures);
    // held.png used 60000 and the refused picture's retries another 60000, which makes the 120000
    // for all fetches. So late.png, last.png and never.png are not asked for.
    EXPECT_EQ(result.refused, 1u);
    EXPECT_EQ(result.overTime, 1u);
    EXPECT_EQ(result.notAsked, 3u);
    EXPECT_TRUE(service.requestsTo("/never.png").empty());
}

// A local report page shows nothing of the web but its pictures: its browser
// refuses a remote frame, style sheet or script. The archive asks for none of
// them (nor for what they name), and under a picture's address it keeps only
// a picture, never a page named as one.
TEST_F(MhtSaveTest, ALocalPageTakesFromTheWebOnlyThePicturesItsBrowserLoads) {
    const std::string chart = test::PngPicture(24, 14);
    const char* const unasked[] = {"/L/saver-frame.html", "/L/saver-style.css", "/L/script.js",
                                   "/L/frame-pic.png",    "/L/sheet-pic.png",   "/L/deep.css"};
    service.serveBytes(unasked[0],
                       "<html><body>FRAME-PAGE<img src=\"frame-pic.png\">"
                       "<link rel=stylesheet href=\"deep.css\"></body></html>",
                       "text/html");
    service.serveBytes(unasked[1], "body{background:url(sheet-pic.png)}/*STYLE-SHEET*/",
                       "text/css");
    service.serveBytes(unasked[2], "/*SCRIPT*/", "text/javascript");
    // An HTML page under an img tag: it is fetched, found to be no picture and listed.
    service.serveBytes("/L/saver-page.html", "<html><body>OTHER-PAGE</body></html>", "text/html");
    for (const char* picture : {"/L/frame-pic.png", "/L/sheet-pic.png", "/L/chart.png"})
        service.serveBytes(picture, chart, "image/png");
    ASSERT_TRUE(ForceDirectories(dir.path() + "projtemp"));
    // The page's own frame names the page as a picture.
    ASSERT_TRUE(WriteFileBytes(dir.path() + "projtemp/own.htm",
                               "<html><body>OWN-FRAME<img src=\"r.htm\"></body></html>"));
    // The local page links a remote sheet, script and frame, a remote page as a picture, a remote
    // picture and a local frame.
    ASSERT_TRUE(WriteFileBytes(
        dir.path() + "projtemp/r.htm",
        "<html><head><link rel=stylesheet href=" + url("/L/saver-style.css") + "><script src=\"" +
            url("/L/script.js") +
            "\"></script></head><body><iframe src=" + url("/L/saver-frame.html") +
            "></iframe><img src=\"" + url("/L/saver-page.html") + "\"><img src=\"" +
            url("/L/chart.png") + "\"><iframe src=\"own.htm\"></iframe></body></html>"));

    const MhtSaveResult result = SaveBrowserAsMht(dir.path() + "projtemp/r.htm", target);

    ASSERT_TRUE(result.saved) << result.error;
    for (const char* path : unasked)
        EXPECT_TRUE(service.requestsTo(path).empty()) << path;
    // The pictures that are none are listed; what the browser never loaded
    // is not.
    std::vector<std::string> missing = result.missing;
    std::sort(missing.begin(), missing.end());
    // The page named as a picture by its own frame is listed by its file address, beside the
    // remote page.
    EXPECT_EQ(missing,
              (std::vector<std::string>{"file://" + ToSystemPath(dir.path()) + "projtemp/r.htm",
                                        url("/L/saver-page.html")}));
    const Archive archive = ReadArchive(Saved());
    std::vector<std::string> locations;
    for (const MimePart& part : archive.parts)
        locations.push_back(part.headers.at("content-location"));
    // The page, the remote picture and the local frame, in the order met; the remote frame, sheet
    // and script leave no part.
    EXPECT_EQ(locations,
              (std::vector<std::string>{"http://localfile.invalid/r.htm", url("/L/chart.png"),
                                        "http://localfile.invalid/own.htm"}));
    // No part carries the text of the remote frame, sheet, script or page.
    for (const char* foreign : {"FRAME-PAGE", "STYLE-SHEET", "SCRIPT", "OTHER-PAGE"})
        for (const MimePart& part : archive.parts)
            EXPECT_EQ(part.bytes.find(foreign), std::string::npos) << foreign;
}

// A local picture above the limit is not even read.
TEST_F(MhtSaveTest, ALocalPictureAboveTheLimitIsLeftOut) {
    ASSERT_TRUE(ForceDirectories(dir.path() + "projtemp"));
    const std::string folder = ToSystemPath(dir.path()) + "projtemp/";
    ASSERT_TRUE(WriteFileBytes(dir.path() + "projtemp/big.png", test::PngPicture(20, 10)));
    // truncate extends the file with zero bytes to one past MaxPictureBytes, keeping the PNG at
    // its start.
    ASSERT_EQ(::truncate((folder + "big.png").c_str(), MaxPictureBytes + 1), 0);
    ASSERT_TRUE(WriteFileBytes(dir.path() + "projtemp/r.htm",
                               "<html><body><img src=\"big.png\"></body></html>"));

    const MhtSaveResult result = SaveBrowserAsMht(dir.path() + "projtemp/r.htm", target);

    ASSERT_TRUE(result.saved) << result.error;
    // Listed under its file address.
    EXPECT_EQ(result.missing, std::vector<std::string>{"file://" + folder + "big.png"});
}

TEST_F(MhtSaveTest, AServedPageAsksForChineseFileNamesInUtf8) {
    const std::string picture = test::PngPicture(26, 16);
    // The service holds the picture only under the UTF-8 percent-encoded name, so a request spelt
    // in the page's gb2312 bytes would find nothing.
    service.serveBytes("/rpt/%E5%9B%BE%E7%89%87.png", picture);
    service.serveBytes("/rpt/page.htm",
                       "<html><head><meta charset=gb2312></head><body><img src=\"图片.png\">"
                       "</body></html>",
                       "text/html; charset=gb2312");

    const MhtSaveResult result = SaveBrowserAsMht(url("/rpt/page.htm"), target);

    ASSERT_TRUE(result.saved) << result.error;
    EXPECT_TRUE(result.missing.empty());
    // Exactly one request, under the UTF-8 name.
    EXPECT_EQ(service.requestsTo("/rpt/%E5%9B%BE%E7%89%87.png").size(), 1u);
    const Archive archive = ReadArchive(Saved());
    // The part is labelled with the same encoded address.
    const MimePart* part = PartAt(archive, url("/rpt/%E5%9B%BE%E7%89%87.png"));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->bytes, picture);
}

// A served page names a local file directly and through the local base, and neither may be read
// into the archive.
TEST_F(MhtSaveTest, AServedPageCannotPullInLocalFiles) {
    const std::string secret = "local secret";
    ASSERT_TRUE(WriteFileBytes(dir.path() + "secret.png", secret));
    const std::string fileUrl = "file://" + ToSystemPath(dir.path()) + "secret.png";
    // Nor through the addresses local files are saved under.
    const std::string baseUrl =
        "http://localfile.invalid" + ToSystemPath(dir.path()) + "secret.png";
    // The same file address as a picture and as a frame, then the local base followed by the
    // file's system path.
    service.serveBytes("/rpt/page.htm", "<html><body><img src=\"" + fileUrl + "\"><iframe src=\"" +
                                            fileUrl + "\"></iframe><img src=\"" + baseUrl +
                                            "\"></body></html>");

    const MhtSaveResult result = SaveBrowserAsMht(url("/rpt/page.htm"), target);

    ASSERT_TRUE(result.saved) << result.error;
    // The file address is listed once though it is named twice.
    EXPECT_EQ(result.missing, (std::vector<std::string>{fileUrl, baseUrl}));
    const Archive archive = ReadArchive(Saved());
    // Only the page is stored.
    ASSERT_EQ(archive.parts.size(), 1u);
    // The secret's first 12 base64 characters, which stand for its first 9 bytes, appear nowhere
    // in the archive.
    EXPECT_EQ(Saved().find(Base64Encode(secret).substr(0, 12)), std::string::npos);
}

// Three ways to fail before anything is written: no location, a page the service answers with 404,
// and a local page that does not exist.
TEST_F(MhtSaveTest, NothingIsSavedWithoutADocumentOrWhenThePageFails) {
    service.serveBytes("/rpt/page.htm", "<html></html>");
    // An archive already at the target, which every failing save below must leave as it is.
    ASSERT_TRUE(WriteFileBytes(target, "earlier archive"));
    // The page is served, but it answers 404 until the fault is cleared.
    service.setFault("/rpt/page.htm", ServiceFault::HttpStatus(404));
    struct Case {
        const char* name;
        std::string location;
        std::string file;
    };
    const std::vector<Case> cases = {
        {"no document", "", target},
        {"page not found", url("/rpt/page.htm"), target},
        {"local page missing", dir.path() + "none.htm", target},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MhtSaveResult result = SaveBrowserAsMht(c.location, c.file);
        EXPECT_FALSE(result.saved);
        EXPECT_FALSE(result.error.empty());
        EXPECT_EQ(Saved(), "earlier archive");
    }
    // From here the page is answered normally, so only the callback or the target can stop the
    // save.
    service.clearFault("/rpt/page.htm");
    // A caller that stopped waiting keeps the earlier archive.
    int asked = 0;
    // The callback is asked once, and its false stops the save without writing.
    const MhtSaveResult givenUp = SaveBrowserAsMht(url("/rpt/page.htm"), target, [&] {
        ++asked;
        return false;
    });
    EXPECT_FALSE(givenUp.saved);
    EXPECT_FALSE(givenUp.error.empty());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Saved(), "earlier archive");
    // A target in a folder that does not exist cannot be written, and the save reports an error.
    const MhtSaveResult unwritable =
        SaveBrowserAsMht(url("/rpt/page.htm"), dir.path() + "no/such.mht");
    EXPECT_FALSE(unwritable.saved);
    EXPECT_FALSE(unwritable.error.empty());
}

} // namespace
} // namespace korim
