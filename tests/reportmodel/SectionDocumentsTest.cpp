/*
 * Tests section documents, from whole renders down to their text, names and charts.
 * `RenderSectionDocuments` builds the documents a trigger code names, writes them under title,
 * suffix and extension into the window's temporary folder, marks their grid rows and records their
 * names in the run's preview list. The main fixture swaps the topic kind's builders for two simple
 * ones, keeping its trigger table, and restores the previous set in `TearDown`. Further tests
 * cover file names, the topic and discipline trigger tables, the text of directly built documents,
 * line joining on save, Flash chart blocks, and the picture-chart request sent to the chart host.
 */
#include "reportmodel/SectionDocuments.h"

#include "common/mainwindow/MainWindow.h"
#include "common/settings/Settings.h"
#include "common/settings/UserInfo.h"
#include "common/text/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Regex.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "reportmodel/DisciplineSections.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/RptModelGVar.h"
#include "reportmodel/TopicSections.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/ReportRunSetup.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace korim {
namespace {

// Builders that put the stored value into the code's placeholder, as the
// simplest content tables do.
void BuildWord(const TRptAnalyseGVar& run, const std::string& code, const std::string& fileName) {
    // The current section is set before building, so after a multi-document render it names the
    // last document built.
    RptModelGVar().SetCurrentSection(code);
    // The document has one placeholder, named by the code; filling cuts the stored content at the
    // first "<w:p>", as the text tests show.
    SectionDocument doc(FormatWord, {code});
    doc.FillWordPlaceholder(code, run.Content(code), "<w:p>");
    doc.Save(run, fileName);
}

void BuildHtml(const TRptAnalyseGVar& run, const std::string& code, const std::string& fileName) {
    RptModelGVar().SetCurrentSection(code);
    SectionDocument doc(FormatHtmlFlash, {code});
    // `true` cuts the content at "<li>", so a reply header in front of the list is dropped.
    doc.FillHtmlBlock(code, run.Content(code), true);
    doc.Save(run, fileName);
}

struct WrittenFile {
    // The name is converted back from the system path form, so it compares equal to the names the
    // run records.
    std::string name; // program text
    std::string bytes;
};

// A report run of the test's own window, whose section documents go to a
// fresh folder; the topic kind's builders are the two above.
class SectionDocumentsTest : public ::testing::Test {
protected:
    // The window's folder is pointed at the fresh directory, so everything a render writes lands
    // where `Files` looks.
    void SetUp() override {
        previousWindow_ = CurrentMainWindow();
        SetCurrentMainWindow(window_);
        window_->WinTmpPath.Set(dir_.path());
        previousTopic_ = InstalledSectionDocuments(ReportKind::Topic);
        // The topic trigger table stays real, so which codes make documents is unchanged; only the
        // builders are replaced.
        InstallSectionDocuments(ReportKind::Topic, {TopicSectionTriggers(), BuildWord, BuildHtml});
    }
    void TearDown() override {
        InstallSectionDocuments(ReportKind::Topic, previousTopic_);
        // Clears the current report run, so the next test does not inherit this test's run or its
        // files.
        SetCurrentReportRun(nullptr);
        SetCurrentMainWindow(previousWindow_);
    }

    std::shared_ptr<ReportRun> Start(const std::string& format) {
        // Each call starts a new topic run of this window in the given format; the third query
        // field holds the topic term.
        return test::StartReportRun(window_, {"", "", "石墨烯", "", ""}, ReportKind::Topic, format);
    }

    // Files in the folder, sorted by name.
    std::vector<WrittenFile> Files() const {
        std::vector<WrittenFile> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
            const std::string name = FromSystemPath(entry.path().filename().string());
            files.push_back({name, ReadFileBytes(dir_.path() + name).value_or("")});
        }
        std::sort(files.begin(), files.end(),
                  [](const WrittenFile& a, const WrittenFile& b) { return a.name < b.name; });
        return files;
    }

    // `IndexOfName` counts from 0 and the section rows start at grid row 1, so index 0 becomes row
    // 1. The preview list is indexed by `row - 1`.
    int GridRow(const std::string& code, const std::string& format) const {
        return RptModelGVar().SectionTable(ReportKind::Topic, format)->IndexOfName(code) + 1;
    }
    // A row counts as marked only when both the ready picture in column 1 and the preview link in
    // column 2 are set.
    bool RowMarked(int row) const {
        return window_->AdvStringGrid1.Picture(1, row) == GridReadyPicture &&
               window_->AdvStringGrid1.Cell(2, row) == GridPreviewLink;
    }
    // Starts at row 1, so only section rows are counted.
    int MarkedRows() const {
        int marked = 0;
        for (int row = 1; row < window_->AdvStringGrid1.RowCount(); ++row)
            marked += RowMarked(row) ? 1 : 0;
        return marked;
    }

    test::TestUiLoop loop_;
    test::TempDir dir_;
    std::shared_ptr<MainWindow> window_ = std::make_shared<MainWindow>();

private:
    std::shared_ptr<MainWindow> previousWindow_;
    SectionKindDocuments previousTopic_;
};

// The name's suffix: "_" and the digits of the tick count and the random number.
std::string SuffixOf(const std::string& name, const std::string& title, const std::string& ext) {
    // `QuoteMeta` makes the title and the "." of the extension match literally. For
    // "t_1234567.doc" with title "t" and ".doc", group 1 is "_1234567"; a name that does not match
    // gives "".
    const Regex pattern =
        Regex::Compile("^" + QuoteMeta(title) + "(_[0-9]+)" + QuoteMeta(ext) + "$");
    const std::optional<RegexMatch> m = pattern.Find(name);
    return m ? m->Group(1) : "";
}

TEST_F(SectionDocumentsTest, WordDocumentIsOneLineOfUtf8AndMarksItsRow) {
    const auto run = Start("5");
    // The content carries a reply header, a CR LF inside the text and "$0 \1". The test expects
    // the header cut off, the break gone and the dollar and backslash kept as plain text.
    run->State().AppendContent(
        "k1.1", "<meta name=\"h\">x<w:p><w:r><w:t>石墨烯\r\n简介 $0 \\1</w:t></w:r></w:p>\r\n");
    RenderSectionDocuments(*run, "k1.1");

    const std::vector<WrittenFile> files = Files();
    ASSERT_EQ(files.size(), 1u);
    const std::string suffix = SuffixOf(files[0].name, "完成主题简介内容下载", ".doc");
    EXPECT_FALSE(suffix.empty()) << files[0].name;
    const std::string& bytes = files[0].bytes;
    EXPECT_TRUE(IsValidUtf8(bytes));
    // The file must not start with a UTF-8 byte order mark.
    EXPECT_EQ(bytes.find("\xEF\xBB\xBF"), std::string::npos);
    // Saving joins the lines, so the whole document is one line ended by a single CR LF.
    EXPECT_EQ(Utf8Decode(bytes), WordDocumentHead() +
                                     "<w:p><w:r><w:t>石墨烯简介 $0 \\1</w:t></w:r></w:p>"
                                     "</w:body></w:wordDocument> \r\n");
    // The document reads as XML.
    XmlDocument doc;
    // Loading the bytes as XML shows the joined text is still well formed.
    EXPECT_TRUE(doc.LoadXmlUtf8(bytes)) << doc.ErrorText();

    const int row = GridRow("k1.1", "5");
    EXPECT_TRUE(RowMarked(row));
    EXPECT_EQ(MarkedRows(), 1);
    // The preview list holds the bare file name, not a path.
    EXPECT_EQ(run->PreviewFileList[row - 1], files[0].name);
    EXPECT_EQ(RptModelGVar().CurrentSection(), "k1.1");
}

TEST_F(SectionDocumentsTest, HtmlDocumentIsOneLineOfUtf8AndMarksItsRow) {
    const auto run = Start("3");
    run->State().AppendContent("k1.1", "<meta name=\"h\"><ul><li>石墨烯</li>\r\n</ul>");
    RenderSectionDocuments(*run, "k1.1");

    const std::vector<WrittenFile> files = Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_FALSE(SuffixOf(files[0].name, "完成主题简介内容下载", ".htm").empty()) << files[0].name;
    // The cut at "<li>" drops the header and the opening "<ul>", and the trailing CR LF is joined
    // away.
    EXPECT_EQ(Utf8Decode(files[0].bytes),
              "<HTML> <head> <meta charset=\"utf-8\"> </head> <body>"
              "<div name=\"k1.1\"><li>石墨烯</li></ul></div name=\"k1.1\">"
              "</BODY> </HTML>\r\n");
    const int row = GridRow("k1.1", "3");
    EXPECT_TRUE(RowMarked(row));
    EXPECT_EQ(run->PreviewFileList[row - 1], files[0].name);
}

TEST_F(SectionDocumentsTest, ExtraEntriesShareOneSuffixInTableOrder) {
    const auto run = Start("3");
    for (const char* code : {"k9.1", "k9.2", "k9.3"})
        run->State().AppendContent(code, std::string("<li>") + code);
    // Going by the trigger table, `k9.1` makes three documents, `k9.1` to `k9.3`, each with its
    // own title.
    RenderSectionDocuments(*run, "k9.1");

    const std::vector<WrittenFile> files = Files();
    ASSERT_EQ(files.size(), 3u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"k9.1", "完成主题研究领域创新实体_相关院士(排名不分先后)内容下载"},
        {"k9.2", "完成主题研究领域创新实体_研究领域推荐机构内容下载"},
        {"k9.3", "完成主题研究领域创新实体_研究领域推荐人物内容下载"},
    };
    // The suffix is taken from the first document's name, and the loop expects the other two to
    // carry the same one.
    const std::string suffix =
        SuffixOf(run->PreviewFileList[GridRow("k9.1", "3") - 1], expected[0].second, ".htm");
    ASSERT_FALSE(suffix.empty());
    for (const auto& [code, title] : expected) {
        const int row = GridRow(code, "3");
        EXPECT_TRUE(RowMarked(row)) << code;
        EXPECT_EQ(run->PreviewFileList[row - 1], title + suffix + ".htm");
        const std::string text =
            Utf8Decode(ReadFileBytes(dir_.path() + title + suffix + ".htm").value_or(""));
        EXPECT_NE(text.find("<div name=\"" + code + "\"><li>" + code + "</div"), std::string::npos)
            << code;
    }
    // The last document built is the one the current section names.
    EXPECT_EQ(RptModelGVar().CurrentSection(), "k9.3");
}

// A run's section documents are its own: they stay for its previews while the
// run is held, and go when it is released (the next run took its place) or
// told to let them go; other files of the folder stay.
TEST_F(SectionDocumentsTest, ARunsDocumentsGoWithTheRun) {
    // These files do not belong to any run and must survive both kinds of cleanup.
    ASSERT_TRUE(WriteFileBytes(dir_.path() + "KorimChart.swf", "movie"));
    ASSERT_TRUE(WriteFileBytes(dir_.path() + "other run.doc", "kept"));
    // The first pass drops the run by starting another; the second asks the run itself to delete
    // its files. The format alternates so both editions are covered.
    for (const bool release : {true, false}) {
        SCOPED_TRACE(release ? "released" : "told");
        auto run = Start(release ? "3" : "5");
        for (const char* code : {"k9.1", "k9.2", "k9.3", "k1.1"})
            run->State().AppendContent(code, std::string("<li>") + code);
        RenderSectionDocuments(*run, "k9.1");
        RenderSectionDocuments(*run, "k1.1");
        // More than the two outside files must exist before cleanup, or the check below would
        // prove nothing.
        ASSERT_GT(Files().size(), 2u);
        if (release) {
            // The next run takes the window, and nothing holds this one.
            run = Start("3");
        } else {
            run->RemoveWorkingFiles();
        }
        const std::vector<WrittenFile> files = Files();
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(files[0].name, "KorimChart.swf");
        EXPECT_EQ(files[1].name, "other run.doc");
    }
}

TEST_F(SectionDocumentsTest, CodesWithoutDocumentsWriteAndMarkNothing) {
    struct Case {
        const char* format;
        const char* code;
    };
    // Trigger codes with no document in the format, and formats that make no section documents at
    // all; each must leave the folder empty and the grid unmarked.
    const std::vector<Case> cases = {
        {"5", "k2.1.3"}, {"3", "k2.1.3"}, {"5", "s11.1"},
        {"5", "o1.1"},   {"3", "k3.1.6"}, // a Word-only trigger in the HTML format
        {"4", "k1.1"},                    // picture charts make no section documents
        {"1", "k1.1"},
    };
    for (const Case& c : cases) {
        const auto run = Start(c.format);
        run->State().AppendContent(c.code, "<li>x");
        RenderSectionDocuments(*run, c.code);
        EXPECT_TRUE(Files().empty()) << c.format << " " << c.code;
        EXPECT_EQ(MarkedRows(), 0) << c.format << " " << c.code;
    }
    // The Word format has the trigger the HTML format lacks.
    const auto run = Start("5");
    RenderSectionDocuments(*run, "k3.1.6");
    EXPECT_EQ(Files().size(), 1u);
    EXPECT_TRUE(RowMarked(GridRow("k3.1.6", "5")));
}

TEST_F(SectionDocumentsTest, ASectionStoredTwiceGetsASecondFile) {
    const auto run = Start("5");
    run->State().AppendContent("k1.1", "<w:p>first");
    // Each render picks a new suffix, so the second render adds a file instead of overwriting the
    // first.
    RenderSectionDocuments(*run, "k1.1");
    run->State().AppendContent("k1.1", "<w:p>second");
    RenderSectionDocuments(*run, "k1.1");
    const std::vector<WrittenFile> files = Files();
    ASSERT_EQ(files.size(), 2u);
    // The preview list points at the newest file; the test finds it by that name and expects the
    // second content in it.
    const std::string& latest = run->PreviewFileList[GridRow("k1.1", "5") - 1];
    const auto second = std::find_if(files.begin(), files.end(),
                                     [&](const WrittenFile& f) { return f.name == latest; });
    ASSERT_NE(second, files.end());
    EXPECT_NE(second->bytes.find("second"), std::string::npos);
}

TEST_F(SectionDocumentsTest, AFailedSaveLeavesTheRestOfTheCallUndone) {
    // A folder that does not exist makes the save throw `std::runtime_error`, and no row is
    // marked.
    window_->WinTmpPath.Set(dir_.path() + "missing/");
    const auto unsaved = Start("3");
    EXPECT_THROW(RenderSectionDocuments(*unsaved, "k9.1"), std::runtime_error);
    EXPECT_EQ(MarkedRows(), 0);

    // A builder that fails on the second document: the first stays marked.
    window_->WinTmpPath.Set(dir_.path());
    const auto run = Start("3");
    // `k9.1` triggers three HTML documents; this builder throws on the second, so only the first
    // is written and marked.
    InstallSectionDocuments(
        ReportKind::Topic,
        {TopicSectionTriggers(), BuildWord,
         [](const TRptAnalyseGVar& r, const std::string& code, const std::string& fileName) {
             if (code == "k9.2")
                 throw std::runtime_error("no content");
             BuildHtml(r, code, fileName);
         }});
    // `SectionDone` is called directly with the installed set, so the swapped-in builder is the
    // one that runs.
    EXPECT_THROW(
        SectionDone(InstalledSectionDocuments(ReportKind::Topic), FormatHtmlFlash, *run, "k9.1"),
        std::runtime_error);
    EXPECT_TRUE(RowMarked(GridRow("k9.1", "3")));
    EXPECT_FALSE(RowMarked(GridRow("k9.2", "3")));
    EXPECT_FALSE(RowMarked(GridRow("k9.3", "3")));
    EXPECT_EQ(Files().size(), 1u);
}

TEST_F(SectionDocumentsTest, SectionThreadsRenderAtTheSameTime) {
    const auto run = Start("5");
    // Together these five triggers make ten Word documents.
    const std::vector<std::string> triggers = {"k1.1", "k3.1.1", "k3.2.1", "k9.1", "k4.1.3"};
    for (const std::string& code : triggers)
        run->State().AppendContent(code, "<w:p>" + code);
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (const std::string& code : triggers)
        threads.emplace_back([&run, &done, code] {
            RenderSectionDocuments(*run, code);
            ++done;
        });
    // The grid is marked on this, the UI thread, while the sections wait for it.
    EXPECT_TRUE(loop_.PumpUntil([&] { return done == static_cast<int>(triggers.size()); }));
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(Files().size(), 10u);
    EXPECT_EQ(MarkedRows(), 10);
}

TEST(SectionFileNameTest, TitleSuffixAndExtension) {
    EXPECT_EQ(SectionFileName("完成主题简介内容下载", "_1234567", FormatWord),
              "完成主题简介内容下载_1234567.doc");
    EXPECT_EQ(SectionFileName("t", "_1", FormatHtmlFlash), "t_1.htm");
    // The random part repeats with the generator's seed; the tick count only grows.
    SetRandomSeed(99);
    const std::string first = SectionFileSuffix();
    SetRandomSeed(99);
    const std::string second = SectionFileSuffix();
    const Regex digits = Regex::Compile("^_[0-9]+$");
    EXPECT_TRUE(digits.Find(first).has_value()) << first;
    SetRandomSeed(99);
    const std::string random = IntToStr(Random(1000000));
    EXPECT_EQ(first.substr(first.size() - random.size()), random);
    EXPECT_EQ(second.substr(second.size() - random.size()), random);
}

TEST(TriggerTableTest, TablesOfTopicAndDiscipline) {
    // Collects the documents a trigger makes in one edition: the rows whose trigger matches and
    // whose edition bits include the flag.
    auto documentsOf = [](std::span<const SectionTriggerRow> table, const std::string& trigger,
                          unsigned flag) {
        std::vector<std::string> codes;
        for (const SectionTriggerRow& row : table)
            if (row.trigger == trigger && (row.editions & flag))
                codes.push_back(row.code);
        return codes;
    };
    const auto topic = TopicSectionTriggers();
    const auto subject = SubjectSectionTriggers();
    // A trigger can make several documents, like `k9.1`, or none in an edition, like `k3.5.5` in
    // HTML.
    EXPECT_EQ(documentsOf(topic, "k9.1", kHtmlEdition),
              (std::vector<std::string>{"k9.1", "k9.2", "k9.3"}));
    EXPECT_EQ(documentsOf(topic, "k3.5.5", kWordEdition), std::vector<std::string>{"k3.5.5"});
    EXPECT_TRUE(documentsOf(topic, "k3.5.5", kHtmlEdition).empty());
    EXPECT_TRUE(documentsOf(topic, "k2.1.1", kWordEdition).empty());
    EXPECT_EQ(documentsOf(subject, "s6.2", kHtmlEdition),
              (std::vector<std::string>{"s6.2", "s10.1", "s10.2"}));
    EXPECT_TRUE(documentsOf(subject, "s11.1", kWordEdition).empty());
    // Every document of either kind has a row in its kind's section table of
    // each format it is made in, so its preview can be offered.
    InstallSectionTables();
    const std::vector<std::pair<ReportKind, std::span<const SectionTriggerRow>>> kinds = {
        {ReportKind::Topic, topic}, {ReportKind::Discipline, subject}};
    for (const auto& [kind, table] : kinds)
        for (const SectionTriggerRow& row : table)
            for (const auto& [flag, format] :
                 {std::pair{kWordEdition, "5"}, std::pair{kHtmlEdition, "3"}})
                if (row.editions & flag) {
                    // A document whose code has no row here could never have its grid row marked
                    // or its preview offered.
                    EXPECT_GE(RptModelGVar().SectionTable(kind, format)->IndexOfName(row.code), 0)
                        << row.code << " format " << format;
                }
}

// Documents built directly, saved into the folder of a run that runs nothing.
class SectionDocumentTextTest : public ::testing::Test {
protected:
    // This run is never made current and starts nothing; it only provides the folder that `Save`
    // writes to.
    void SetUp() override {
        ReportRunStart start;
        start.WinTmpPath = dir_.path();
        start.Window = std::make_shared<MainWindow>();
        run_ = ReportRun::Create(std::move(start));
    }

    // An empty line break removes each CR LF on save; the file then ends with one CR LF.
    std::string Saved(const SectionDocument& doc, std::string_view lineBreak = "") {
        doc.Save(run_->State(), "doc.txt", lineBreak);
        return Utf8Decode(ReadFileBytes(dir_.path() + "doc.txt").value_or(""));
    }

    test::TempDir dir_;
    std::shared_ptr<ReportRun> run_;
};

TEST_F(SectionDocumentTextTest, HeadsPlaceholdersAndTails) {
    // These lengths pin the shared head and tail, so any change to either shows up here.
    EXPECT_EQ(WordDocumentHead().size(), 731u); // with "<w:styles/>" before the body
    EXPECT_EQ(std::string(WordDocumentTail).size(), 27u);
    // A Word placeholder is a paragraph holding "{#code}"; an HTML placeholder is a named div with
    // a pattern between its tags. Each sits on its own CR LF line between head and tail.
    EXPECT_EQ(SectionDocument(FormatWord, {"k1.1"}).Text(),
              WordDocumentHead() + "\r\n<w:p><w:r><w:t>{#k1.1}</w:t></w:r></w:p>\r\n" +
                  WordDocumentTail + "\r\n");
    EXPECT_EQ(SectionDocument(FormatHtmlFlash, {"k2.1.a", "k2.1.b"}).Text(),
              std::string(HtmlDocumentHead) +
                  "\r\n<div name=\"k2.1.a\">[\\s\\S]*</div name=\"k2.1.a\">\r\n"
                  "<div name=\"k2.1.b\">[\\s\\S]*</div name=\"k2.1.b\">\r\n" +
                  HtmlDocumentTail + "\r\n");
}

TEST_F(SectionDocumentTextTest, ContentBehindTheReplyHeader) {
    struct Case {
        const char* name;
        std::string content;
        std::string word;      // what replaces the Word placeholder (cut at "<w:p>")
        std::string html;      // the block's inside (cut at "<li>")
        std::string wordWhole; // what replaces the Word placeholder uncut
    };
    // Whatever goes into a Word document stands there as WordML: text in a
    // paragraph's run, markup of other kinds as text, a paragraph left open
    // as its text alone.
    const auto paragraph = [](const std::string& text) {
        return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>";
    };
    // A header with no marker after it leaves nothing in the cut forms. The uncut Word form
    // escapes its "<" as "&lt;" and shows it as text in a paragraph.
    const std::vector<Case> cases = {
        {"NoHeaderStaysWhole", "plain", paragraph("plain"), "plain", paragraph("plain")},
        {"HeaderWithoutMarker", "<meta name=\"x\">text", EmptyWordContent, "",
         paragraph("&lt;meta name=\"x\">text")},
        {"Empty", "", EmptyWordContent, "", EmptyWordContent},
        {"Cut", "<meta name=\"x\"><li>a<w:p><w:r><w:t>b</w:t></w:r></w:p>", paragraph("b"),
         "<li>a<w:p><w:r><w:t>b</w:t></w:r></w:p>",
         paragraph("&lt;meta name=\"x\">&lt;li>a") + paragraph("b")},
        {"Literal", "<w:p>$0 \\0 ${1}", paragraph("$0 \\0 ${1}"), "<w:p>$0 \\0 ${1}",
         paragraph("$0 \\0 ${1}")},
    };
    // The filled Word text keeps its CR LF lines; only `Save` joins them.
    const auto wordText = [](const std::string& inside) {
        return WordDocumentHead() + "\r\n" + inside + "\r\n" + WordDocumentTail + "\r\n";
    };
    for (const Case& c : cases) {
        SectionDocument word(FormatWord, {"k1.1"});
        word.FillWordPlaceholder("k1.1", c.content, "<w:p>");
        EXPECT_EQ(word.Text(), wordText(c.word)) << c.name;
        SectionDocument wordWhole(FormatWord, {"k1.1"});
        wordWhole.FillWordPlaceholderWhole("k1.1", c.content);
        EXPECT_EQ(wordWhole.Text(), wordText(c.wordWhole)) << c.name;
        SectionDocument html(FormatHtmlFlash, {"k1.1"});
        html.FillHtmlBlock("k1.1", c.content, true);
        EXPECT_EQ(html.Text(), std::string(HtmlDocumentHead) + "\r\n<div name=\"k1.1\">" + c.html +
                                   "</div name=\"k1.1\">\r\n" + HtmlDocumentTail + "\r\n")
            << c.name;
    }
    // Without cut the content stays whole; another marker cuts elsewhere.
    SectionDocument whole(FormatHtmlFlash, {"o1.1"});
    whole.FillHtmlBlock("o1.1", "<meta name=\"x\"><li>a", false);
    EXPECT_NE(whole.Text().find("\"o1.1\"><meta name=\"x\"><li>a</div"), std::string::npos);
    SectionDocument font(FormatHtmlFlash, {"o1.1"});
    font.FillHtmlBlock("o1.1", "<meta name=\"x\"><li>a<font size=4>b", true, "<font size=4>");
    EXPECT_NE(font.Text().find("\"o1.1\"><font size=4>b</div"), std::string::npos);
}

TEST_F(SectionDocumentTextTest, SavingJoinsTheLines) {
    // The blocks are filled in reverse order and still land in their own placeholders.
    SectionDocument doc(FormatHtmlFlash, {"k2.1.a", "k2.1.b"});
    doc.FillHtmlBlock("k2.1.b", "b1\r\nb2", false);
    doc.FillHtmlBlock("k2.1.a", "a1\r\n\r\na2", false);
    const std::string joined = std::string(HtmlDocumentHead) +
                               "<div name=\"k2.1.a\">a1a2</div name=\"k2.1.a\">"
                               "<div name=\"k2.1.b\">b1b2</div name=\"k2.1.b\">" +
                               HtmlDocumentTail + "\r\n";
    EXPECT_EQ(Saved(doc), joined);
    // The organisation keeps a blank for most of its documents' breaks.
    EXPECT_EQ(Saved(doc, " "), std::string(HtmlDocumentHead) +
                                   " <div name=\"k2.1.a\">a1  a2</div name=\"k2.1.a\">"
                                   " <div name=\"k2.1.b\">b1 b2</div name=\"k2.1.b\"> " +
                                   HtmlDocumentTail + " \r\n");
    // A lone line feed in the content starts a new line of the file.
    SectionDocument lone(FormatHtmlFlash, {"k1.1"});
    // A line feed without a carriage return is not joined; it is written as CR LF.
    lone.FillHtmlBlock("k1.1", "a\nb", false);
    EXPECT_EQ(Saved(lone), std::string(HtmlDocumentHead) +
                               "<div name=\"k1.1\">a\r\nb</div name=\"k1.1\">" + HtmlDocumentTail +
                               "\r\n");
}

TEST_F(SectionDocumentTextTest, FlashChartBlocks) {
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <itemxm><items>"
        "<item mySeries=\"1\"  myCategory=\"期刊(核心)\" myData=\"3\"/></items></itemxm>";
    // The expected Flash object is built from chart parameters that mirror the recipe, with the
    // XML UTF-8 encoded and then form-encoded.
    ChartRecipe recipe;
    recipe.chartType = "3";
    recipe.seriesIds = "1";
    recipe.seriesCaption = "发文量";
    TChartParams chart;
    chart.fvType = "3";
    chart.fvTitle = "1";
    chart.fvTitleCaption = "发文量";
    chart.fvXmlStr = FormEncode(Utf8Encode(xml));

    SectionDocument topic(FormatHtmlFlash, {"k3.1.2"});
    topic.FillChart("k3.1.2", xml, recipe);
    EXPECT_NE(topic.Text().find("<div name=\"k3.1.2\" class=\"flain2\">" +
                                TMyFunFlash::FlashChartObject(chart) + "</div name=\"k3.1.2\">"),
              std::string::npos);

    // With `escapeQueryChars` set, the form-encoded XML is escaped once more; the check for "%28"
    // shows that "(" is encoded.
    recipe.escapeQueryChars = true; // the discipline's documents
    chart.fvXmlStr = EscapeQueryChars(chart.fvXmlStr);
    SectionDocument subject(FormatHtmlFlash, {"s3.1.2"});
    subject.FillChart("s3.1.2", xml, recipe);
    EXPECT_NE(subject.Text().find(TMyFunFlash::FlashChartObject(chart)), std::string::npos);
    EXPECT_NE(subject.Text().find("%28"), std::string::npos); // "(" escaped

    // Empty chart XML still makes the block, with class "flain1" and nothing inside.
    SectionDocument empty(FormatHtmlFlash, {"k3.1.3"});
    empty.FillTermChart("k3.1.3", "", recipe);
    EXPECT_NE(empty.Text().find("<div name=\"k3.1.3\" class=\"flain1\"></div name=\"k3.1.3\">"),
              std::string::npos);

    // A Word chart without data shows the empty marker and asks for nothing.
    SectionDocument word(FormatWord, {"k3.1.3"});
    // A chart document "<r/>" with no items fills the Word placeholder with the empty marker.
    word.FillTermChart("k3.1.3", "<r/>", recipe);
    EXPECT_NE(word.Text().find(EmptyWordContent), std::string::npos);
}

// A Word picture chart drawn by the stand-in service.
class PictureChartDocumentTest : public test::ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        previous_ = CurrentMainWindow();
        SetCurrentMainWindow(window_);
        // Requests go to the test service; the user id set below appears in the image name, and
        // the proxy is turned off so requests reach the service directly.
        ChartHost.Set(service.hostAndPort());
        SysUserInfoRec.Update([](TSysUserInfoRec& user) { user.uid = 1024; });
        ProxyEnabled = false;
    }
    void TearDown() override {
        SetCurrentMainWindow(previous_);
        ServiceFixture::TearDown();
    }

    std::shared_ptr<MainWindow> window_ = std::make_shared<MainWindow>();

private:
    test::ScopedSettings settings_;
    std::shared_ptr<MainWindow> previous_;
};

TEST_F(PictureChartDocumentTest, WordChartAsksForTheSizeOfItsGeometry) {
    // The fixed time makes the image name exact: the user id, the code, then the time's digits and
    // ".png".
    test::ScopedFixedNow now({2011, 5, 6, 14, 3, 9, 0});
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <itemxm><items>"
        "<item mySeries=\"1\"  myCategory=\"2001\" myData=\"3\"/></items></itemxm>";
    ChartRecipe recipe;
    recipe.chartType = "1";
    recipe.seriesIds = "1##2";
    recipe.seriesCaption = "年发文量##累积发文量";
    SectionDocument doc(FormatWord, {"o3.1.2"});
    doc.FillChart("o3.1.2", xml, recipe);
    EXPECT_NE(doc.Text().find("<w:binData w:name=\"wordml://1024o3.1.220110506140309.png\">"),
              std::string::npos);
    const std::vector<ServiceRequest> requests =
        service.requestsTo("/makepng/ChartTelerikXml.aspx");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].field("fvType"), "1");
    // By default the chart is narrow, giving a 560 by 280 chart with its plot 100 from the left.
    EXPECT_EQ(requests[0].field("fvChartWidth"), "560"); // narrow
    EXPECT_EQ(requests[0].field("fvChartHight"), "280");
    EXPECT_EQ(requests[0].field("fvPlotLeft"), "100");
    EXPECT_EQ(requests[0].field("fvTitleCaption"), Utf8Encode("年发文量##累积发文量"));
    EXPECT_EQ(requests[0].field("fvXmlStr"), FormEncode(Utf8Encode(xml)));

    // The organisation sizes some charts by another type, not narrowed.
    recipe.geometryType = "3";
    recipe.narrow = false;
    service.clearRequests();
    SectionDocument wide(FormatWord, {"o3.1.2"});
    wide.FillChart("o3.1.2", xml, recipe);
    const std::vector<ServiceRequest> again = service.requestsTo("/makepng/ChartTelerikXml.aspx");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].field("fvType"), "1");
    EXPECT_EQ(again[0].field("fvChartWidth"), "900");
    EXPECT_EQ(again[0].field("fvChartHight"), "160");
    EXPECT_EQ(again[0].field("fvPlotLeft"), "160");
}

} // namespace
} // namespace korim
