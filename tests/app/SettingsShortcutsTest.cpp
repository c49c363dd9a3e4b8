// The settings and feedback shortcuts of the report page and the status bar,
// and the Word report's save dialog, in the real window against the stand-in.
#include "app/dialogs/FeedbackDialog.h"
#include "app/dialogs/SettingsDialog.h"
#include "app/reports/ExtensionOptions.h"
#include "app/reports/ReportInputPanel.h"
#include "app/reports/ReportLaunch.h"
#include "app/window/MainForm.h"
#include "client/SettingsModel.h"
#include "common/mainwindow/MainWindow.h"
#include "common/settings/Settings.h"
#include "platform/UserPrompts.h"
#include "platform/gui/QtText.h"
#include "tests/app/AppFixture.h"
#include "tests/support/gui/QtTestSupport.h"
#include "tests/support/gui/WhenShown.h"

#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace korim {
namespace {

class SettingsShortcutsTest : public test::ReportWindowFixture {
protected:
    void SetUp() override {
        ReportWindowFixture::SetUp();
        StartOnReportsPage();
    }

    // The page the settings dialog showed, modally, while the click ran; -1
    // when none was shown.
    int SettingsPageShownBy(QToolButton* button) {
        int page = -1;
        test::WhenShown<TIPConfigForm> look([&](TIPConfigForm& dialog) {
            page = dialog.isModal() ? dialog.CurrentPage() : -2;
            dialog.reject();
        });
        button->click();
        return page;
    }

    // The nearest ancestor of the widget with the given name, else nullptr.
    static const QWidget* Within(const QWidget* widget, const char* name) {
        for (const QWidget* up = widget; up; up = up->parentWidget())
            if (up->objectName() == QLatin1String(name))
                return up;
        return nullptr;
    }

    PromptScript prompts;
};

// "设置系统参数" and "设置报告扩展" sit in the status bar, "设置" and
// "提交问题反馈" on the report page with the kinds' inputs.
TEST_F(SettingsShortcutsTest, TheButtonsSitWhereTheUserLooksForThem) {
    const struct {
        const char* name;
        const char* hint;
        const char* within;
    } cases[] = {
        {"ExtSetBtn", "设置系统参数", "StatusBar"},
        {"ExtSetBtnMenu", "设置报告扩展", "StatusBar"},
        {"RzBmpButton1", "设置", "CXInputs"},
        {"FeedbackBtn", nullptr, "CXInputs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* button = test::Control<QToolButton>(*form, c.name);
        EXPECT_TRUE(button->isVisible());
        EXPECT_NE(Within(button, c.within), nullptr);
        if (c.hint) {
            EXPECT_EQ(FromQString(button->toolTip()), c.hint);
        }
    }
    EXPECT_EQ(FromQString(test::Control<QToolButton>(*form, "FeedbackBtn")->text()),
              "提交问题反馈");
    // The extension switches are the status bar's menu, not the page's.
    auto* switches = test::Control<ExtensionOptionsMenu>(*form, "PpSet");
    EXPECT_EQ(test::Control<QToolButton>(*form, "ExtSetBtnMenu")->menu(), switches);
    EXPECT_NE(switches->Entry("NJG1"), nullptr);
    EXPECT_EQ(panel->findChild<QToolButton*>(QStringLiteral("ExtSetBtnMenu")), nullptr);
}

TEST_F(SettingsShortcutsTest, SettingsOpenOnThePageTheButtonPromises) {
    const struct {
        const char* name;
        const char* button;
        int kindTab;
        int page;
    } cases[] = {
        {"status bar on the organisation tab", "ExtSetBtn", KindTabOrganisation, PageParameters},
        {"status bar on the topic tab", "ExtSetBtn", KindTabTopic, PageParameters},
        {"page button, organisation", "RzBmpButton1", KindTabOrganisation, PageOrgExtension},
        {"page button, person", "RzBmpButton1", KindTabPerson, PagePersonExtension},
        {"page button, topic", "RzBmpButton1", KindTabTopic, PageTopicExtension},
        {"page button, fund", "RzBmpButton1", KindTabFund, PageParameters},
        {"page button, discipline", "RzBmpButton1", KindTabDiscipline, PageParameters},
        {"page button, combined", "RzBmpButton1", KindTabCombined, PageOrgExtension},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::Control<QTabBar>(*form, "CXClassTab")->setCurrentIndex(c.kindTab);
        EXPECT_EQ(SettingsPageShownBy(test::Control<QToolButton>(*form, c.button)), c.page);
    }
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_EQ(core->RunningReports(), 0);
}

TEST_F(SettingsShortcutsTest, TheReportPagesFeedbackButtonOpensTheFeedbackDialog) {
    bool modal = false;
    test::WhenShown<TfeedbackForm> look([&](TfeedbackForm& dialog) {
        modal = dialog.isModal();
        dialog.reject();
    });
    test::Control<QToolButton>(*form, "FeedbackBtn")->click();
    EXPECT_EQ(look.Acted(), 1);
    EXPECT_TRUE(modal);
}

// The Word analysis report asks for its file in a dialog of Word reports;
// cancelled, nothing starts.
TEST_F(SettingsShortcutsTest, TheWordReportsSaveDialogOffersInnovationReports) {
    ReportType = 2;
    prompts.QueueFileName(std::nullopt);
    StartReport(prompts, {.input = "储能"});
    const auto dialogs = prompts.FileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].Save);
    EXPECT_EQ(dialogs[0].Filter, "创新报告 (*.doc)|*.doc");
    EXPECT_EQ(dialogs[0].Title, "");
    EXPECT_TRUE(dialogs[0].FileName.starts_with("储能_主题创新报告_")) << dialogs[0].FileName;
    EXPECT_EQ(core->RunningReports(), 0);
    EXPECT_EQ(core->RptFinished.load(), 1);
}

} // namespace
} // namespace korim
