/*
 * Checks that one call to InstallReportModel gives each of the four report kinds its section
 * triggers and its Word and HTML builders, and installs a section table lookup, so that a run
 * started on a new window can fill that window's process grid. Before each test the fixture saves
 * each kind's installed documents, installs an empty set for each kind and clears the table
 * lookup. Anything found afterwards can then only come from InstallReportModel. After each test
 * the saved documents are put back.
 */
#include "reportmodel/ReportModelSetup.h"

#include "common/mainwindow/MainWindow.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/SectionDocuments.h"
#include "tests/support/UiLoop.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace korim {
namespace {

// The fixture's saved_ array uses this order, so saved_[i] always belongs to kKinds[i].
constexpr std::array<ReportKind, 4> kKinds = {ReportKind::Organisation, ReportKind::Person,
                                              ReportKind::Topic, ReportKind::Discipline};

// Starts from nothing installed and puts the earlier installation back.
class ReportModelSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (size_t i = 0; i < kKinds.size(); ++i) {
            // The copy is taken before the empty set goes in, so it holds what was installed
            // before the test.
            saved_[i] = InstalledSectionDocuments(kKinds[i]);
            InstallSectionDocuments(kKinds[i], {});
        }
        // With no lookup left, any section table a run finds later must have been installed by
        // InstallReportModel.
        SetSectionTableLookup(nullptr);
    }
    void TearDown() override {
        for (size_t i = 0; i < kKinds.size(); ++i)
            InstallSectionDocuments(kKinds[i], saved_[i]);
    }

    test::TestUiLoop loop_;

private:
    // One saved set of documents per entry of kKinds, at the same index.
    std::array<SectionKindDocuments, 4> saved_;
};

TEST_F(ReportModelSetupTest, OneCallInstallsTablesAndEveryKindsBuilders) {
    InstallReportModel();
    InstallReportModel(); // a second call changes nothing
    struct Case {
        ReportKind kind;
        const char* format;
        int rows; // grid rows the kind's table gives, header row included
    };
    // Format "5" picks the Word edition and "3" the HTML edition. The Topic Word table has 52
    // rows, so its grid holds 53 rows with the header. The other kinds only need more than the
    // header row.
    const Case cases[] = {{ReportKind::Topic, "5", 53},
                          {ReportKind::Organisation, "3", 0},
                          {ReportKind::Person, "5", 0},
                          {ReportKind::Discipline, "3", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(KindCode(c.kind));
        const SectionKindDocuments documents = InstalledSectionDocuments(c.kind);
        EXPECT_FALSE(documents.triggers.empty());
        EXPECT_TRUE(documents.buildWord);
        EXPECT_TRUE(documents.buildHtml);

        const auto window = std::make_shared<MainWindow>();
        // The grid is reset first so the row count reflects only this run's fill.
        window->ResetProcessGrid(window->AdvStringGrid1);
        ReportRunStart start;
        start.Request.Kind = c.kind;
        start.Request.Format = c.format;
        start.Window = window;
        ReportRun::Create(std::move(start))->FillProcessGrid();
        // A rows value of 0 means the case has no exact count to check.
        if (c.rows)
            EXPECT_EQ(window->AdvStringGrid1.RowCount(), c.rows);
        else
            EXPECT_GT(window->AdvStringGrid1.RowCount(), 1);
    }
}

} // namespace
} // namespace korim
