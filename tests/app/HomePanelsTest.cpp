/*
 * Checks the home page's list code at two levels. Free functions that turn service replies into
 * grid rows, build attention addresses and pick the watch subject for a kind tab are fed fixed
 * inputs. HomePanels and WatchList are then run against the fixture's service; their answers
 * arrive on the UI thread, so each test pumps Qt until ListsLoading or the static ListLoadsOut
 * count says they were handled. Faults set on the service and a shut-down UI dispatcher check that
 * failed, late or refused answers leave the grids as they were and still let the load count reach
 * zero.
 */
#include "app/home/HomePanels.h"
#include "app/home/ReportViewer.h"
#include "app/home/WatchList.h"
#include "client/HomeLists.h"
#include "common/service/ServicePoster.h"
#include "common/settings/UserInfo.h"
#include "platform/Http.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/Browser.h"
#include "platform/gui/ClockTimer.h"
#include "platform/gui/QtDispatcher.h"
#include "platform/gui/QtText.h"
#include "reportengine/sections/OpeMyGuanZ.h"
#include "tests/app/AppFixture.h"
#include "tests/support/gui/QtTestSupport.h"
#include "testservice/HomeEndpoints.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace korim::test {
namespace {

// Path of the watch-list endpoint; the tests read the fields of the requests recorded for it.
constexpr const char* WatchEndpoint = "/es/AttentionFactory.ashx";

// A count the service gives with a sign (records withdrawn) keeps it.
TEST(HomeListsTest, AnUpdateCountKeepsItsSign) {
    // One database record whose update count is written with a minus sign.
    const std::string reply =
        "<?xml version=\"1.0\"?><UpdateInfo><DB><资源库名称>科技成果库</资源库名称><更新数量>"
        "-120</更新数量><更新日期>2026-11-15</更新日期><当期数量>912345</当期数量></DB>"
        "</UpdateInfo>";
    const std::vector<DatabaseUpdateRow> rows = DatabaseUpdateRows(reply, false);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Name, "科技成果库");
    EXPECT_EQ(rows[0].Updated, "-120");
    EXPECT_EQ(rows[0].Total, "912345");
}

TEST(HomeListsTest, SmallReaders) {
    // The text is split on '%' and counted from zero; field 1 is " b " and comes back trimmed as
    // "b". An index past the last field gives "".
    EXPECT_EQ(PercentFieldAt("a% b %c", 1), "b");
    EXPECT_EQ(PercentFieldAt("a%b", 5), "");
    // An optional leading sign must be followed by at least one digit and nothing else. A lone
    // sign, an empty text, a letter or a decimal point all fail.
    for (const auto& [text, integer] : std::vector<std::pair<const char*, bool>>{{"12", true},
                                                                                 {"-120", true},
                                                                                 {"+3", true},
                                                                                 {"", false},
                                                                                 {"-", false},
                                                                                 {"1a", false},
                                                                                 {"1.5", false}})
        EXPECT_EQ(IsIntegerText(text), integer) << text;
    // The date every unreadable text falls back to in the cases below.
    const DateTime today{2026, 12, 13};
    const struct {
        const char* text;
        const char* shown;
    } dates[] = {
        {"2026/3/5 9:30:00", "2026-03-05"},
        {"2024-02-29", "2024-02-29"},
        {"2023/2/29", "2026-12-13"},
        {"gestern", "2026-12-13"},
        {"", "2026-12-13"},
        {"2026/13/1", "2026-12-13"},
    };
    for (const auto& d : dates)
        EXPECT_EQ(WatchAddedDate(d.text, today), d.shown) << d.text;
}

TEST(HomeListsTest, AttentionAddressKeepsTheQueryWhole) {
    // Fixed host, so the expected addresses can be written out whole.
    SiteHost.Set("site.example:80");
    const struct {
        // The kind digit picks the page: 1, 5, 2 and 3 each have one, and 4, 6 and 9 give an empty
        // address. The text goes into Str percent-encoded (UTF-8 bytes for Chinese), so '&', '=',
        // '?', '#' and '/' cannot end the value early.
        char digit;
        const char* text;
        const char* address;
    } cases[] = {
        {'1', "张明",
         "http://site.example:80/admin/Attention/PersonAttention.aspx?Str="
         "%E5%BC%A0%E6%98%8E&uid=7"},
        {'5', "a&b=c?d",
         "http://site.example:80/admin/Attention/Theme.aspx?Str=a%26b%3Dc%3Fd&uid=7"},
        {'2', "A/B+C#1:2;3'4",
         "http://site.example:80/admin/Attention/OrganAttention.aspx?Str="
         "A%2FB%2BC%231%3A2%3B3%274&uid=7"},
        {'3', "TP 391",
         "http://site.example:80/admin/Attention/SubjectAttention.aspx?Str=TP%20391"
         "&uid=7"},
        {'4', "基金", ""},
        {'6', "x", ""},
        {'9', "x", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AttentionAddress(c.digit, c.text, 7), c.address) << c.text;
    // With '?' and '#' in the text, the address must still hold no '#', exactly one '&' (before
    // uid) and exactly one '?'.
    const std::string withQuestion = AttentionAddress('5', "a?b#c", 7);
    EXPECT_EQ(withQuestion.find('#'), std::string::npos);
    EXPECT_EQ(Split(withQuestion, "&").size(), 2u);
    EXPECT_EQ(Split(withQuestion, "?").size(), 2u) << "only the query's own question mark";
}

TEST(HomeListsTest, AnEntryWithoutAKindDigitKeepsItsRowEmpty) {
    // Four keywords, the second without a kind digit and underscore, each with its own added time.
    const std::string reply =
        "<r><关键词>1_张明</关键词><关键词>旧条目</关键词><关键词>3_TP391</关键词>"
        "<关键词>2_北京大学</关键词><添加时间>2026/3/1 8:00</添加时间>"
        "<添加时间>2026/3/2</添加时间><添加时间>2026/3/3</添加时间>"
        "<添加时间>2026/3/4</添加时间></r>";
    const std::vector<WatchKeywordRow> rows = WatchKeywordRows(reply, DateTime{2026, 12, 13});
    // Only three rows are made. The undigited entry leaves row 1 blank, and the third entry keeps
    // its own time in row 2 and takes number "2", counting only the filled rows.
    ASSERT_EQ(rows.size(), 3u) << "one row for each of the first three entries";
    EXPECT_EQ(rows[0].Number, "1");
    EXPECT_EQ(rows[0].Keyword, "张明");
    EXPECT_EQ(rows[0].Added, "2026-03-01");
    const WatchKeywordRow& empty = rows[1];
    EXPECT_TRUE(empty.Number.empty() && empty.Keyword.empty() && empty.Type.empty() &&
                empty.Added.empty());
    // The third entry stays in the third row, with its own time and the next number.
    EXPECT_EQ(rows[2].Number, "2");
    EXPECT_EQ(rows[2].Keyword, "TP391");
    EXPECT_EQ(rows[2].Type, "学科分析");
    EXPECT_EQ(rows[2].Added, "2026-03-03");
}

TEST(HomeListsTest, AddButtonNeedsARealSubject) {
    // The field's placeholder text; typing it counts the same as typing nothing.
    const std::string prompt = "请输入机构名称";
    const struct {
        int tab;
        const char* text;
        const char* type;
        bool refused;
    } cases[] = {
        {0, "北京大学", "2", false}, {-1, "北京大学", "2", false}, {1, "张明", "1", false},
        {2, "机器学习", "5", false}, {4, "TP391", "3", false},     {3, "基金", "", false},
        {5, "x", "", false},         {0, "   ", "", true},         {1, "请输入机构名称", "", true},
    };
    for (const auto& c : cases) {
        const WatchSubject subject = WatchSubjectForTab(c.tab, c.text, prompt);
        EXPECT_EQ(subject.WatchType, c.type) << c.tab << c.text;
        EXPECT_EQ(!subject.Refusal.empty(), c.refused) << c.tab << c.text;
    }
}

// Gives the signed-in user uid 42, which the requests and the addresses below carry.
class HomePanelsTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        SysUserInfoRec.Update([](TSysUserInfoRec& user) { user.uid = 42; });
    }

    // Adds an entry as a report's add request does.
    void AddWatch(const std::string& kind, const std::string& text) {
        // The same form lines a report's add request builds; the service answers "1" when it
        // accepts them.
        TStringList lines = WatchRequestLines(kind, text, "(" + text + ")", 42);
        HttpClient client;
        EXPECT_EQ(client.Post(service.baseUrl() + WatchListPath, FormBody(lines), FormContentType),
                  "1");
    }

    // The grids fill when the service's answers come in, on the UI thread.
    static void WaitForAnswers(const HomePanels& home) {
        // Each load is asynchronous; the grids are only complete once ListsLoading turns false.
        ASSERT_TRUE(PumpQtUntil([&] { return !home.ListsLoading(); }));
    }

    // A cell with no item reads as "", so rows left blank compare equal to empty text.
    static std::string Cell(const QTableWidget* grid, int row, int column) {
        const QTableWidgetItem* item = grid->item(row, column);
        return item ? FromQString(item->text()) : std::string();
    }
};

TEST_F(HomePanelsTest, HomePanelsAreFilledFromTheService) {
    HomePanels home;
    // The first load gives four rows. RZ_BTN_DBClick then asks for the updated list, whose row
    // count the service defines.
    home.LoadDatabaseUpdates();
    WaitForAnswers(home);
    ASSERT_EQ(home.StrGridDB->rowCount(), 4);
    EXPECT_EQ(Cell(home.StrGridDB, 0, 1), "中文期刊库");
    EXPECT_EQ(Cell(home.StrGridDB, 3, 3), "1200");
    home.RZ_BTN_DBClick();
    WaitForAnswers(home);
    EXPECT_EQ(home.StrGridDB->rowCount(), standin::UpdatedDatabaseCount);

    home.LoadWatchKeywords();
    WaitForAnswers(home);
    // Of the first three entries all start with a kind digit.
    ASSERT_EQ(home.MyGuanZReport->rowCount(), 3);
    EXPECT_EQ(Cell(home.MyGuanZReport, 2, 2), "TP391");
    EXPECT_EQ(Cell(home.MyGuanZReport, 2, 3), "学科分析");
    EXPECT_EQ(Cell(home.MyGuanZReport, 0, 4), "2026-03-01");
    // Column 1 of each watch row holds a checkbox that starts unticked.
    EXPECT_EQ(home.MyGuanZReport->item(0, 1)->checkState(), Qt::Unchecked);

    home.ShowHelpPage();
    home.ShowNewsPage();
    // The browsers take their addresses asynchronously, so the test pumps until both have one.
    PumpQtUntil([&] {
        return !home.HomeHelpWebBrowser->LocationURL().empty() &&
               !home.sKJDTWebBrowser->LocationURL().empty();
    });
    EXPECT_EQ(home.HomeHelpWebBrowser->LocationURL(),
              "http://" + service.hostAndPort() + "/home_help.htm");
    EXPECT_NE(home.sKJDTWebBrowser->LocationURL().find("/home_newslist.aspx"), std::string::npos);

    // The home page as the user sees it, for a look at the layout.
    home.resize(900, 600);
    home.show();
    PumpQtUntil([&] { return !home.HomeHelpWebBrowser->Loading(); });
    // A picture of the laid-out panels for people to look at; the save is not checked.
    home.grab().save(ToQString(std::string(KORIM_PROGRAM_DIR) + "../home-panels.png"));
}

TEST_F(HomePanelsTest, FailedLoadIsShownAndKeepsWhatWasThere) {
    HomePanels home;
    home.LoadDatabaseUpdates();
    WaitForAnswers(home);
    ASSERT_EQ(home.StrGridDB->rowCount(), 4);
    // The next two requests to the user endpoint fail with status 500. The reload must then show
    // one message and keep the four rows already there.
    service.setFault("/es/UserFactory.ashx", ServiceFault::HttpStatus(500).times(2));
    PromptScript prompts;
    home.RZ_BTN_DBClick();
    WaitForAnswers(home);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_FALSE(prompts.Messages()[0].Text.empty());
    EXPECT_EQ(home.StrGridDB->rowCount(), 4);
}

// The grids fill from the newest load: an earlier answer that comes later is
// dropped, and an answer for panels gone meanwhile touches nothing.
TEST_F(HomePanelsTest, OnlyTheNewestLoadFillsItsGrid) {
    constexpr int LateMs = 200;
    // The first request to each endpoint is held back 200 ms, so those answers arrive after the
    // answers to later requests.
    service.setFault("/es/UserFactory.ashx", ServiceFault::Delay(LateMs).times(1));
    service.setFault(WatchEndpoint, ServiceFault::Delay(LateMs).times(1));
    PromptScript prompts;
    // Panels that start a watch load and are destroyed before its delayed answer can arrive.
    auto gone = std::make_unique<HomePanels>();
    gone->LoadWatchKeywords();
    HomePanels home;
    home.LoadDatabaseUpdates();
    // Waits until the first database request has reached the service, so the reload below is the
    // second request and is not delayed.
    ASSERT_TRUE(
        PumpQtUntil([&] { return service.requestsTo("/es/UserFactory.ashx").size() == 1; }));
    gone.reset();
    home.RZ_BTN_DBClick();
    WaitForAnswers(home);
    EXPECT_EQ(home.StrGridDB->rowCount(), standin::UpdatedDatabaseCount);
    // Until the delayed answers came and were handled.
    ASSERT_TRUE(PumpQtUntil([] { return HomePanels::ListLoadsOut() == 0; }));
    EXPECT_EQ(home.StrGridDB->rowCount(), standin::UpdatedDatabaseCount);
    EXPECT_TRUE(prompts.Messages().empty());
}

// A load whose answer the UI's dispatcher refuses, shut down as at the
// program's end, is not counted out for ever: the loads of later panels can
// still be waited for.
TEST_F(HomePanelsTest, ALoadWhoseAnswerTheEndedUiRefusedIsNotOut) {
    // No load may be left over from an earlier test, or the wait below would prove nothing.
    ASSERT_EQ(HomePanels::ListLoadsOut(), 0);
    auto ended = std::make_shared<QtUiDispatcher>();
    ended->Shutdown();
    // SetUiDispatcher returns the dispatcher it replaces; it is put back below before the panels
    // are destroyed.
    const std::shared_ptr<UiDispatcher> running = SetUiDispatcher(ended);
    HomePanels home;
    home.LoadDatabaseUpdates();
    home.LoadWatchKeywords();
    // The refused answers must still count their loads out, or this pump would never see zero.
    EXPECT_TRUE(PumpQtUntil([] { return HomePanels::ListLoadsOut() == 0; }));
    SetUiDispatcher(running);
    // The panels themselves never received an answer, so they stay loading and the grid stays
    // empty.
    EXPECT_TRUE(home.ListsLoading()) << "no answer was taken";
    EXPECT_EQ(Cell(home.StrGridDB, 0, 1), "");
}

TEST_F(HomePanelsTest, WatchSubjectAddedListedOpenedAndRemoved) {
    // Added through the service before the page is opened, so the page lists it next to the
    // entries the service already holds.
    AddWatch("5", "深度学习");
    WatchList page;
    page.act_MyReportExecute();
    // Person: two entries; organisation: two; discipline: one; topic: two.
    const QTableWidget* topics = page.KindGrids[4];
    ASSERT_EQ(topics->rowCount(), 1);
    EXPECT_EQ(Cell(topics, 0, 0), "机器学习");
    EXPECT_EQ(Cell(topics, 0, 1), "深度学习");
    EXPECT_TRUE(page.KindPanels[3]->isHidden()); // no fund entries
    EXPECT_FALSE(page.KindPanels[0]->isHidden());

    // Double-click without a tick does nothing; with one, it opens the tick
    // in a tab of the report viewer, titled by kind and text.
    TFMyReport viewer;
    // The page reaches its viewer through this callable; here it points at the local viewer.
    page.ReportViewer = [&] { return &viewer; };
    // Nothing is ticked yet, so no detail opens and the viewer's show timer stays off.
    page.OpenTickedWatchDetail();
    EXPECT_FALSE(viewer.tmrShow->Enabled());
    page.KindGrids[4]->item(0, 1)->setCheckState(Qt::Checked);
    page.OpenTickedWatchDetail();
    ASSERT_TRUE(PumpQtUntil([&] { return viewer.RzPageC_Report->count() == 1; }));
    EXPECT_EQ(FromQString(viewer.RzPageC_Report->tabText(0)), "科研主题_深度学习");
    auto* browser = viewer.RzPageC_Report->widget(0)->findChild<WebBrowser*>();
    ASSERT_NE(browser, nullptr);
    PumpQtUntil([&] { return !browser->LocationURL().empty(); });
    // The browser shows the address decoded; the encoding is checked above.
    EXPECT_EQ(browser->LocationURL(), "http://" + service.hostAndPort() +
                                          "/admin/Attention/Theme.aspx?Str=深度学习&uid=42");
    // The picked row is set back to -1 after the open.
    EXPECT_EQ(page.WatchPickRow, -1);

    // Deleting leaves a gap until the page is opened again.
    page.KindGrids[4]->item(0, 1)->setCheckState(Qt::Checked);
    // Deleting the ticked entry sends its kind digit and text joined by '_' as AKeywords, compared
    // as UTF-8 below. Its cell is cleared while the grid keeps its layout.
    page.act_CancelGZExecute();
    EXPECT_EQ(Cell(topics, 0, 1), "");
    EXPECT_EQ(Cell(topics, 0, 0), "机器学习");
    const std::vector<ServiceRequest> deletes = service.requestsTo(WatchEndpoint);
    EXPECT_EQ(deletes.back().field("AKeywords"), Utf8Encode("5_深度学习"));
    // After the page is filled again, row 0 column 1 is still empty and column 0 still holds the
    // other entry.
    page.act_MyReportExecute();
    EXPECT_EQ(Cell(page.KindGrids[4], 0, 1), "");
    EXPECT_EQ(Cell(page.KindGrids[4], 0, 0), "机器学习");
}

TEST_F(HomePanelsTest, HomeGridDeletesTickedEntriesAndReloads) {
    HomePanels home;
    std::vector<std::pair<std::string, std::string>> opened;
    // The opener records the caption and text it is given instead of opening a page.
    home.SetWatchPageOpener([&](const std::string& caption, const std::string& text) {
        opened.emplace_back(caption, text);
    });
    home.LoadWatchKeywords();
    WaitForAnswers(home);
    ASSERT_EQ(home.MyGuanZReport->rowCount(), 3);
    // A double-click on row 0 passes that row's kind name and keyword to the opener.
    home.MyGuanZReportDblClickCell(0);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::make_pair(std::string("人物分析"), std::string("张明")));
    // With a kind name the code does not know in column 3, a double-click opens nothing.
    home.MyGuanZReport->item(0, 3)->setText(ToQString("别的类型"));
    home.MyGuanZReportDblClickCell(0);
    EXPECT_EQ(opened.size(), 1u);

    home.LoadWatchKeywords();
    WaitForAnswers(home);
    home.MyGuanZReport->item(0, 1)->setCheckState(Qt::Checked);
    // Deletes the ticked row 0; the grid is then loaded again from the service.
    home.act_CancelExecute();
    WaitForAnswers(home);
    // "x_..." is now among the first three: its row stays empty until the
    // blank rows are removed.
    ASSERT_EQ(home.MyGuanZReport->rowCount(), 3);
    EXPECT_EQ(Cell(home.MyGuanZReport, 0, 2), "北京大学");
    EXPECT_EQ(Cell(home.MyGuanZReport, 1, 2), "TP391");
    for (int column = 0; column < home.MyGuanZReport->columnCount(); ++column)
        EXPECT_EQ(home.MyGuanZReport->item(2, column), nullptr) << column;
    home.RemoveEmptyWatchRows();
    EXPECT_EQ(home.MyGuanZReport->rowCount(), 2);
    // The last watch request is the reload's "attkbi", so the reload happened after the delete.
    EXPECT_EQ(service.requestsTo(WatchEndpoint).back().field("type"), "attkbi");
}

// The buttons of the home page's watch grid and of the watch page run their
// actions when clicked.
TEST_F(HomePanelsTest, ThePanelButtonsRunTheirActions) {
    // The ticked boxes of a grid and all its boxes.
    const auto ticks = [](const QTableWidget* grid) {
        // Only cells with a check-state role count as boxes; the first number counts the ticked
        // ones, the second all of them.
        std::pair<int, int> ticked{0, 0};
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int column = 0; column < grid->columnCount(); ++column)
                if (const QTableWidgetItem* item = grid->item(row, column);
                    item && item->data(Qt::CheckStateRole).isValid()) {
                    ticked.first += item->checkState() == Qt::Checked;
                    ++ticked.second;
                }
        return ticked;
    };

    HomePanels home;
    std::vector<std::string> opened;
    home.SetWatchPageOpener(
        [&](const std::string& caption, const std::string&) { opened.push_back(caption); });
    home.LoadWatchKeywords();
    WaitForAnswers(home);
    ASSERT_GT(ticks(home.MyGuanZReport).second, 0);
    // RzBTN_All ticks every box in the grid.
    home.RzBTN_All->click();
    EXPECT_EQ(ticks(home.MyGuanZReport).first, ticks(home.MyGuanZReport).second);
    // RzBTN_Most calls the opener once, with an empty caption.
    home.RzBTN_Most->click();
    EXPECT_EQ(opened, std::vector<std::string>{""});
    // RzBTN_GZ reloads the grid, which sends an "attkbi" request.
    home.RzBTN_GZ->click();
    WaitForAnswers(home);
    EXPECT_EQ(service.requestsTo(WatchEndpoint).back().field("type"), "attkbi");

    WatchList page;
    page.act_MyReportExecute();
    const QTableWidget* grid = page.KindGrids[0];
    ASSERT_GT(ticks(grid).second, 0);
    // RzBTN_All1 ticks every box in the first kind grid, and RzBTN_UnAll1 clears them all.
    page.RzBTN_All1->click();
    EXPECT_EQ(ticks(grid).first, ticks(grid).second);
    page.RzBTN_UnAll1->click();
    EXPECT_EQ(ticks(grid).first, 0);
    // The count before the click, so the click can be shown to send exactly one request.
    const size_t requests = service.requestsTo(WatchEndpoint).size();
    page.KindGrids[0]->item(0, 0)->setCheckState(Qt::Checked);
    page.RzBTN_GZ1->click();
    EXPECT_EQ(service.requestsTo(WatchEndpoint).size(), requests + 1);
}

} // namespace
} // namespace korim::test
