// The main window's smaller ways in, in the real window against the
// stand-in: the status glyph's double click, the home page's description
// buttons and "更多..." links, and the memos' scroll bars.
#include "app/dialogs/SettingsDialog.h"
#include "app/home/HomePanels.h"
#include "app/home/HomeWidgets.h"
#include "app/novelty/NoveltyWizardPage.h"
#include "app/novelty/SimilarPaperPage.h"
#include "app/startup/Startup.h"
#include "app/window/MainForm.h"
#include "client/Chrome.h"
#include "platform/UserPrompts.h"
#include "platform/gui/Browser.h"
#include "platform/gui/ClockTimer.h"
#include "platform/gui/QtText.h"
#include "tests/app/AppFixture.h"
#include "tests/support/gui/QtTestSupport.h"
#include "tests/support/gui/WhenShown.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <string>

namespace korim {
namespace {

using test::PumpQtUntil;

// Runs against the real main window held in form, reaching its controls by object name through
// test::Control.
class WindowLinksTest : public test::WindowFixture {
protected:
    // Sends a left-button double click at (4, 4) straight to the status glyph label, without going
    // through a real mouse.
    void DoubleClickGlyph() {
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(4, 4), QPointF(4, 4), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(test::Control<QLabel>(*form, "RzGlyphStatus"), &click);
    }

    // The pages' share of the splitter, in percent.
    int PagesPercent() const {
        // Rounds to the nearest percent. For example, sizes 800 and 200 give (80000 + 500) / 1000
        // = 80. If both sizes are 0 the result is -1.
        const QList<int> sizes = test::Control<QSplitter>(*form, "RzSplitter")->sizes();
        const int all = sizes.value(0) + sizes.value(1);
        return all > 0 ? (sizes.value(0) * 100 + all / 2) / all : -1;
    }
};

// The pane opens whole: its memos' tabs and the process grid, also when a
// completion hint had left only its bar.
TEST_F(WindowLinksTest, DoubleClickOnARunningReportsGlyphOpensTheInformationPane) {
    auto* grid = test::Control<QTableView>(*form, "ScrollB_Process");
    auto* stack = test::Control<QStackedWidget>(*form, "LowerStack");
    // page is the toolbar button that selects the page the case runs on. opens tells whether the
    // double click should show the lower pane there.
    const struct {
        const char* name;
        QToolButton* page;
        bool hintFirst; // a finished report's hint left only the bar
        bool opens;
        bool gridInFront; // the process grid, not a memo, is in front
    } cases[] = {
        {"report page", test::Control<QToolButton>(*form, "ChuangxinTBtn"), false, true, true},
        {"report page after a completion hint", test::Control<QToolButton>(*form, "ChuangxinTBtn"),
         true, true, true},
        {"novelty page", test::Control<QToolButton>(*form, "ChaxinTBtn"), false, true, false},
        {"home page", test::Control<QToolButton>(*form, "HomeTBtn"), false, false, false},
        {"similar papers", test::Control<QToolButton>(*form, "lunwenTBtn"), false, false, false},
    };
    // Tall enough for the lower pane's least height at a fifth of the room.
    form->resize(form->width(), 1000);
    // The resize takes effect only once events are processed, so the loop is pumped until the new
    // height is in place.
    ASSERT_TRUE(PumpQtUntil([&] { return form->height() == 1000; }));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.page->click();
        // Every case starts with the lower pane hidden, so any opening comes from the double click
        // alone.
        form->SetLowerPaneShown(false);
        if (c.hintFirst) {
            // A finished report's hint leaves only the hint bar, with the process grid hidden. The
            // pane must then still open in full.
            form->ShowCompletionHint("报告[" + dir.path() + "a.doc]生成完毕!");
            ASSERT_TRUE(form->HintBarOnly());
            ASSERT_FALSE(grid->isVisible());
        }
        // Status mode 1 with a running report's text shows glyph picture 1. This is the state the
        // double click reacts to.
        form->SetStatusMode(1, "正在生成报告");
        ASSERT_EQ(form->GlyphPicture(), 1);
        DoubleClickGlyph();
        // The pane opens only on the report and novelty pages. On opening, the pages get about 80%
        // of the splitter, the glyph returns to picture 0, its tooltip is cleared and the hint bar
        // state is left.
        EXPECT_EQ(form->LowerPaneShown(), c.opens);
        if (c.opens) {
            EXPECT_NEAR(PagesPercent(), 80, 1);
            EXPECT_EQ(form->GlyphPicture(), 0);
            EXPECT_EQ(FromQString(test::Control<QLabel>(*form, "RzGlyphStatus")->toolTip()), "");
            EXPECT_FALSE(form->HintBarOnly());
            EXPECT_TRUE(stack->isVisible());
            EXPECT_GT(stack->height(), 0);
            EXPECT_TRUE(test::Control<QTabBar>(*form, "InfoTabControl")->isVisible());
            if (c.gridInFront) {
                EXPECT_TRUE(grid->isVisible());
                EXPECT_GT(grid->height(), 0);
            }
        } else {
            // On the home and similar-paper pages nothing changes, and the glyph keeps picture 1.
            EXPECT_EQ(form->GlyphPicture(), 1);
        }
        // The hint is cleared so the next case does not start with the bar left behind.
        form->ClearCompletionHint();
    }
    // Idle: nothing happens.
    test::Control<QToolButton>(*form, "ChuangxinTBtn")->click();
    form->SetLowerPaneShown(false);
    // Status mode 0 with the pane hidden: a double click on the idle glyph must not open it.
    form->SetStatusMode(0);
    DoubleClickGlyph();
    EXPECT_FALSE(form->LowerPaneShown());
}

// Its picture 4, or 3 under the mouse.
TEST_F(WindowLinksTest, DoubleClickOnAnExtensionHintOpensTheOrganisationExtensionSettings) {
    auto* glyph = test::Control<QLabel>(*form, "RzGlyphStatus");
    test::Control<QToolButton>(*form, "HomeTBtn")->click();
    for (const bool hovered : {false, true}) {
        SCOPED_TRACE(hovered ? "under the mouse" : "idle mouse");
        int page = -1;
        // Runs when the settings dialog appears. It records the page shown, or -2 if the dialog is
        // not modal, then rejects the dialog so the double click can return.
        test::WhenShown<TIPConfigForm> settings([&](TIPConfigForm& dialog) {
            page = dialog.isModal() ? dialog.CurrentPage() : -2;
            dialog.reject();
        });
        form->SetStatusMode(2, "开启：相似机构扩展");
        ASSERT_EQ(form->GlyphPicture(), 4);
        if (hovered) {
            // Entering the glyph switches it to picture 3. The Leave event sent afterwards must
            // bring back picture 4.
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(glyph, &enter);
            ASSERT_EQ(form->GlyphPicture(), 3);
        }
        EXPECT_EQ(FromQString(glyph->toolTip()), "双击设置扩展选项");
        DoubleClickGlyph();
        // The dialog must appear once per double click, in both the idle and the hovered state.
        EXPECT_EQ(settings.Acted(), 1);
        EXPECT_EQ(page, PageOrgExtension);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(glyph, &leave);
        EXPECT_EQ(form->GlyphPicture(), 4);
    }
}

TEST_F(WindowLinksTest, TheHomeDescriptionsLeadToTheirPages) {
    DescButtonStrip* strip = test::Control<DescButtonStrip>(*form, "descBtnRzPanel");
    EXPECT_EQ(FromQString(strip->toCXRzBtn->text()), "创新报告(&R)");
    EXPECT_EQ(FromQString(strip->toLWRzBtn->text()), "相似论文(&S)");
    EXPECT_EQ(FromQString(strip->toKJRzBtn->text()), "辅助查新(&C)");
    EXPECT_TRUE(FromQString(test::Control<QLabel>(*form, "kjdescRzPanel")->text())
                    .starts_with("辅助查新："));
    const struct {
        QPushButton* button;
        int page;
    } cases[] = {{strip->toKJRzBtn, PageNoveltyReport},
                 {strip->toCXRzBtn, PageReports},
                 {strip->toLWRzBtn, PageSimilarPapers}};
    for (const auto& c : cases) {
        // The description buttons sit on the home page, so the home page is shown again before
        // each click.
        test::Control<QToolButton>(*form, "HomeTBtn")->click();
        c.button->click();
        EXPECT_EQ(form->CurrentPage(), c.page) << FromQString(c.button->text());
    }
    test::Control<QToolButton>(*form, "HomeTBtn")->click();
    // Besides changing the page, the novelty button also checks its toolbar button.
    test::Control<DescButtonStrip>(*form, "descBtnRzPanel")->toKJRzBtn->click();
    EXPECT_TRUE(test::Control<QToolButton>(*form, "ChaxinTBtn")->isChecked());
}

// Each button is centred in its third of the strip, with the centre rounded up. At width 600 the
// centres are 100, 300 and 500, giving 100-40=60, 300-40=260 and 500-45=455. At width 400 the
// centres are 66.7→67, 200 and 333.3→334, giving 27, 160 and 289.
TEST_F(WindowLinksTest, TheDescriptionButtonsSitCentredInTheirThirds) {
    DescButtonStrip strip;
    strip.toCXRzBtn->setFixedWidth(80);
    strip.toLWRzBtn->setFixedWidth(80);
    strip.toKJRzBtn->setFixedWidth(90);
    const struct {
        int width;
        int cx, lw, kj;
    } cases[] = {
        {600, 60, 260, 455},
        {601, 61, 261, 456}, // halves and sixths rounded up
        {400, 27, 160, 289},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        strip.resize(c.width, strip.height());
        strip.descBtnRzPanelResize();
        EXPECT_EQ(strip.toCXRzBtn->x(), c.cx);
        EXPECT_EQ(strip.toLWRzBtn->x(), c.lw);
        EXPECT_EQ(strip.toKJRzBtn->x(), c.kj);
    }
}

TEST_F(WindowLinksTest, TheMoreLinksOpenTheNewsPageAndTheOnlineHelp) {
    HomePanels* home = test::Control<HomePanels>(*form, "HomePanels");
    EXPECT_EQ(home->newsMoreRzLabel->text().contains(ToQString("更多...")), true);
    EXPECT_EQ(home->helpMoreRzLabel->text().contains(ToQString("更多...")), true);
    test::OpenRecorder opened;
    // The link's signal is emitted directly. The news link switches to the news page and loads
    // NewsAddress in its browser. It adds no open request, since only one request is found after
    // the help link.
    Q_EMIT home->newsMoreRzLabel->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(form->CurrentPage(), PageNews);
    EXPECT_TRUE(test::Control<QToolButton>(*form, "NewsTBtn")->isChecked());
    EXPECT_EQ(
        FromQString(
            test::Control<WebBrowser>(*form, "kjdtWebBrowser")->page()->requestedUrl().toString()),
        NewsAddress());

    test::Control<QToolButton>(*form, "HomeTBtn")->click();
    // The help link opens the online help as a web address outside the window, and the current
    // page stays home.
    Q_EMIT home->helpMoreRzLabel->linkActivated(QStringLiteral("#"));
    const std::vector<OpenRequest> requests = opened.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, OpenRequest::Kind::WebAddress);
    EXPECT_EQ(requests[0].target, SiteAddress("/help/"));
    EXPECT_EQ(form->CurrentPage(), PageHome);
}

TEST_F(WindowLinksTest, MemosShowAScrollBarFromTheirLineCounts) {
    NoveltyWizardPage* wizard = test::Control<NoveltyWizardPage>(*form, "TabSheet6");
    // Builds n numbered lines joined by newlines. For example, lines(3) gives "1\n2\n3", and
    // lines(0) gives an empty text.
    const auto lines = [](int n) {
        std::string text;
        for (int i = 1; i <= n; ++i)
            text += (i > 1 ? "\n" : "") + std::to_string(i);
        return ToQString(text);
    };
    const struct {
        const char* name;
        QPlainTextEdit* memo;
        // The least line count at which the memo shows its scroll bar. One line fewer keeps the
        // bar off.
        int from;
    } cases[] = {
        {"purpose", wizard->CX_Dest_Edt, 5},
        {"technical points", wizard->CX_Tech_Memo, 9},
        {"novelty points", wizard->CX_Point_Memo, 4},
        {"requirements", wizard->CX_request_Memo, 4},
        {"similar-paper abstract", test::Control<SimilarPaperPage>(*form, "TabSheet3")->LW_ZY_Memo,
         8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        c.memo->setPlainText(lines(c.from - 1));
        EXPECT_EQ(c.memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        c.memo->setPlainText(lines(c.from));
        EXPECT_EQ(c.memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        c.memo->setPlainText(lines(c.from + 5));
        EXPECT_EQ(c.memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        c.memo->clear();
        EXPECT_EQ(c.memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
    // One long paragraph counts the lines it is shown in.
    test::Control<QToolButton>(*form, "lunwenTBtn")->click();
    QPlainTextEdit* abstract = test::Control<SimilarPaperPage>(*form, "TabSheet3")->LW_ZY_Memo;
    // The abstract must be shown at a real width before the text is set, so that its wrapped line
    // count can be measured.
    ASSERT_TRUE(PumpQtUntil([&] { return abstract->isVisible() && abstract->width() > 100; }));
    // The text is 3000 characters in a single block. Only its wrapping into many shown lines can
    // turn the bar on.
    abstract->setPlainText(QStringLiteral("ab ").repeated(1000));
    EXPECT_EQ(abstract->blockCount(), 1);
    EXPECT_EQ(abstract->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

} // namespace
} // namespace korim
