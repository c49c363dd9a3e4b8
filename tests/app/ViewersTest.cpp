// Section previews, the watch-page viewer, the search list, the mini portal's
// address and the about box.
#include "app/dialogs/AboutDialog.h"
#include "app/dialogs/SearchList.h"
#include "app/home/MiniPortal.h"
#include "app/home/ReportViewer.h"
#include "app/reports/PreviewWindows.h"
#include "client/Chrome.h"
#include "common/files/FileVersion.h"
#include "common/settings/Settings.h"
#include "common/settings/SharedRecords.h"
#include "platform/Files.h"
#include "platform/UserPrompts.h"
#include "platform/gui/Browser.h"
#include "platform/gui/ClockTimer.h"
#include "platform/gui/QtText.h"
#include "tests/app/AppFixture.h"
#include "tests/support/gui/QtTestSupport.h"

#include <QLabel>
#include <QListWidget>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korim {
namespace {

class ViewersTest : public test::AppFixture {
protected:
    // Collects the messages shown to the user. The preview test expects it to stay empty while a
    // Word document is handed over, and to hold one message once a missing file is asked for.
    PromptScript prompts;
};

TEST_F(ViewersTest, AWordSectionGoesToTheOpenHookAnHtmlSectionToItsOwnWindow) {
    // Records each open request by kind and target, so the tests can count requests and inspect
    // them.
    test::OpenRecorder opened;
    const std::string word = dir.path() + "k1.1.doc";
    const std::string html = dir.path() + "k1.2.htm";
    ASSERT_TRUE(WriteFileBytes(word, "<w:wordDocument/>"));
    ASSERT_TRUE(WriteFileBytes(html, "<html><body>section</body></html>"));

    // A Word section gets no window of its own. It becomes a single Document request naming the
    // file, and no message is shown.
    EXPECT_EQ(OpenSectionPreview(word, nullptr), nullptr);
    ASSERT_EQ(opened.Requests().size(), 1u);
    EXPECT_EQ(opened.Requests()[0].kind, OpenRequest::Kind::Document);
    EXPECT_NE(opened.Requests()[0].target.find("k1.1.doc"), std::string::npos);
    EXPECT_TRUE(prompts.Messages().empty());

    // A document that is gone cannot be handed over: the user is told.
    EXPECT_EQ(OpenSectionPreview(dir.path() + "gone.doc", nullptr), nullptr);
    EXPECT_EQ(opened.Requests().size(), 1u);
    ASSERT_EQ(prompts.Messages().size(), 1u);

    // An HTML section instead gets a preview window titled 预览, whose browser loads the file. The
    // open request count stays at one.
    TfrmPreviewHtml* preview = OpenSectionPreview(html, nullptr, false);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), ToQString("预览"));
    // The page loads asynchronously, so the Qt loop is pumped until the browser reports a finished
    // load before its location is read.
    EXPECT_TRUE(test::PumpQtUntil([&] { return preview->wb1->LoadsEnded() > 0; }));
    EXPECT_NE(preview->wb1->LocationURL().find("k1.2.htm"), std::string::npos);
    EXPECT_EQ(opened.Requests().size(), 1u);
    preview->close();
}

TEST_F(ViewersTest, ViewerKeepsOneTabPerTitleWithNamesNeverGivenTwice) {
    TFMyReport viewer;
    viewer.resize(600, 400);
    ASSERT_NE(viewer.OpenReportTab("人物：李明", "about:blank"), nullptr);
    ASSERT_NE(viewer.OpenReportTab("机构：星河", "about:blank"), nullptr);
    // The first tab is made current so the next check can show that a repeated title neither adds
    // a tab nor switches to the one already open.
    viewer.RzPageC_Report->setCurrentIndex(0);
    // The same title again: no tab, and the viewer stays where it was.
    EXPECT_EQ(viewer.OpenReportTab("人物：李明", "about:blank"), nullptr);
    EXPECT_EQ(viewer.RzPageC_Report->count(), 2);
    EXPECT_EQ(viewer.RzPageC_Report->currentIndex(), 0);

    // After the first tab is closed and a new one opened, the two tabs carry the names Atab1 and
    // Atab2 in that order, and the new tab is current at index 1.
    viewer.CloseTab(0);
    ASSERT_NE(viewer.OpenReportTab("主题：石墨烯", "about:blank"), nullptr);
    std::vector<QString> names;
    for (int i = 0; i < viewer.RzPageC_Report->count(); ++i)
        names.push_back(viewer.RzPageC_Report->widget(i)->objectName());
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("Atab1"), QStringLiteral("Atab2")}));
    EXPECT_EQ(viewer.RzPageC_Report->currentIndex(), 1);

    // A request goes through the timer.
    viewer.RequestPage("学科：物理", "about:blank");
    EXPECT_TRUE(test::PumpQtUntil([&] { return viewer.RzPageC_Report->count() == 3; }));
    EXPECT_FALSE(viewer.tmrShow->Enabled());
}

TEST_F(ViewersTest, LoggedSearchLinesAreReadByTheirMarkers) {
    struct Case {
        const char* line;
        LoggedSearch expected;
    };
    // Each case pairs a log line with the LoggedSearch it should give. In the second case the text
    // up to the \x04 byte is skipped and kind 2 is read. In the third, a value not closed by ';'
    // is dropped and the non-numeric lead gives kind 0. An empty line gives a default
    // LoggedSearch.
    const Case cases[] = {
        {"3;主题=石墨烯;学科=物理;即学科：物理学;", {3, "", "", "", "石墨烯", "物理", "物理学"}},
        {"x\x04"
         "2;人物=李明;机构名称=星河大学;",
         {2, "星河大学", "李明", "", "", "", ""}},
        {"abc;基金=自然科学基金", {0, "", "", "", "", "", ""}}, // no ";" after the value
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ParseLoggedSearch(c.line), c.expected);
    }
    // Kind codes map to tab indexes: 0 gives 5, 3 gives 2, and an unknown code such as 9 gives -1.
    EXPECT_EQ(KindTabOf(0), 5);
    EXPECT_EQ(KindTabOf(3), 2);
    EXPECT_EQ(KindTabOf(9), -1);
}

TEST_F(ViewersTest, SearchListPutsALoggedSearchBack) {
    // A missing log reads as no lines, while an empty file reads as one empty line.
    EXPECT_TRUE(ReadSearchLog(dir.path()).empty());
    ASSERT_TRUE(WriteFileBytes(dir.path() + SearchLogFileName, ""));
    EXPECT_EQ(ReadSearchLog(dir.path()), std::vector<std::string>{""});
    ASSERT_TRUE(WriteFileBytes(dir.path() + SearchLogFileName,
                               "1;机构名称=星河大学;\r\n3;主题=石墨烯;学科=物理;\r\n"));

    std::vector<LoggedSearch> reissued;
    // The callback receives every search the list puts back.
    TlogForm list(nullptr, [&](const LoggedSearch& search) { reissued.push_back(search); });
    list.show();
    ASSERT_EQ(list.ListBox1->count(), 2);
    // The lines as they stand, the kind's code and all.
    EXPECT_EQ(FromQString(list.ListBox1->item(0)->text()), "1;机构名称=星河大学;");
    EXPECT_EQ(FromQString(list.ListBox1->item(1)->text()), "3;主题=石墨烯;学科=物理;");
    list.ReissueLoggedSearch(); // nothing selected
    EXPECT_TRUE(reissued.empty());

    list.ListBox1->setCurrentRow(1);
    // A double click on the selected row reissues it. Kind 3 comes back, the topic query becomes
    // "(石墨烯)", the organisation query, absent from the line, becomes "()", and the list hides
    // itself.
    emit list.ListBox1->itemDoubleClicked(list.ListBox1->item(1));
    ASSERT_EQ(reissued.size(), 1u);
    EXPECT_EQ(reissued[0].kind, 3);
    EXPECT_EQ(CurTopicQuery.Get(), "(石墨烯)");
    EXPECT_EQ(CurOrgQuery.Get(), "()");
    EXPECT_TRUE(list.isHidden());

    // An empty log is one empty line, which reads back as a comprehensive
    // search of nothing.
    ASSERT_TRUE(WriteFileBytes(dir.path() + SearchLogFileName, ""));
    // Showing the list again rereads the log from the file, so the rewritten empty log now gives
    // one row.
    list.show();
    ASSERT_EQ(list.ListBox1->count(), 1);
    EXPECT_EQ(FromQString(list.ListBox1->item(0)->text()), "");
    list.ListBox1->setCurrentRow(0);
    list.ReissueLoggedSearch();
    ASSERT_EQ(reissued.size(), 2u);
    EXPECT_EQ(reissued[1], LoggedSearch{});
    EXPECT_EQ(CurTopicQuery.Get(), "()");
}

TEST_F(ViewersTest, MiniPortalAddressCarriesTheUserNameEncoded) {
    EXPECT_EQ(MiniPortalAddress("李 明"), NewsAddress() + "mini.aspx?uname=%E6%9D%8E%20%E6%98%8E");
}

TEST_F(ViewersTest, AboutBoxShowsTheVersionAndOpensTheSite) {
    test::OpenRecorder opened;
    FileVersionText.Set("5.0.1.7");
    TAboutForm about;
    EXPECT_EQ(FromQString(about.VersionLabel->text()), "当前版本： V5.0.1.7");
    about.HomeURLLabelClick();
    ASSERT_EQ(opened.Requests().size(), 1u);
    EXPECT_EQ(opened.Requests()[0].kind, OpenRequest::Kind::WebAddress);
}

} // namespace
} // namespace korim
