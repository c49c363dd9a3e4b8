// The completion line's "打开" and "打开文件夹" when the desktop's opener
// exists but finds no program for the file (xdg-open's status 3): the user is
// told, not left waiting. A program that was started and then ended with a
// failure (status 4: without a desktop environment xdg-open waits for it) had
// the file: nothing is told.
#include "app/widgets/CompletionBar.h"
#include "platform/Files.h"
#include "platform/UserPrompts.h"
#include "platform/gui/DesktopOpen.h"
#include "tests/support/NamedCases.h"
#include "tests/support/TestSupport.h"
#include "tests/support/gui/QtTestSupport.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProcess>

#include <gtest/gtest.h>

#include <string>

namespace korim {
namespace {

struct OpenerCase {
    std::string name;
    int openerExit;   // what the desktop's opener ends with
    bool folderLink;  // "打开文件夹" rather than "打开"
    std::string told; // the box the user gets, "" for none
};

class DesktopOpenFailureTest : public ::testing::TestWithParam<OpenerCase> {
protected:
    test::TempDir out_;
};

TEST_P(DesktopOpenFailureTest, LinksTellWhenTheOpenerGivesUp) {
    const OpenerCase& c = GetParam();
    const test::StandInOpener opener(c.openerExit);
    const std::string report = out_.path() + "北京大学_报告.doc";
    ASSERT_TRUE(WriteFileBytes(report, "<w:wordDocument/>"));
    PromptScript prompts;
    CompletionBar bar(
        "CompletionHint", [&] { return report; }, nullptr);

    QLabel* link = c.folderLink ? bar.FolderLink : bar.OpenLink;
    emit link->linkActivated(QString());
    ASSERT_TRUE(test::PumpQtUntil([&] { return opener.Ran(); })) << "the opener never ran";
    // The opener's end has been seen once the program lets go of its process.
    ASSERT_TRUE(test::PumpQtUntil(
        [] { return QCoreApplication::instance()->findChildren<QProcess*>().isEmpty(); }));
    if (c.told.empty()) {
        EXPECT_TRUE(prompts.Messages().empty());
        return;
    }
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].Text,
              c.told == "program" ? NoProgramText(report) : FolderNotShownText(report));
}

INSTANTIATE_TEST_SUITE_P(Openers, DesktopOpenFailureTest,
                         ::testing::Values(OpenerCase{"OpenedProgramFails", 4, false, ""},
                                           OpenerCase{"OpenNoProgram", 3, false, "program"},
                                           OpenerCase{"OpenWorks", 0, false, ""},
                                           OpenerCase{"FolderProgramFails", 4, true, ""},
                                           OpenerCase{"FolderNoProgram", 3, true, "folder"},
                                           OpenerCase{"FolderWorks", 0, true, ""}),
                         test::CaseName());

} // namespace
} // namespace korim
