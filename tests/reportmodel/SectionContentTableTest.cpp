/*
 * Tests for building section documents from content tables, and for each report kind's own pair of
 * builders. The fixture makes its own main window the current one for the test and restores the
 * previous one afterwards. It creates a report run whose temporary folder is a fresh directory, so
 * every file a builder writes can be read back by name. The first test drives
 * `BuildSectionFromTable` with a hand-made table over several formats and codes. The second calls
 * each kind's Word and HTML builders with every kind's own code and counts the files they leave.
 */
#include "reportmodel/SectionContentTable.h"

#include "common/mainwindow/MainWindow.h"
#include "platform/Files.h"
#include "reportmodel/DisciplineSections.h"
#include "reportmodel/OrgSections.h"
#include "reportmodel/PersonSections.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/RptModelGVar.h"
#include "reportmodel/TopicSections.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korim {
namespace {

// A run whose section documents go to a fresh folder of the test's own
// window.
class SectionContentTableTest : public ::testing::Test {
protected:
    // The current main window is global state, so it is saved here and put back in `TearDown`;
    // otherwise a later test would see this test's window.
    void SetUp() override {
        previousWindow_ = CurrentMainWindow();
        SetCurrentMainWindow(window_);
    }
    void TearDown() override { SetCurrentMainWindow(previousWindow_); }

    // The file's bytes, or nothing when it was not written.
    std::optional<std::string> Written(const std::string& fileName) const {
        // The path is the folder plus the bare file name, so `dir_.path()` must end in a
        // separator.
        return ReadFileBytes(dir_.path() + fileName);
    }
    static std::shared_ptr<ReportRun> NewRun(const std::string& folder,
                                             std::shared_ptr<MainWindow> window) {
        ReportRunStart start;
        start.WinTmpPath = folder;
        start.Window = std::move(window);
        return ReportRun::Create(std::move(start));
    }
    // Counts every entry in the folder; the last test uses it to show that no builder wrote a file
    // under another kind's code.
    size_t FileCount() const {
        size_t n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.path()))
            ++n;
        return n;
    }

    // These members are initialised in declaration order: `report_` reads `window_` and `dir_`,
    // and `run_` reads `report_`. Moving any of them above the ones it uses would hand over
    // members that are not yet built.
    std::shared_ptr<MainWindow> window_ = std::make_shared<MainWindow>();
    test::TempDir dir_;
    std::shared_ptr<ReportRun> report_ = NewRun(dir_.path(), window_);
    TRptAnalyseGVar& run_ = report_->State();

private:
    std::shared_ptr<MainWindow> previousWindow_;
};

TEST_F(SectionContentTableTest, FrameFindsTheRowAndRendersItsEdition) {
    // Only the row that has a writer of its own records calls here; the end of the test checks
    // which calls were made.
    std::vector<std::string> written; // code and file name of each writer call
    // Wraps the stored content in one paragraph and passes "<w:p>" as the cut marker, so plain
    // content such as "one" comes out as its own paragraph under the code's placeholder.
    const auto fillWord = [](SectionDocument& doc, const TRptAnalyseGVar& run,
                             const std::string& code) {
        doc.FillWordPlaceholder(code, "<w:p><w:r><w:t>" + run.Content(code) + "</w:t></w:r></w:p>",
                                "<w:p>");
    };
    // Each row lists its codes, then the Word entry and the HTML entry, each with placeholders, a
    // filler and an optional writer, and last an optional line break. An entry with no filler and
    // no writer yields no file for that format.
    const std::vector<SectionContentRow> table = {
        {{"x1", "x2"},
         {{}, fillWord},
         {{},
          [](SectionDocument& doc, const TRptAnalyseGVar& run, const std::string& code) {
              doc.FillHtmlBlock(code, run.Content(code), false);
          }}},
        {{"x3"},
         {{"x3.a", "x3.b"},
          [](SectionDocument& doc, const TRptAnalyseGVar& run, const std::string& code) {
              // The filler ignores the code's own placeholder and fills the two placeholders the
              // row names; the second one gets fixed text.
              doc.FillWordPlaceholder(
                  "x3.a", "<w:p><w:r><w:t>" + run.Content(code) + "</w:t></w:r></w:p>", "<w:p>");
              doc.FillWordPlaceholder("x3.b", "<w:p><w:r><w:t>second</w:t></w:r></w:p>", "<w:p>");
          }},
         {},
         " "},
        {{"x4"},
         {{},
          {},
          [&written](const TRptAnalyseGVar&, const std::string& code, const std::string& fileName) {
              // This writer only records the code and file name, so no file appears for `x4`; the
              // expected list shows it ran only for the Word format.
              written.push_back(code + " " + fileName);
          }},
         {}},
    };
    run_.AppendContent("x1", "one");
    run_.AppendContent("x2", "two");
    // The CR LF here tests the row's line break: with " " the saved text reads "three lines".
    run_.AppendContent("x3", "three\r\nlines");

    struct Case {
        const char* format;
        const char* code;
        std::vector<std::string> shown; // empty: no file
    };
    // Going by the expectations, "5" selects the Word entry and "3" the HTML entry. The other
    // cases make nothing: "4", the unknown code `x9`, and the empty entries of `x3` in HTML and
    // `x4` in either format.
    const std::vector<Case> cases = {
        {"5", "x1", {"<w:t>one</w:t></w:r></w:p></w:body>"}},
        // A row serves each of its codes under the code's own placeholder.
        {"5", "x2", {"<w:body><w:p><w:r><w:t>two</w:t>"}},
        {"3", "x2", {"<div name=\"x2\">two</div name=\"x2\">"}},
        // Placeholders of the row's own; the row's line break replaces CR LF.
        {"5",
         "x3",
         {"<w:body> <w:p><w:r><w:t>three lines</w:t></w:r></w:p> "
          "<w:p><w:r><w:t>second</w:t></w:r></w:p> </w:body>"}},
        {"3", "x3", {}},
        {"5", "x4", {}},
        {"3", "x4", {}},
        {"5", "x9", {}},
        {"4", "x1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " in format " + c.format);
        // Each case gets its own name, such as "x2_3", so one case's file can never satisfy
        // another's check.
        const std::string fileName = std::string(c.code) + "_" + c.format;
        BuildSectionFromTable(table, c.format, run_, c.code, fileName);
        // The current section is set to the code even in the cases that write no file.
        EXPECT_EQ(RptModelGVar().CurrentSection(), c.code);
        const std::optional<std::string> file = Written(fileName);
        // Checks existence before the contents; `ASSERT` ends the test there, so `file` is never
        // read when it is empty.
        ASSERT_EQ(file.has_value(), !c.shown.empty());
        for (const std::string& shown : c.shown)
            EXPECT_NE(file->find(shown), std::string::npos) << *file;
    }
    // The writer made the Word documents of its section itself, and only those.
    EXPECT_EQ(written, std::vector<std::string>{"x4 x4_5"});
}

// Each kind's builders render its own codes, and no other kind's, in both
// editions.
TEST_F(SectionContentTableTest, EachKindRendersItsOwnCodesOnly) {
    struct Kind {
        const char* name;
        SectionKindDocuments documents;
        const char* ownCode;
    };
    // Each kind is paired with one code its trigger table names; the loop below feeds every kind's
    // builder all four codes.
    const std::vector<Kind> kinds = {
        {"organisation", OrgSectionDocuments(), "o3.1.4"},
        {"person", PersonSectionDocuments(), "p3.1.4"},
        {"topic", TopicSectionDocuments(), "k1.1"},
        {"discipline", DisciplineSectionDocuments(), "s4.7"},
    };
    // Content either edition can show.
    for (const Kind& kind : kinds)
        run_.AppendContent(kind.ownCode,
                           std::string("<w:p><w:r><w:t>") + kind.name + "</w:t></w:r></w:p>");

    for (const Kind& kind : kinds) {
        // The kind's trigger table names its own code.
        bool triggered = false;
        // Scans the whole trigger table, because the own code may sit in any row.
        for (const SectionTriggerRow& row : kind.documents.triggers)
            triggered = triggered || std::string(row.trigger) == kind.ownCode;
        EXPECT_TRUE(triggered) << kind.name;

        for (const char* format : {FormatWord, FormatHtmlFlash}) {
            // `IsWordFormat` picks which of the kind's two builders serves the format.
            const SectionBuilder& build =
                IsWordFormat(format) ? kind.documents.buildWord : kind.documents.buildHtml;
            // Both builders must be set, or calling `build` would have nothing to run.
            ASSERT_TRUE(build) << kind.name << " " << format;
            for (const Kind& codeKind : kinds) {
                SCOPED_TRACE(std::string(kind.name) + " builder, " + codeKind.ownCode +
                             " in format " + format);
                // An empty title and suffix leave just the format's extension, e.g.
                // "person_p3.1.4.doc" for Word, so names never collide across kinds, codes or
                // formats.
                const std::string fileName = std::string(kind.name) + "_" + codeKind.ownCode +
                                             SectionFileName("", "", format);
                build(run_, codeKind.ownCode, fileName);
                const std::optional<std::string> file = Written(fileName);
                // Compares addresses, so a file is expected only when the code is the builder's
                // own kind's code.
                ASSERT_EQ(file.has_value(), &codeKind == &kind);
                if (file) {
                    EXPECT_NE(file->find(std::string("<w:t>") + kind.name + "</w:t>"),
                              std::string::npos)
                        << *file;
                }
            }
        }
    }
    // Four kinds times two formats gives eight files; any file written for a foreign code would
    // raise the count.
    EXPECT_EQ(FileCount(), 2 * kinds.size());
}

} // namespace
} // namespace korim
