// Where the main window's dialogs open, through their openers: the comparison
// window and the HTML section preview centred on the main window, the account
// and the feedback dialogs centred on the screen. Each is placed by the
// program itself (an explicit position, which a window holding a web view
// keeps when its native window is made again, and which needs no window
// manager); the toolkit's own centring on the parent is no such position.
#include "app/compare/CompareList.h"
#include "app/compare/ReportCompare.h"
#include "app/dialogs/AccountDialog.h"
#include "app/dialogs/FeedbackDialog.h"
#include "app/reports/PreviewWindows.h"
#include "app/window/MainForm.h"
#include "common/mainwindow/MainWindow.h"
#include "platform/Files.h"
#include "platform/UserPrompts.h"
#include "tests/app/AppFixture.h"
#include "tests/support/gui/QtTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace korim {
namespace {

// Where a dialog stood when it was up.
struct Placement {
    bool shown = false;
    bool explicitlyPlaced = false; // Qt::WA_Moved
    QPoint centre;
    QPoint topLeft;
    QSize size;
};

class WindowPlacementTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The main window away from the screen's centre, so that the two
        // placements differ, with room around it for the preview, which is
        // wider.
        form->showNormal();
        PlaceMainWindow(QRect(120, 20, 760, 520));
        ASSERT_GT((OwnerCentre() - ScreenCentre()).manhattanLength(), 40);
    }

    void PlaceMainWindow(const QRect& at) {
        form->setGeometry(at);
        ASSERT_TRUE(test::PumpQtUntil([&] { return form->geometry() == at; }))
            << "the main window stands at " << form->x() << ", " << form->y() << ", "
            << form->width() << " x " << form->height();
    }

    QPoint OwnerCentre() const { return form->frameGeometry().center(); }
    QPoint ScreenCentre() const { return form->screen()->geometry().center(); }

    // Opens a modal dialog of type T by `open` and notes where it stands
    // once it shows; then closes it.
    template <typename T> Placement PlacedBy(const std::function<void()>& open) {
        Placement seen;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, form, [&] {
            T* dialog = nullptr;
            for (QWidget* shown : QApplication::topLevelWidgets())
                if (auto* d = dynamic_cast<T*>(shown); d && d->isVisible())
                    dialog = d;
            if (!dialog)
                return;
            poll.stop();
            seen.shown = true;
            seen.explicitlyPlaced = dialog->testAttribute(Qt::WA_Moved);
            seen.centre = dialog->frameGeometry().center();
            seen.topLeft = dialog->frameGeometry().topLeft();
            seen.size = dialog->size();
            dialog->close();
        });
        poll.start(5);
        open();
        poll.stop();
        return seen;
    }

    static void ExpectAt(const Placement& seen, const QPoint& centre) {
        ASSERT_TRUE(seen.shown) << "the window never showed";
        EXPECT_TRUE(seen.explicitlyPlaced) << "placed by the toolkit, not the program";
        EXPECT_LE((seen.centre - centre).manhattanLength(), 2)
            << "centre (" << seen.centre.x() << ", " << seen.centre.y() << "), expected ("
            << centre.x() << ", " << centre.y() << ")";
    }

    QAction* TabMenuEntry(const char* name) const {
        return test::Control<QMenu>(*form, "TabPopupMenu")
            ->findChild<QAction*>(QLatin1String(name));
    }
};

TEST_F(WindowPlacementTest, TheComparisonWindowOpensCentredOnTheMainWindowFromEachOpener) {
    // Two saved reports in the comparison list, for its "对比".
    for (const char* name : {"a.htm", "b.htm"}) {
        const std::string file = dir.path() + name;
        ASSERT_TRUE(WriteFileBytes(file, "<html><body>报告</body></html>"));
        form->ANewtabExecute();
        form->TabFileList.SetValue(form->CurrentTabTag(), file);
        CurrentMainWindow()->SetTabState(form->CurrentTabTag(), TabStateSaved);
        TabMenuEntry("N10")->trigger();
    }
    CompareListPanel* list = test::Control<CompareListPanel>(*form, "CompareRzPanel");
    ASSERT_EQ(list->CompareFileList().size(), 2u);

    const struct {
        const char* name;
        std::function<void()> open;
    } openers[] = {
        {"操作 > 报告比较", [&] { form->MenuItem("N13")->trigger(); }},
        {"tab menu 报告比较", [&] { TabMenuEntry("N11")->trigger(); }},
        {"the list's 对比", [&] { list->DoCompareBtn->click(); }},
    };
    for (const auto& opener : openers) {
        SCOPED_TRACE(opener.name);
        const Placement seen = PlacedBy<TfrmCompareNew>(opener.open);
        ExpectAt(seen, OwnerCentre());
        EXPECT_EQ(seen.size, QSize(740, 473));
    }

    // Centred on a main window pushed past the screen's corner it would start
    // above and left of the screen: its corner stays on the screen.
    ASSERT_NO_FATAL_FAILURE(PlaceMainWindow(QRect(-300, -200, 760, 520)));
    const Placement seen = PlacedBy<TfrmCompareNew>([&] { form->MenuItem("N13")->trigger(); });
    EXPECT_TRUE(seen.explicitlyPlaced);
    EXPECT_EQ(seen.topLeft, form->screen()->geometry().topLeft());
}

TEST_F(WindowPlacementTest, TheSectionPreviewOpensCentredOnTheMainWindow) {
    const std::string section = dir.path() + "k1.2.htm";
    ASSERT_TRUE(WriteFileBytes(section, "<html><body>section</body></html>"));
    ExpectAt(PlacedBy<TfrmPreviewHtml>([&] { OpenSectionPreview(section, form->DialogOwner()); }),
             OwnerCentre());
}

TEST_F(WindowPlacementTest, TheAccountAndFeedbackDialogsOpenCentredOnTheScreen) {
    ExpectAt(PlacedBy<TuserInfoForm>([&] { form->MenuItem("N5")->trigger(); }), ScreenCentre());

    test::Control<QPlainTextEdit>(*form, "InfoMemo")->setPlainText(QStringLiteral("line"));
    const struct {
        const char* name;
        std::function<void()> open;
    } openers[] = {
        {"问题反馈 menu", [&] { form->MenuItem("F1")->trigger(); }},
        {"反馈 link",
         [&] { emit test::Control<QLabel>(*form, "feedBackURLLabel")->linkActivated({}); }},
        {"提交信息", [&] { form->submitInfoNClick(); }},
        // Last: the offer comes as the window closes.
        {"the offer at close",
         [&] {
             form->FeedbackOffer = true;
             prompts.QueueAnswer(PromptAnswer::Yes);
             form->close();
         }},
    };
    for (const auto& opener : openers) {
        SCOPED_TRACE(opener.name);
        ExpectAt(PlacedBy<TfeedbackForm>(opener.open), ScreenCentre());
    }
}

} // namespace
} // namespace korim
