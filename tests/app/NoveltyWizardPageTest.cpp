// The novelty page offscreen against the stand-in's result pages: a quick
// search and a wizard run, records ticked in the page's browser, and the Word
// report made from them.
#include "app/novelty/NoveltyWizardPage.h"
#include "app/home/MiniPortal.h"
#include "app/home/ReportHistory.h"
#include "app/reports/ReportSaving.h"
#include "app/startup/Startup.h"
#include "app/widgets/CompletionBar.h"
#include "app/window/MainForm.h"
#include "platform/gui/ClockTimer.h"

#include "common/mainwindow/MainWindow.h"
#include "common/settings/InputPrompts.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/Xml.h"
#include "platform/gui/Browser.h"
#include "platform/gui/QtText.h"
#include "tests/app/AppFixture.h"
#include "tests/support/OfficeProgram.h"
#include "tests/support/gui/QtTestSupport.h"
#include "wordreports/NoveltyWordReport.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korim {
namespace {

constexpr const char* ResultPath = "/cx/chaxin.aspx";
constexpr const char* DataPath = "/es/DataFactory.ashx";
constexpr const char* GuidancePath = "/es/GuidanceFactory.ashx";

struct ReportEnd {
    bool succeeded = false;
    std::string file;
    std::string failure;
};

class NoveltyWizardPageTest : public test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        service.handle(GuidancePath, [](const ServiceRequest& request) {
            ServiceReply reply;
            if (request.field("type") == "5")
                reply.body = Utf8Encode("<auto><autokey><![CDATA[隔膜%锂电池]]></autokey>"
                                        "<autoclass><![CDATA[TM912]]></autoclass></auto>");
            return reply;
        });
        CurrentMainWindow()->ModelPath.Set(std::string(KORIM_PROGRAM_DIR) + "projmodel/");
        ownPage_ = std::make_unique<NoveltyWizardPage>();
        page_ = ownPage_.get();
        page_->TempPath = dir.path();
        page_->OnReportEnded = [this](const TCreatRPtKjcxWord& report) {
            ended_ = ReportEnd{report.Succeeded(), report.OutputFile(), report.FailureText()};
        };
        // The browsers' cookies outlive a test; every test starts without.
        page_->ClearNoveltyCookies();
    }
    void TearDown() override {
        if (const auto report = page_->KjcxWordReport())
            test::PumpQtUntil([&] { return report->Finished(); });
        page_->ClearNoveltyCookies();
        page_ = nullptr;
        ownPage_.reset();
        AppFixture::TearDown();
    }

    QWidget* Shown() const { return page_->Panels->currentWidget(); }

    // Whether the browser's drawing has anything below its first line of
    // text (the right edge, where a scroll bar may stand, aside): a result
    // page's has, a waiting text's or a blank page's has not.
    static bool DrawsBelowItsFirstLine(WebBrowser* browser) {
        const QImage drawn = browser->grab().toImage();
        const auto scaled = [&](int pixels) {
            return static_cast<int>(pixels * drawn.devicePixelRatio());
        };
        for (int y = scaled(48); y < drawn.height() - scaled(20); ++y) {
            for (int x = 0; x < drawn.width() - scaled(20); ++x) {
                if (drawn.pixel(x, y) != qRgb(255, 255, 255))
                    return true;
            }
        }
        return false;
    }

    // The quick search and the professional one (over the first database)
    // have a strategy to search.
    void GiveBothSearchesAStrategy() {
        page_->chaxinqRzEdt->setText(ToQString("separator"));
        page_->CX_SchStr_Memo->setPlainText(ToQString("separator"));
        page_->CX_DB_Lst->item(0)->setCheckState(Qt::Checked);
    }

    // Starts a search with the button and waits until its result page stands
    // in the browser.
    void Search(QPushButton* button, WebBrowser* browser) {
        const size_t asked = service.requestsTo(ResultPath).size();
        const int loads = browser->LoadsEnded();
        button->click();
        ASSERT_TRUE(test::PumpQtUntil([&] {
            return service.requestsTo(ResultPath).size() > asked && browser->LoadsEnded() > loads &&
                   !browser->Loading() && browser->LastLoadOk() &&
                   browser->LocationURL().find(ResultPath) != std::string::npos &&
                   !page_->ReadNoveltyCookie(HitTotalCookie).empty();
        }));
        EXPECT_FALSE(page_->Searching());
    }

    // The records of a selection value.
    static int TickedCount(const std::string& selection) {
        int count = 0;
        for (const std::string& item : Split(selection, "|")) {
            for (const std::string& id : Split(item.substr(item.rfind('_') + 1), ","))
                count += id.empty() ? 0 : 1;
        }
        return count;
    }

    // Ticks the page's first `count` records, as the user does, and waits
    // until the selection cookie holds them.
    void Tick(WebBrowser* browser, int count) {
        const int before = TickedCount(page_->ReadNoveltyCookie(SelectionCookie));
        browser->page()->runJavaScript(
            QStringLiteral("Array.from(document.querySelectorAll('input.rec')).slice(0, %1)"
                           ".forEach(function (box) { box.click(); });")
                .arg(count));
        ASSERT_TRUE(test::PumpQtUntil([&] {
            return TickedCount(page_->ReadNoveltyCookie(SelectionCookie)) == before + count;
        }));
    }

    ServiceRequest LastSearch() const {
        const std::vector<ServiceRequest> sent = service.requestsTo(ResultPath);
        EXPECT_FALSE(sent.empty());
        return sent.empty() ? ServiceRequest{} : sent.back();
    }

    // "输出报告" with the file name given; the document once the report ended.
    std::string MakeReport(QPushButton* button, PromptScript& prompts,
                           std::optional<std::string> fileName) {
        ended_.reset();
        prompts.QueueFileName(std::move(fileName));
        button->click();
        EXPECT_TRUE(CurrentMainWindow()->ReportBusyFlags[BusyNovelty].load());
        if (!test::PumpQtUntil([&] { return ended_.has_value(); }))
            return {};
        EXPECT_TRUE(ended_->succeeded) << ended_->failure;
        EXPECT_FALSE(CurrentMainWindow()->IsReportBusy());
        const std::string bytes = ReadFileBytes(ended_->file).value_or("");
        XmlDocument document;
        EXPECT_TRUE(document.LoadXmlUtf8(bytes)) << document.ErrorText();
        return Utf8Decode(bytes);
    }

    // The page the tests work on: one of their own, or the window's.
    NoveltyWizardPage* page_ = nullptr;
    std::unique_ptr<NoveltyWizardPage> ownPage_;
    std::optional<ReportEnd> ended_;
};

TEST_F(NoveltyWizardPageTest, QuickSearchTickedRecordsMakeTheWordReport) {
    PromptScript prompts;
    page_->startChaXinBtn->click();
    ASSERT_EQ(Shown(), page_->chaxinqRzPanel1);

    // The prompt counts as empty: nothing is searched.
    page_->chaxinqRzEdt->setText(ToQString(std::string(InputPrompt(QuickStrategyTag))));
    page_->DochaxinqBtn->click();
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].Text, "请输入查新检索策略！");
    EXPECT_TRUE(service.requestsTo(ResultPath).empty());

    page_->chaxinqRzEdt->setText(ToQString("lithium 隔膜"));
    Search(page_->DochaxinqBtn, page_->chaxinqWebBrowser);
    EXPECT_EQ(Shown(), page_->chaxinqRzPanel2);
    const ServiceRequest search = LastSearch();
    EXPECT_EQ(search.queryField("ac"), "204,102,103,104,200,201,202,203");
    EXPECT_EQ(search.queryField("n"), "10");
    EXPECT_NE(search.queryField("q").find("LITHIUM"), std::string::npos);
    EXPECT_EQ(search.queryField("q").find("lithium"), std::string::npos);
    EXPECT_EQ(page_->Values.KjcxStrategies, "lithium 隔膜\r\n");

    // Nothing ticked yet.
    page_->makeqReportBtn->click();
    EXPECT_EQ(prompts.Messages().back().Text, "请先从检索结果列表中勾选要输出的文献条目！");
    EXPECT_TRUE(prompts.FileDialogs().empty());

    Tick(page_->chaxinqWebBrowser, 2);
    const std::string selection = page_->ReadNoveltyCookie(SelectionCookie);
    const std::string allMfn = page_->ReadNoveltyCookie(HitTotalCookie);
    const std::string chosen = dir.path() + "quick";
    const std::string doc = MakeReport(page_->makeqReportBtn, prompts, chosen);
    ASSERT_TRUE(ended_.has_value());
    EXPECT_EQ(ended_->file, chosen + ".doc");
    EXPECT_EQ(prompts.FileDialogs().back().FileName, "查新报告");
    // The ticked records were fetched by their identifiers and numbered.
    const std::vector<ServiceRequest> fetched = service.requestsTo(DataPath);
    ASSERT_FALSE(fetched.empty());
    EXPECT_EQ(fetched[0].field("type"), "7");
    EXPECT_NE(selection.find(fetched[0].field("qstr")), std::string::npos);
    EXPECT_NE(doc.find("  1. "), std::string::npos);
    EXPECT_NE(doc.find("  2. "), std::string::npos);
    EXPECT_NE(doc.find("共查到" + allMfn + "篇文献，经过去重、分析有2篇相关文献"),
              std::string::npos);
    EXPECT_NE(doc.find("lithium 隔膜"), std::string::npos);
    EXPECT_NE(doc.find("中文学位论文数据库"), std::string::npos);
    EXPECT_EQ(doc.find("{#"), std::string::npos);
    EXPECT_NE(ReadFileBytes(dir.path() + "system.ini").value_or("").find("quick.doc"),
              std::string::npos);

    // Leaving results that exist asks first; No stays, Yes clears the selection.
    prompts.QueueAnswer(PromptAnswer::No);
    page_->SecondToHomeqBtn->click();
    EXPECT_EQ(Shown(), page_->chaxinqRzPanel2);
    EXPECT_EQ(prompts.Messages().back().Buttons, PromptButtons::YesNo);
    prompts.QueueAnswer(PromptAnswer::Yes);
    page_->SecondToHomeqBtn->click();
    EXPECT_EQ(Shown(), page_->chaxinRzPanel1);
    EXPECT_EQ(page_->ReadNoveltyCookie(SelectionCookie), "");
    EXPECT_EQ(page_->ReadNoveltyCookie(HitTotalCookie), "");
    EXPECT_EQ(page_->Values.KjcxStrategies, "");

    const std::string office = test::OfficeProgram();
    if (office.empty())
        GTEST_SKIP() << "neither libreoffice nor soffice is installed (libreoffice-writer-nogui)";
    const test::OfficeText read = test::DocumentText(office, ended_->file, dir.path());
    ASSERT_TRUE(read.ok) << read.log;
    const std::string& text = read.text;
    EXPECT_NE(text.find("lithium 隔膜"), std::string::npos);
    EXPECT_NE(text.find("  1. "), std::string::npos);
}

TEST_F(NoveltyWizardPageTest, WizardRunSearchesTheChosenDatabasesAndKeepsEachStrategyOnce) {
    PromptScript prompts;
    page_->chaxinRzPanel1_pBtn->click();
    page_->startChaXinBtn->click();
    ASSERT_EQ(Shown(), page_->chaxinzRzPanel[0]);
    page_->CX_TitleCN_Edt->setText(ToQString("锂电池隔膜<新>"));
    page_->CX_TitleEN_Edt->setText(ToQString("Separator & film"));
    page_->CX_Dest_Edt->setPlainText(ToQString("目的"));
    page_->findChild<QPushButton*>(QStringLiteral("FirstpBtn"))->click();
    page_->CX_Tech_Memo->setPlainText(ToQString("要点"));
    page_->findChild<QPushButton*>(QStringLiteral("secondpBtn"))->click();
    page_->CX_Point_Memo->setPlainText(ToQString("查新点"));
    page_->findChild<QPushButton*>(QStringLiteral("ThreepBtn"))->click();
    ASSERT_EQ(Shown(), page_->chaxinzRzPanel[3]);
    EXPECT_EQ(page_->Values.KjcxTitleEN, "Separator & film");
    EXPECT_EQ(page_->Values.KjcxKeyPoints, "查新点");
    EXPECT_EQ(page_->Values.KjcxRequirements, "");

    // The scope: an empty edit is refused; then two databases are ticked.
    QPushButton* fourth = page_->findChild<QPushButton*>(QStringLiteral("FourpBtn"));
    page_->CX_DB_Edt->clear();
    fourth->click();
    EXPECT_EQ(prompts.Messages().back().Text, "必须设置查新检索范围！");
    EXPECT_EQ(Shown(), page_->chaxinzRzPanel[3]);
    for (int i = 0; i < page_->CX_DB_Lst->count(); ++i)
        page_->CX_DB_Lst->item(i)->setCheckState(i < 2 ? Qt::Checked : Qt::Unchecked);
    page_->CX_DB_Edt->setText(ToQString("中文期刊+学位论文"));
    fourth->click();
    ASSERT_EQ(Shown(), page_->chaxinzRzPanel[4]);
    const std::vector<ServiceRequest> guidance = service.requestsTo(GuidancePath);
    ASSERT_EQ(guidance.size(), 1u);
    EXPECT_EQ(Utf8Decode(guidance[0].field("atitle")), "锂电池隔膜<新> Separator & film");
    ASSERT_EQ(page_->CX_KeyWord_LstBx->count(), 2);
    EXPECT_EQ(FromQString(page_->CX_KeyWord_LstBx->item(1)->text()), "锂电池");

    // The strategy builder: a picked keyword in the title field.
    page_->CX_KeyWord_LstBx->setCurrentRow(0);
    page_->CX_KeyWord_LstBxClick(true);
    page_->CX_Fld_CBx->setCurrentIndex(1);
    page_->CX_addKey_Btn->click();
    EXPECT_EQ(FromQString(page_->CX_SchStr_Memo->toPlainText()), "隔膜 OR (TITLE:\"隔膜\")");
    page_->CX_SchStr_Memo->setPlainText(ToQString("Film*隔膜"));
    Search(page_->RzBDochaxinpBtn, page_->chaxinpWebBrowser);
    ASSERT_EQ(Shown(), page_->chaxinzRzPanel6);
    EXPECT_EQ(LastSearch().queryField("ac"), "204,102");
    EXPECT_NE(LastSearch().queryField("q").find("Film"), std::string::npos);
    Tick(page_->chaxinpWebBrowser, 1);

    // Another strategy, keeping the ticked record; the same one in other
    // letters is not kept twice.
    for (const char* strategy : {"separator", "FILM*隔膜"}) {
        prompts.QueueAnswer(PromptAnswer::Yes);
        page_->RzBmpButton14->click();
        EXPECT_EQ(prompts.Messages().back().Text,
                  "是否保存已筛选的检索结果记录？\r\n点击[是]保存，点击[否]清空筛选记录。");
        ASSERT_EQ(Shown(), page_->chaxinzRzPanel[4]);
        page_->CX_SchStr_Memo->setPlainText(ToQString(strategy));
        Search(page_->RzBDochaxinpBtn, page_->chaxinpWebBrowser);
    }
    Tick(page_->chaxinpWebBrowser, 1);
    EXPECT_EQ(page_->Values.KjcxStrategies, "Film AND 隔膜\r\nseparator\r\n");
    EXPECT_EQ(page_->Values.KjcxDatabaseCodes, (std::set<std::string>{"102", "204"}));

    // No name chosen: a temporary file of the report's own.
    const std::string doc = MakeReport(page_->makepReportBtn, prompts, std::string());
    ASSERT_TRUE(ended_.has_value());
    EXPECT_EQ(ExtractFilePath(ended_->file), dir.path());
    EXPECT_TRUE(StartsText("TempRptKjcx", ExtractFileName(ended_->file))) << ended_->file;
    EXPECT_NE(doc.find("锂电池隔膜&lt;新&gt;"), std::string::npos);
    EXPECT_NE(doc.find("Separator &amp; film"), std::string::npos);
    EXPECT_NE(doc.find("　　　　Film AND 隔膜</w:t>"), std::string::npos);
    EXPECT_NE(doc.find("　　　　separator</w:t>"), std::string::npos);
    const size_t thesis = doc.find("中文学位论文数据库");
    const size_t journal = doc.find("中文期刊论文数据库");
    ASSERT_NE(thesis, std::string::npos);
    ASSERT_NE(journal, std::string::npos);
    EXPECT_LT(thesis, journal);
    EXPECT_EQ(doc.find("中文会议论文数据库"), std::string::npos);
    EXPECT_NE(doc.find("分析有2篇相关文献"), std::string::npos);
}

// While the service works on a search, its result browser says so, each
// search in its own words; the result page then takes the text's place.
TEST_F(NoveltyWizardPageTest, EachSearchSaysItSearchesUntilItsResultsCome) {
    GiveBothSearchesAStrategy();
    struct Case {
        QPushButton* button;
        WebBrowser* browser;
        std::string waiting;
    };
    const Case cases[] = {
        {page_->DochaxinqBtn, page_->chaxinqWebBrowser, "正在检索，请稍候…"},
        {page_->RzBDochaxinpBtn, page_->chaxinpWebBrowser, "正在检索，请稍候..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waiting);
        // The page's text as last read. It is asked for anew only once the
        // last answer came (a flood of questions holds up the page's load),
        // and the answer may come after the test's own variables are gone.
        struct Reading {
            std::string text;
            bool asked = false;
        };
        auto reading = std::make_shared<Reading>();
        const auto look = [&] {
            if (!reading->asked) {
                reading->asked = true;
                c.browser->page()->toPlainText([reading](const QString& plain) {
                    reading->text = FromQString(plain.trimmed());
                    reading->asked = false;
                });
            }
            return reading->text;
        };
        const std::string& shown = reading->text;
        const size_t asked = service.requestsTo(ResultPath).size();
        // The service takes the search and answers nothing until it thaws.
        service.setFault(ResultPath, ServiceFault::FreezeService().times(1));
        c.button->click();
        ASSERT_TRUE(test::PumpQtUntil([&] {
            return look() == c.waiting && service.requestsTo(ResultPath).size() > asked;
        })) << shown;
        service.freeze(false);
        ASSERT_TRUE(test::PumpQtUntil([&] {
            return !c.browser->Loading() && c.browser->LastLoadOk() &&
                   c.browser->LocationURL().find(ResultPath) != std::string::npos &&
                   !look().empty() && shown != c.waiting;
        })) << shown;
    }
}

// A search's result panel comes up with its waiting text in its browser,
// never with the last search's results: not with the page the browser kept
// when the user left it, nor with its drawing of that page, which a browser
// out of sight keeps and shows again when it comes back; also when a search
// begun after those results still loads out of sight. A panel asked for
// before the waiting text stood stays.
TEST_F(NoveltyWizardPageTest, TheResultPanelComesWithItsWaitingTextNotTheLastResults) {
    PromptScript prompts;
    GiveBothSearchesAStrategy();
    struct Case {
        QPushButton* search;
        WebBrowser* browser;
        QWidget* panel;
        QPushButton* back;
    };
    const Case cases[] = {
        {page_->DochaxinqBtn, page_->chaxinqWebBrowser, page_->chaxinqRzPanel2,
         page_->SecondToHomeqBtn},
        {page_->RzBDochaxinpBtn, page_->chaxinpWebBrowser, page_->chaxinzRzPanel6,
         page_->RzBmpButton16},
    };
    // On screen, so that the browsers draw.
    page_->resize(800, 600);
    page_->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(FromQString(c.search->objectName()));
        Search(c.search, c.browser);
        for (const bool underWay : {false, true}) {
            SCOPED_TRACE(underWay ? "a search under way" : "the results as left");
            // The user left the results once they were drawn; the browser
            // keeps them.
            ASSERT_TRUE(test::PumpQtUntil([&] { return DrawsBelowItsFirstLine(c.browser); }));
            prompts.QueueAnswer(PromptAnswer::Yes);
            c.back->click();
            ASSERT_EQ(Shown(), page_->chaxinRzPanel1);
            // The service takes the next search and answers nothing until
            // it thaws.
            service.setFault(ResultPath, ServiceFault::FreezeService().times(1));
            if (underWay) {
                // Back before the waiting text stood: the search goes on,
                // out of sight.
                const size_t asked = service.requestsTo(ResultPath).size();
                c.search->click();
                c.back->click();
                ASSERT_TRUE(test::PumpQtUntil(
                    [&] { return service.requestsTo(ResultPath).size() > asked; }));
                EXPECT_EQ(Shown(), page_->chaxinRzPanel1);
                ASSERT_TRUE(c.browser->Loading());
            }

            // What the browser had shown, and drawn, when the panel came up.
            std::optional<int> loadsWhenShown;
            std::string addressWhenShown;
            bool resultsDrawnWhenShown = false;
            const QMetaObject::Connection watch =
                QObject::connect(page_->Panels, &QStackedWidget::currentChanged, page_, [&] {
                    if (Shown() == c.panel && !loadsWhenShown) {
                        loadsWhenShown = c.browser->LoadsEnded();
                        addressWhenShown = c.browser->LocationURL();
                        resultsDrawnWhenShown = DrawsBelowItsFirstLine(c.browser);
                    }
                });
            const int loads = c.browser->LoadsEnded();
            c.search->click();
            ASSERT_TRUE(test::PumpQtUntil([&] { return loadsWhenShown && service.frozen(); }));
            QObject::disconnect(watch);
            EXPECT_GT(*loadsWhenShown, loads) << "shown before its waiting text stood";
            EXPECT_EQ(addressWhenShown.find(ResultPath), std::string::npos) << addressWhenShown;
            EXPECT_FALSE(resultsDrawnWhenShown) << "shown over the drawing of the last results";
            service.freeze(false);
            ASSERT_TRUE(test::PumpQtUntil([&] {
                return !c.browser->Loading() && c.browser->LastLoadOk() &&
                       c.browser->LocationURL().find(ResultPath) != std::string::npos;
            }));
        }

        // Back before the waiting text stood, from the start panel's view.
        const size_t asked = service.requestsTo(ResultPath).size();
        prompts.QueueAnswer(PromptAnswer::Yes);
        c.back->click();
        c.search->click();
        c.back->click();
        ASSERT_TRUE(
            test::PumpQtUntil([&] { return service.requestsTo(ResultPath).size() > asked; }));
        EXPECT_EQ(Shown(), page_->chaxinRzPanel1);
        ASSERT_TRUE(test::PumpQtUntil([&] { return !c.browser->Loading(); }));
    }
}

// The result browsers load pages that nobody searched: their blank pages of
// the start-up come late on a loaded machine, after a report ended or while
// a search runs. Only a search's own page shows its progress in the status
// bar and counts as a search, which no report is output during.
TEST_F(NoveltyWizardPageTest, OnlyASearchsOwnPageShowsItsProgress) {
    PromptScript prompts;
    GiveBothSearchesAStrategy();
    // The search's page waits for a picture that the service holds.
    service.handle(ResultPath, [](const ServiceRequest&) {
        ServiceReply reply;
        reply.body = "<html><body><p>results</p><img src=\"/held.png\"></body></html>";
        return reply;
    });
    service.setFault("/held.png", ServiceFault::FreezeService().times(1));
    const TProgressPane& bar = CurrentMainWindow()->RzProgressStatus;
    // What the bar and the page said at any step of a load (seen after the
    // page saw it).
    bool barSeen = false;
    bool searchSeen = false;
    for (WebBrowser* browser : {page_->chaxinqWebBrowser, page_->chaxinpWebBrowser}) {
        QObject::connect(browser, &QWebEngineView::loadProgress, page_, [&] {
            barSeen = barSeen || bar.Visible();
            searchSeen = searchSeen || page_->Searching();
        });
    }
    const auto blankPageComesLate = [&](WebBrowser* browser) {
        const int loads = browser->LoadsEnded();
        browser->Navigate("about:blank");
        ASSERT_TRUE(test::PumpQtUntil([&] { return browser->LoadsEnded() > loads; }));
    };

    for (WebBrowser* browser : {page_->chaxinqWebBrowser, page_->chaxinpWebBrowser})
        blankPageComesLate(browser);
    EXPECT_FALSE(barSeen);
    EXPECT_FALSE(searchSeen);
    EXPECT_FALSE(bar.Visible());

    // The other browser's blank page neither moves nor ends a search's bar.
    page_->startChaXinBtn->click();
    page_->DochaxinqBtn->click();
    ASSERT_TRUE(
        test::PumpQtUntil([&] { return service.frozen() && bar.Visible() && page_->Searching(); }));
    blankPageComesLate(page_->chaxinpWebBrowser);
    EXPECT_TRUE(bar.Visible());
    EXPECT_TRUE(page_->Searching());
    page_->makeqReportBtn->click();
    EXPECT_EQ(prompts.Messages().back().Text, "正在检索，不能输出报告！");

    // The search's end ends them.
    service.freeze(false);
    ASSERT_TRUE(test::PumpQtUntil([&] { return !page_->chaxinqWebBrowser->Loading(); }));
    EXPECT_FALSE(bar.Visible());
    EXPECT_FALSE(page_->Searching());
}

TEST_F(NoveltyWizardPageTest, TheReportIsRefusedWhileOneRunsAndAFailedOneSaysSo) {
    PromptScript prompts;
    page_->startChaXinBtn->click();
    page_->chaxinqRzEdt->setText(ToQString("separator"));
    Search(page_->DochaxinqBtn, page_->chaxinqWebBrowser);
    Tick(page_->chaxinqWebBrowser, 1);

    service.setFault(DataPath, ServiceFault::HttpStatus(500));
    prompts.QueueFileName(dir.path() + "failed.doc");
    page_->makeqReportBtn->click();
    ASSERT_TRUE(page_->ReportRunning());
    // A second "输出报告" while the first runs asks for no file.
    const size_t dialogs = prompts.FileDialogs().size();
    page_->makeqReportBtn->click();
    EXPECT_EQ(prompts.Messages().back().Text, "查新报告正在生成，请稍候再输出报告！");
    EXPECT_EQ(prompts.FileDialogs().size(), dialogs);

    ASSERT_TRUE(test::PumpQtUntil([&] { return ended_.has_value(); }));
    EXPECT_FALSE(ended_->succeeded);
    EXPECT_FALSE(FileExists(dir.path() + "failed.doc"));
    EXPECT_EQ(prompts.Messages().back().Text, ended_->failure);
    EXPECT_FALSE(CurrentMainWindow()->IsReportBusy());
    // The run's thread ends right after its end handler.
    EXPECT_TRUE(test::PumpQtUntil([&] { return !page_->ReportRunning(); }));
    EXPECT_EQ(ReadFileBytes(dir.path() + "system.ini").value_or("").find("failed.doc"),
              std::string::npos);
}

// The page in the window: its report's end is told on the page, and the
// report page's line and the file its links open stay that page's.
class NoveltyInWindowTest : public NoveltyWizardPageTest {
protected:
    void SetUp() override {
        NoveltyWizardPageTest::SetUp();
        StartupOptions options;
        options.instanceFolder = InstanceFolder();
        outcome_ = StartKorim(options);
        ASSERT_TRUE(outcome_.runLoop);
        form = outcome_.mainForm.get();
        CurrentMainWindow()->ModelPath.Set(std::string(KORIM_PROGRAM_DIR) + "projmodel/");
        ASSERT_TRUE(test::PumpQtUntil([&] { return test::FirstDisplayDone(*form); }));
        page_ = test::Control<NoveltyWizardPage>(*form, "TabSheet6");
        page_->OnReportEnded = [this,
                                window = page_->OnReportEnded](const TCreatRPtKjcxWord& report) {
            if (window)
                window(report);
            ended_ = ReportEnd{report.Succeeded(), report.OutputFile(), report.FailureText()};
        };
        page_->ClearNoveltyCookies();
    }
    void TearDown() override {
        if (const auto report = page_ ? page_->KjcxWordReport() : nullptr)
            test::PumpQtUntil([&] { return report->Finished(); });
        if (page_)
            page_->ClearNoveltyCookies();
        page_ = ownPage_.get();
        outcome_ = StartupOutcome();
        NoveltyWizardPageTest::TearDown();
    }

    TMainForm* form = nullptr;

private:
    StartupOutcome outcome_;
};

TEST_F(NoveltyInWindowTest, TheSearchStrategyIsShownInTheExpressionPane) {
    page_->chaxinqRzEdt->setText(ToQString("lithium 隔膜"));
    Search(page_->DochaxinqBtn, page_->chaxinqWebBrowser);
    auto* expressions = test::Control<QPlainTextEdit>(*form, "ExpressMemo");
    auto* information = test::Control<QPlainTextEdit>(*form, "InfoMemo");
    ASSERT_TRUE(test::PumpQtUntil([&] {
        return expressions->toPlainText().contains(ToQString("当前检索策略：lithium 隔膜"));
    }));
    EXPECT_FALSE(information->toPlainText().contains(ToQString("当前检索策略")));
    // Its tab is selected, its memo in front of the process pane.
    EXPECT_EQ(test::Control<QTabBar>(*form, "InfoTabControl")->currentIndex(),
              static_cast<int>(MemoTab::Express));
    EXPECT_EQ(test::Control<QStackedWidget>(*form, "LowerStack")->currentWidget(), expressions);
}

TEST_F(NoveltyInWindowTest, TheReportTellsItsEndOnItsOwnPage) {
    PromptScript prompts;
    MainWindow& core = *CurrentMainWindow();
    // A report of the report page ended before.
    const std::string earlier = dir.path() + "主题报告.doc";
    core.LastRptFile.Set(earlier);
    core.ShowCompletionHint("报告[" + earlier + "]生成完毕!");
    const std::string reportFolder = form->Saver->SaveFolder;

    test::Control<QToolButton>(*form, "ChaxinTBtn")->click();
    page_->startChaXinBtn->click();
    page_->chaxinqRzEdt->setText(ToQString("lithium 隔膜"));
    Search(page_->DochaxinqBtn, page_->chaxinqWebBrowser);
    Tick(page_->chaxinqWebBrowser, 2);
    EXPECT_TRUE(page_->ReportEndBar->isHidden());
    const std::string chosen = reportFolder + "查新";
    MakeReport(page_->makeqReportBtn, prompts, chosen);
    ASSERT_TRUE(ended_.has_value());
    ASSERT_TRUE(ended_->succeeded);
    const std::string doc = chosen + ".doc";
    EXPECT_EQ(prompts.FileDialogs().back().Folder, reportFolder);

    // The novelty page says so, with links on its file.
    EXPECT_TRUE(page_->ReportEndBar->isVisible());
    EXPECT_EQ(page_->ReportEndBar->FullText(), "查新报告[" + doc + "]生成完毕!");
    test::OpenRecorder opened;
    emit page_->ReportEndBar->OpenLink->linkActivated(QStringLiteral("#"));
    ASSERT_EQ(opened.Requests().size(), 1u);
    EXPECT_EQ(opened.Requests()[0].target, ToSystemPath(doc));
    // The report page's line and file stay its own.
    EXPECT_EQ(test::Control<CompletionBar>(*form, "CompletionHint")->FullText(),
              "报告[" + earlier + "]生成完毕!");
    EXPECT_EQ(core.LastRptFile.Get(), earlier);
    // The home page's list has the report, the newest first.
    ASSERT_GT(test::Control<ReportHistoryGrid>(*form, "Repor_list")->rowCount(), 0);
    EXPECT_EQ(
        FromQString(test::Control<ReportHistoryGrid>(*form, "Repor_list")->item(0, 1)->text()),
        doc);

    // The next report starts without the line of the one before. (Its
    // thread tells its end before it has finished: until then the page
    // refuses another report.)
    ASSERT_TRUE(test::PumpQtUntil([&] { return !page_->ReportRunning(); }));
    // Each click must reach the file dialog; a refusal would leave the
    // queued answer to the next click.
    const auto refusal = [&] {
        const std::vector<MessagePrompt> messages = prompts.Messages();
        return messages.empty() ? std::string() : messages.back().Text;
    };
    size_t asked = prompts.FileDialogs().size();
    prompts.QueueFileName(std::nullopt);
    page_->makeqReportBtn->click();
    ASSERT_EQ(prompts.FileDialogs().size(), asked + 1) << refusal();
    EXPECT_TRUE(page_->ReportEndBar->isVisible()) << "a cancelled report changes nothing";
    ended_.reset();
    asked = prompts.FileDialogs().size();
    prompts.QueueFileName(reportFolder + "查新2");
    page_->makeqReportBtn->click();
    ASSERT_EQ(prompts.FileDialogs().size(), asked + 1) << refusal();
    EXPECT_TRUE(page_->ReportEndBar->isHidden());
    ASSERT_TRUE(test::PumpQtUntil([&] { return ended_.has_value(); }));
}

// The step-4 database list goes when the focus leaves its edit or the list
// for anything else, the tip page below included, and on a press on the
// step's panel; between the edit, its button and the list it stays.
TEST_F(NoveltyInWindowTest, TheDatabaseListGoesWhenTheUserLeavesIt) {
    // The mini portal's window takes the activation when it opens.
    ASSERT_TRUE(
        test::PumpQtUntil([&] { return form->MiniPortal() && form->MiniPortal()->isVisible(); }));
    form->MiniPortal()->close();
    test::Control<QToolButton>(*form, "ChaxinTBtn")->click();
    form->activateWindow();
    ASSERT_TRUE(test::PumpQtUntil([&] { return form->isActiveWindow(); }));
    QWidget* step = page_->chaxinzRzPanel[3];
    page_->Panels->setCurrentWidget(step);
    QLineEdit* edit = page_->CX_DB_Edt;
    QListWidget* list = page_->CX_DB_Lst;
    QToolButton* button = page_->CX_DB_EdtButton;
    QWidget* next = step->findChild<QPushButton*>(QStringLiteral("FourpBtn"));
    auto pressOnPanel = [&] {
        // On the step's caption, which leaves the press to its panel.
        QWidget* caption = step->findChild<QLabel*>(QStringLiteral("PanelCaption"));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2),
                          caption->mapToGlobal(QPointF(2, 2)), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(caption, &press);
    };
    // A click of the user's into the step's tip page below, as the window
    // system hands it to the window, which gives the focus to the view.
    auto clickTipPage = [&] {
        WebBrowser* tip = page_->chaxin_hint[5];
        QWidget* view = tip->focusProxy() ? tip->focusProxy() : tip;
        QWindow* window = form->windowHandle();
        const QPointF at = view->mapTo(form, QRectF(view->rect()).center());
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(type, at, window->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(window, &click);
        }
        EXPECT_TRUE(test::PumpQtUntil([&] { return view->hasFocus(); }))
            << "the tip page never took the focus";
    };
    const struct {
        const char* name;
        std::function<void()> act;
        bool stays;
    } cases[] = {
        {"from the edit to its own button", [&] { button->setFocus(); }, true},
        {"from the edit to the list", [&] { list->setFocus(Qt::MouseFocusReason); }, true},
        {"from the list back to the edit",
         [&] {
             list->setFocus(Qt::MouseFocusReason);
             edit->setFocus(Qt::MouseFocusReason);
         },
         true},
        {"from the edit to the next button", [&] { next->setFocus(Qt::TabFocusReason); }, false},
        {"from the list to the next button",
         [&] {
             list->setFocus(Qt::MouseFocusReason);
             next->setFocus(Qt::MouseFocusReason);
         },
         false},
        {"a press on the panel", pressOnPanel, false},
        {"a click into the tip page below", clickTipPage, false},
        // Arriving from the step before, the focus sits elsewhere.
        {"opened from elsewhere, then a click into the tip page",
         [&] {
             next->setFocus(Qt::MouseFocusReason);
             button->click();
             ASSERT_TRUE(list->isVisible());
             clickTipPage();
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edit->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(edit->hasFocus());
        if (!list->isVisible())
            button->click();
        ASSERT_TRUE(list->isVisible());
        c.act();
        EXPECT_EQ(list->isVisible(), c.stays);
    }
    // The button still takes it away, with the ticked databases in the edit.
    edit->setFocus(Qt::MouseFocusReason);
    if (!list->isVisible())
        button->click();
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(i == 1 ? Qt::Checked : Qt::Unchecked);
    button->click();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(FromQString(edit->text()), FromQString(list->item(1)->text()));
}

} // namespace
} // namespace korim
