#include "platform/gui/Browser.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "platform/gui/ClockTimer.h"
#include "platform/gui/QtText.h"
#include "tests/support/NamedCases.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/gui/QtTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <memory>
#include <optional>
#include <string>

namespace korim {
namespace {

using test::PrintTo;
using test::PumpQtUntil;

class BrowserTest : public test::ServiceFixture {
protected:
    // Writes a UTF-8 page into the test folder; returns its path.
    std::string Page(const std::string& name, const std::string& utf8Html) {
        const std::string path = dir.path() + name;
        EXPECT_TRUE(WriteFileBytes(path, utf8Html));
        return path;
    }

    // Loads and waits for the load's end; its outcome.
    bool Load(WebBrowser& browser, const std::string& location) {
        const int before = browser.LoadsEnded();
        browser.Navigate(location);
        EXPECT_TRUE(PumpQtUntil([&] { return browser.LoadsEnded() > before; }));
        return browser.LastLoadOk();
    }

    // The page's title once it is no longer `pending`.
    std::string TitleAfter(WebBrowser& browser, const QString& pending) {
        PumpQtUntil([&] { return browser.title() != pending; });
        return browser.title().toStdString();
    }

    static QWidget* Input(WebBrowser& browser) {
        return browser.focusProxy() ? browser.focusProxy() : &browser;
    }

    // A left click of the person at `at` of the view. The pointer comes
    // there from the view's far corner, where no link is; on a link (`link`
    // given) the click waits until the page shows the link under the pointer,
    // as it has long before a person's press.
    static void Click(WebBrowser& browser, QPoint at = {50, 50}, const QUrl& link = {}) {
        QWidget* target = Input(browser);
        QWebEnginePage* page = browser.page();
        // What the page shows under the pointer, kept with the page from
        // its first click on.
        const char* const shownKey = "testLinkShown";
        if (!page->property(shownKey).isValid()) {
            page->setProperty(shownKey, QUrl());
            QObject::connect(
                page, &QWebEnginePage::linkHovered, page,
                [page, shownKey](const QString& url) { page->setProperty(shownKey, QUrl(url)); });
        }
        const auto shown = [&] { return page->property(shownKey).toUrl(); };
        const auto send = [&](QEvent::Type type, QPoint where, Qt::MouseButton button,
                              Qt::MouseButtons buttons) {
            QMouseEvent event(type, QPointF(where), target->mapToGlobal(QPointF(where)), button,
                              buttons, Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        };
        send(QEvent::MouseMove, {browser.width() - 2, browser.height() - 2}, Qt::NoButton, {});
        // The engine takes the last of moves that come together.
        EXPECT_TRUE(PumpQtUntil([&] { return shown().isEmpty(); }));
        send(QEvent::MouseMove, at, Qt::NoButton, {});
        if (!link.isEmpty()) {
            EXPECT_TRUE(PumpQtUntil([&] { return shown() == link; }))
                << shown().toString().toStdString();
        }
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }

    // A key of the person, pressed and let go.
    static void Key(WebBrowser& browser, Qt::Key key) {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier);
            QApplication::sendEvent(Input(browser), &event);
        }
    }

    static std::string FileUrl(const std::string& path) {
        return QUrl::fromLocalFile(QString::fromStdString(ToSystemPath(path)))
            .toString(QUrl::FullyEncoded)
            .toStdString();
    }

    test::TempDir dir;
};

TEST_F(BrowserTest, ALocalPageLoadsAndItsEndIsSeen) {
    WebBrowser browser;
    browser.resize(400, 300);
    const std::string page = Page("页面.html", Utf8Encode("<html><head><title>本地页面</title>"
                                                          "</head><body>报告</body></html>"));
    bool seen = false;
    browser.OnNextLoadEnd([&](bool ok) { seen = ok; });
    EXPECT_TRUE(Load(browser, page));
    EXPECT_TRUE(seen);
    EXPECT_FALSE(browser.Loading());
    EXPECT_EQ(browser.title().toStdString(), Utf8Encode("本地页面"));
    EXPECT_TRUE(EndsText(".html", browser.LocationURL()));

    // A page of the service loads the same way.
    service.serveBytes("/tip/zhuti.html", "<html><head><title>tip</title></head></html>",
                       "text/html");
    EXPECT_TRUE(Load(browser, url("/tip/zhuti.html")));
    EXPECT_EQ(browser.title().toStdString(), "tip");
}

TEST_F(BrowserTest, ALocalPageCannotReadOtherLocalFiles) {
    WebBrowser browser;
    const std::string secret = Page("secret.txt", "the secret");
    const std::string script = R"(
        <html><head><title>pending</title></head><body><script>
        try {
          var r = new XMLHttpRequest();
          r.onload = function() { document.title = 'read:' + r.responseText; };
          r.onerror = function() { document.title = 'blocked'; };
          r.open('GET', 'secret.txt');
          r.send();
        } catch (e) { document.title = 'blocked'; }
        </script></body></html>)";
    ASSERT_TRUE(Load(browser, Page("reader.html", script)));
    EXPECT_EQ(TitleAfter(browser, QStringLiteral("pending")), "blocked");
}

TEST_F(BrowserTest, ALocalPageShowsRemotePicturesButLoadsNothingElseRemote) {
    service.serveBytes("/makepng/KorimPng/7/chart.png", test::PngPicture(120, 80), "image/png");
    service.serveBytes("/remote.js", "window.korimRemote = true;", "text/javascript");
    service.serveBytes("/remote.css", "body { color: rgb(1, 2, 3); }", "text/css");
    service.serveBytes("/data.txt", "data", "text/plain");
    const std::string picture = Page("local.png", test::PngPicture(30, 20));
    const std::string page = R"(
        <html><head><title>pending</title>
        <script src=")" + url("/remote.js") +
                             R"("></script>
        <link rel="stylesheet" href=")" +
                             url("/remote.css") + R"("></head>
        <body><img id="chart" src=")" +
                             url("/makepng/KorimPng/7/chart.png") + R"(">
        <img id="local" src=")" +
                             FileUrl(picture) + R"("><script>
        window.addEventListener('load', function () {
          var seen = 'chart=' + document.getElementById('chart').naturalWidth +
              ';local=' + document.getElementById('local').naturalWidth +
              ';script=' + (window.korimRemote ? 'ran' : 'no');
          var r = new XMLHttpRequest();
          r.onload = function () { document.title = seen + ';xhr=read'; };
          r.onerror = function () { document.title = seen + ';xhr=blocked'; };
          r.open('GET', ')" + url("/data.txt") +
                             R"(');
          r.send();
        });
        </script></body></html>)";
    WebBrowser browser;
    ASSERT_TRUE(Load(browser, Page("charts.html", page)));
    EXPECT_EQ(TitleAfter(browser, QStringLiteral("pending")),
              "chart=120;local=0;script=no;xhr=blocked");
    EXPECT_EQ(service.requestsTo("/makepng/KorimPng/7/chart.png").size(), 1u);
    for (const char* path : {"/remote.js", "/remote.css", "/data.txt"})
        EXPECT_TRUE(service.requestsTo(path).empty()) << path;
}

TEST_F(BrowserTest, NoPageStartsADownload) {
    service.handle("/files/tool.bin", [](const ServiceRequest&) {
        ServiceReply reply;
        reply.body = "binary";
        reply.contentType = "application/octet-stream";
        reply.headers.push_back({"Content-Disposition", "attachment; filename=tool.bin"});
        return reply;
    });
    std::optional<QWebEngineDownloadRequest::DownloadState> state;
    // Connected after the browser's own handler, so it sees the verdict.
    WebBrowser browser;
    QObject::connect(BrowserProfile(), &QWebEngineProfile::downloadRequested,
                     [&](QWebEngineDownloadRequest* download) { state = download->state(); });
    browser.Navigate(url("/files/tool.bin"));
    ASSERT_TRUE(PumpQtUntil([&] { return state.has_value(); }));
    EXPECT_EQ(*state, QWebEngineDownloadRequest::DownloadCancelled);
}

// A page's script dialogs never open a box: the browser says what was asked
// and gives the answer that changes nothing, so a page of the service can hold
// neither the window nor a batch run.
TEST_F(BrowserTest, AScriptDialogIsAnsweredWithoutABox) {
    // Any box that opens all the same is counted and closed, so the test
    // fails instead of waiting for a person.
    int boxes = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            ++boxes;
            box->close();
        }
    });
    watch.start(20);
    StatusCapture status;
    WebBrowser browser;
    const std::string page = Page("dialogs.html", R"(
        <html><head><title>pending</title></head><body><script>
        alert("hello\nworld");
        const agreed = confirm("sure?");
        const typed = prompt("name?", "x");
        document.title = "done:" + agreed + ":" + typed;
        </script></body></html>)");
    EXPECT_TRUE(Load(browser, page));
    EXPECT_EQ(TitleAfter(browser, QStringLiteral("pending")), "done:false:null");
    EXPECT_EQ(boxes, 0);
    for (const char* said :
         {"alert对话框已由程序应答（确定）：hello world",
          "confirm对话框已由程序应答（取消）：sure?", "prompt对话框已由程序应答（取消）：name?"})
        EXPECT_TRUE(status.Has(StatusKind::Trace, said)) << said;
}

// A script that asks again and again fills no console: each of the first few
// different dialogs takes a line, the rest one line with their count, said
// when the page's load ends. Each dialog is a round trip between the page's
// renderer and the window's thread, which a loaded machine makes slow: a
// flood of thirty shows what one of thousands would.
TEST_F(BrowserTest, RepeatedScriptDialogsAreToldOnceWithTheirCount) {
    StatusCapture status;
    WebBrowser browser;
    const std::string page = Page("flood.html", R"(
        <html><head><title>pending</title></head><body><script>
        for (let i = 0; i < 30; i++) alert("flood");
        for (let i = 0; i < 10; i++) alert("n" + i);
        document.title = "done";
        </script></body></html>)");
    EXPECT_TRUE(Load(browser, page));
    EXPECT_EQ(TitleAfter(browser, QStringLiteral("pending")), "done");
    const std::vector<std::string> said = status.Texts(StatusKind::Trace);
    const auto count = [&](const std::string& text) {
        return std::count_if(said.begin(), said.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    };
    EXPECT_EQ(count("对话框已由程序应答（确定）：flood"), 1);
    for (const char* told : {"：n0", "：n1", "：n2", "：n3"})
        EXPECT_EQ(count(std::string("对话框已由程序应答（确定）") + told), 1) << told;
    EXPECT_EQ(count("：n4"), 0);
    EXPECT_EQ(count("网页脚本又打开了35个对话框，均已由程序应答，不再逐一列出"), 1);
    EXPECT_LT(said.size(), 20u);
}

// The watch of a load that makes no progress, on the stopped clock: the test
// moves the clock one look of the watch at a time and waits for that look.
class PageStallTest : public BrowserTest {
protected:
    static constexpr int64_t Limit = 60000;
    static constexpr int64_t Look = Limit / 12;

    void SetUp() override {
        BrowserTest::SetUp();
        browser.SetStallLimit(Limit);
        watch = browser.findChild<TTimer*>(QStringLiteral("pageStallWatch"));
        ASSERT_NE(watch, nullptr);
        QObject::connect(&browser, &WebBrowser::LoadStalled, [this] { ++stalls; });
    }

    // Starts the load and waits until the watch runs.
    void StartLoad(const std::string& page) {
        browser.Navigate(page);
        ASSERT_TRUE(PumpQtUntil([&] { return browser.Loading() && watch->Enabled(); }));
    }

    // Moves the clock on by one look and waits until the watch has looked.
    void NextLook() {
        const int ticks = watch->Ticks();
        AdvanceClock(Look);
        ASSERT_TRUE(PumpQtUntil([&] { return watch->Ticks() > ticks; }));
    }

    // The number of paragraphs of the page, once its script answers (after
    // everything asked of it before: answers come in order); -1 when it does
    // not answer.
    int Paragraphs() {
        auto count = std::make_shared<int>(-1);
        browser.page()->runJavaScript(QStringLiteral("document.getElementsByTagName('p').length"),
                                      [count](const QVariant& value) { *count = value.toInt(); });
        PumpQtUntil([&] { return *count >= 0; });
        return *count;
    }

    // Waits until the page has grown since the watch last asked it.
    bool PageGrows() {
        const int before = Paragraphs();
        return before >= 0 && PumpQtUntil([&] { return Paragraphs() > before; });
    }

    test::ScopedManualClock clock;
    WebBrowser browser;
    TTimer* watch = nullptr;
    int stalls = 0;
};

// A script that never ends (a fragment of the service's) keeps its page from
// loading: after the limit without progress the load is stopped, ends as
// failed and is told; the browser then shows the next page as usual.
TEST_F(PageStallTest, APageWhoseScriptNeverEndsIsStoppedAfterTheLimit) {
    const int ended = browser.LoadsEnded();
    StartLoad(Page("hung.html", "<html><body><p>report</p><script>document.title='hung';"
                                "for(;;){}</script><p>never</p></body></html>"));
    // Never before the limit without progress, and at the watch's first look
    // from then.
    EXPECT_EQ(test::StillUntilStalled(browser, QStringLiteral("hung"), Limit),
              static_cast<uint64_t>(Limit));
    EXPECT_EQ(stalls, 1);
    EXPECT_FALSE(browser.Loading());
    EXPECT_EQ(browser.LoadsEnded(), ended + 1);
    EXPECT_FALSE(browser.LastLoadOk());
    EXPECT_FALSE(watch->Enabled());

    EXPECT_TRUE(Load(browser, Page("next.html", "<html><head><title>next</title></head></html>")));
    EXPECT_EQ(TitleAfter(browser, QStringLiteral("pending")), "next");
    EXPECT_EQ(stalls, 1);
}

// A page that takes long but keeps going (a picture still on its way while
// the page grows) is never stopped, however long past the limit it loads.
TEST_F(PageStallTest, APageThatLoadsSlowlyButKeepsGoingIsNotStopped) {
    const std::string png = test::PngPicture(40, 30);
    service.serveBytes("/makepng/KorimPng/1/slow.png", png, "image/png");
    service.setFault("/makepng/KorimPng/1/slow.png",
                     ServiceFault::StallMidBody(png, png.size() / 2, 600000));
    StartLoad(Page("slow.html", "<html><body><img src=\"" + url("/makepng/KorimPng/1/slow.png") +
                                    "\"><script>setInterval(function () {"
                                    " document.body.appendChild(document.createElement('p'));"
                                    "}, 5);</script></body></html>"));
    for (int look = 0; look < 2 * Limit / Look; ++look) {
        ASSERT_TRUE(PageGrows());
        NextLook();
    }
    EXPECT_EQ(stalls, 0);
    EXPECT_TRUE(browser.Loading());
}

// A page read whole whose picture's host keeps the connection without an
// answer: after the limit without progress its load is stopped and ends as
// loaded, the page standing without the picture, and no stall is told (its
// scripts still answer, so none of them holds it).
TEST_F(PageStallTest, APageHeldOnlyByAPictureStandsWithoutItAfterTheLimit) {
    const std::string png = test::PngPicture(40, 30);
    service.serveBytes("/makepng/KorimPng/1/held.png", png, "image/png");
    service.setFault("/makepng/KorimPng/1/held.png",
                     ServiceFault::StallMidBody(png, png.size() / 2, 600000));
    const int ended = browser.LoadsEnded();
    StartLoad(Page("held.html", "<html><body><p>report</p><img src=\"" +
                                    url("/makepng/KorimPng/1/held.png") + "\"></body></html>"));
    ASSERT_TRUE(PumpQtUntil([&] { return Paragraphs() == 1; }));
    const uint64_t began = GetTickCount();
    while (browser.Loading() && GetTickCount() - began <= 2 * Limit) {
        NextLook();
        // The watch's look is answered before the clock moves on.
        Paragraphs();
    }
    EXPECT_FALSE(browser.Loading());
    EXPECT_GE(GetTickCount() - began, static_cast<uint64_t>(Limit));
    EXPECT_EQ(stalls, 0);
    EXPECT_EQ(browser.LoadsEnded(), ended + 1);
    EXPECT_TRUE(browser.LastLoadOk());
    EXPECT_EQ(Paragraphs(), 1);
}

// Chinese: the text of a page's language (CJK characters).
bool HasChinese(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

// The captions of the context menu a right click at `at` brings up, as the
// user makes it; the menu is closed again.
QStringList ContextMenuAt(WebBrowser& browser, const QPoint& at) {
    QWidget* target = browser.focusProxy() ? browser.focusProxy() : &browser;
    const QPointF global = target->mapToGlobal(QPointF(at));
    QMouseEvent move(QEvent::MouseMove, QPointF(at), global, Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    QMenu* menu = nullptr;
    PumpQtUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); });
    QStringList captions;
    if (!menu)
        return captions;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            captions << action->text();
    menu->close();
    PumpQtUntil([] { return !QApplication::activePopupWidget(); });
    return captions;
}

TEST_F(BrowserTest, TheContextMenuOffersOnlyWhatFitsAReportPageInChinese) {
    WebBrowser browser;
    browser.resize(400, 300);
    browser.show();
    const std::string page = Page(
        "菜单.html",
        Utf8Encode("<html><body style=\"margin:0\"><p style=\"height:100px;margin:0\">报告正文</p>"
                   "<a href=\"http://127.0.0.1:9/x\" style=\"display:block;height:100px\">"
                   "链接</a></body></html>"));
    ASSERT_TRUE(Load(browser, page));
    const QStringList onText = ContextMenuAt(browser, QPoint(200, 50));
    const QStringList onLink = ContextMenuAt(browser, QPoint(20, 150));
    for (const QStringList& captions : {onText, onLink}) {
        ASSERT_FALSE(captions.isEmpty()) << "no menu came up";
        for (const QString& caption : captions)
            EXPECT_TRUE(HasChinese(caption)) << caption.toStdString();
        // Nothing that leaves the report, saves it or shows its source.
        for (const char* other : {"后退", "前进", "重新加载", "保存", "源"})
            for (const QString& caption : captions)
                EXPECT_FALSE(caption.contains(ToQString(other))) << caption.toStdString();
    }
    EXPECT_EQ(onText, (QStringList{ToQString("复制"), ToQString("全选")}));
    EXPECT_TRUE(onLink.contains(ToQString("复制链接地址")));
}

TEST_F(BrowserTest, APageThatCannotBeReachedIsToldInChinese) {
    WebBrowser browser;
    browser.resize(400, 300);
    // Nothing listens on the discard port.
    EXPECT_FALSE(Load(browser, "http://127.0.0.1:9/"));
    // Answers may come after the test: they write into what they share.
    const auto text = std::make_shared<QString>();
    ASSERT_TRUE(PumpQtUntil([&] {
        browser.page()->toPlainText([text](const QString& shown) { *text = shown; });
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return HasChinese(*text);
    })) << text->toStdString();
}

// A page the program wrote stays where the program put it: whatever its
// content does to move the top frame elsewhere is refused before anything is
// fetched, and told once per load of the page.
struct LeavingPage {
    const char* name;
    // The page's markup that moves it to `away`.
    std::string (*markup)(const std::string& away);
    bool remote; // `away` is the stand-in's, else a local file
};

const LeavingPage LeavingPages[] = {
    {"ScriptToHttp",
     [](const std::string& away) { return "<script>location.href='" + away + "';</script>"; },
     true},
    {"ScriptToFile",
     [](const std::string& away) { return "<script>location.replace('" + away + "');</script>"; },
     false},
    {"MetaRefreshToFile",
     [](const std::string& away) {
         return "<meta http-equiv=\"refresh\" content=\"0;url=" + away + "\">";
     },
     false},
    {"MetaRefreshToHttp",
     [](const std::string& away) {
         return "<meta http-equiv=\"refresh\" content=\"0;url=" + away + "\">";
     },
     true},
    {"FormSent",
     [](const std::string& away) {
         return "<form action=\"" + away +
                "\" method=\"post\"><input name=\"q\" value=\"1\"></form>"
                "<script>document.forms[0].submit();</script>";
     },
     true},
    {"ScriptAfterTheLoad",
     [](const std::string& away) {
         return "<script>addEventListener('load', function () { setTimeout(function () {"
                " location.href = '" +
                away + "'; }, 50); });</script>";
     },
     true},
};

class LeavingPageTest : public BrowserTest, public ::testing::WithParamInterface<LeavingPage> {};

TEST_P(LeavingPageTest, TheReportStaysAndTheRefusalIsToldOncePerLoad) {
    const LeavingPage& c = GetParam();
    service.serveBytes("/away.html", "<html><body>elsewhere</body></html>", "text/html");
    const std::string away =
        c.remote ? url("/away.html")
                 : FileUrl(Page("away.html", "<html><body>elsewhere</body></html>"));
    StatusCapture status;
    WebBrowser browser;
    const std::string report =
        Page("report.html", "<html><head><title>report</title>" + c.markup(away) +
                                "</head><body>报告正文</body></html>");
    EXPECT_TRUE(Load(browser, report));
    const std::string told = "网页内容要求离开报告页面，转到" + away + "，已拒绝，报告页面保持不变";
    ASSERT_TRUE(PumpQtUntil([&] { return status.Has(StatusKind::Trace, told); }))
        << browser.LocationURL();
    // Asked again, as the window's next report or a batch's next job in the
    // same browser would: the report stands, and this load's move is told
    // again, in one line of its own.
    ASSERT_TRUE(PumpQtUntil([&] { return !browser.Loading(); }));
    Load(browser, report);
    ASSERT_TRUE(PumpQtUntil([&] { return !browser.Loading(); }));
    EXPECT_EQ(browser.url(), QUrl::fromLocalFile(QString::fromStdString(ToSystemPath(report))));
    EXPECT_EQ(browser.title().toStdString(), "report");
    EXPECT_TRUE(service.requestsTo("/away.html").empty());
    const auto toldLines = [&] {
        const std::vector<std::string> lines = status.Texts(StatusKind::Trace);
        return std::count(lines.begin(), lines.end(), told);
    };
    EXPECT_TRUE(PumpQtUntil([&] { return toldLines() == 2; })) << toldLines();
}

INSTANTIATE_TEST_SUITE_P(Moves, LeavingPageTest, ::testing::ValuesIn(LeavingPages),
                         test::CaseName());

// The program's own loads and the person's own clicks on a report's links go
// where they lead; a remote page is the web's and follows its own moves.
TEST_F(BrowserTest, TheProgramsLoadsTheUsersLinksAndRemotePagesStillMove) {
    service.serveBytes("/search.html", "<html><head><title>search</title></head></html>",
                       "text/html");
    service.serveBytes("/moving.html",
                       "<html><head><title>moving</title><script>location.href='/search.html';"
                       "</script></head></html>",
                       "text/html");
    WebBrowser browser;
    browser.resize(400, 300);
    browser.show();
    const std::string report =
        Page("links.html", "<html><head><title>links</title></head><body style=\"margin:0\">"
                           "<a href=\"" +
                               url("/search.html") +
                               "\" style=\"display:block;height:100px\">link</a></body></html>");
    ASSERT_TRUE(Load(browser, report));
    Click(browser, {50, 50}, QUrl(ToQString(url("/search.html"))));
    ASSERT_TRUE(PumpQtUntil([&] { return browser.title() == QStringLiteral("search"); }))
        << browser.LocationURL();

    // The program goes back to its report, and then to a remote page that
    // moves on by itself.
    ASSERT_TRUE(Load(browser, report));
    EXPECT_EQ(browser.title().toStdString(), "links");
    browser.Navigate(url("/moving.html"));
    EXPECT_TRUE(PumpQtUntil([&] { return EndsText("/search.html", browser.LocationURL()); }))
        << browser.LocationURL();
}

// How often the trace has a line that starts so.
size_t LinesStarting(const StatusCapture& status, const std::string& head) {
    const std::vector<std::string> lines = status.Texts(StatusKind::Trace);
    return static_cast<size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const auto& line) { return StartsText(head, line); }));
}

const std::string MoveRefused = "网页内容要求离开报告页面，转到";
const std::string WindowRefused = "网页内容要求打开新窗口，转到";

// A press or a key of the person where no link is lets no move of the page
// through: the page's script that moves it then is still the page's own.
TEST_F(BrowserTest, APressOrKeyOffALinkLetsNoMoveThrough) {
    service.serveBytes("/search.html", "<html><head><title>search</title></head></html>",
                       "text/html");
    const test::ScopedManualClock clock;
    WebBrowser browser;
    browser.resize(400, 300);
    browser.show();
    const std::string report =
        Page("pressed.html", "<html><head><title>pressed</title></head><body>text</body></html>");
    ASSERT_TRUE(Load(browser, report));
    StatusCapture status;
    const QUrl search(ToQString(url("/search.html")));
    const auto moveAfter = [&](const std::function<void()>& act) {
        act();
        browser.page()->runJavaScript(QStringLiteral("location.href='%1';").arg(search.toString()));
        EXPECT_TRUE(PumpQtUntil([&] { return browser.RefusedMove(search); }));
    };

    moveAfter([&] { Click(browser, {20, 10}); });
    ASSERT_TRUE(PumpQtUntil([&] {
        return status.Has(StatusKind::Trace,
                          MoveRefused + url("/search.html") + "，已拒绝，报告页面保持不变");
    }));
    moveAfter([&] { Key(browser, Qt::Key_PageDown); });
    moveAfter([&] { Key(browser, Qt::Key_Return); });
    EXPECT_EQ(browser.title().toStdString(), "pressed");
    EXPECT_TRUE(service.requestsTo("/search.html").empty());
    // One line for the page's three tries.
    EXPECT_EQ(LinesStarting(status, MoveRefused), 1u);
}

// A press on a link lets the page move to that link's address, once, within
// five seconds of clock time; a move elsewhere is the page's own.
TEST_F(BrowserTest, APressOnALinkLetsOnlyItsAddressThroughWithinFiveSeconds) {
    for (const char* path : {"/search.html", "/other.html"})
        service.serveBytes(path, "<html><head><title>moved</title></head></html>", "text/html");
    const test::ScopedManualClock clock;
    WebBrowser browser;
    browser.resize(400, 300);
    browser.show();
    // The link's own click goes nowhere: what moves the page is a script.
    const QUrl search(ToQString(url("/search.html")));
    const std::string report =
        Page("pressed.html", "<html><head><title>pressed</title></head><body style=\"margin:0\">"
                             "<a href=\"" +
                                 url("/search.html") +
                                 "\" onclick=\"event.preventDefault()\" "
                                 "style=\"display:block;height:100px\">link</a></body></html>");
    ASSERT_TRUE(Load(browser, report));
    const auto moveTo = [&](const std::string& path) {
        browser.page()->runJavaScript(
            QStringLiteral("location.href='%1';").arg(ToQString(url(path))));
    };

    Click(browser, {50, 50}, search);
    moveTo("/other.html");
    EXPECT_TRUE(
        PumpQtUntil([&] { return browser.RefusedMove(QUrl(ToQString(url("/other.html")))); }));
    AdvanceClock(5001);
    moveTo("/search.html");
    EXPECT_TRUE(PumpQtUntil([&] { return browser.RefusedMove(search); }));
    EXPECT_EQ(browser.title().toStdString(), "pressed");

    Click(browser, {50, 50}, search);
    AdvanceClock(5000);
    moveTo("/search.html");
    EXPECT_TRUE(PumpQtUntil([&] { return browser.title() == QStringLiteral("moved"); }))
        << browser.LocationURL();
    EXPECT_TRUE(service.requestsTo("/other.html").empty());
}

// A link that asks for a new window (the reports' count links) opens its web
// address in the desktop's browser when the person clicks it; the report
// stays, and the embedded browser fetches nothing of it. A link of another
// kind opens nothing, and says so.
TEST_F(BrowserTest, ALinkForANewWindowOpensItsWebAddressInTheDesktopsBrowser) {
    // A click stays the person's however long the engine takes to ask.
    const test::ScopedManualClock clock;
    test::OpenRecorder opened;
    StatusCapture status;
    WebBrowser browser;
    browser.resize(400, 300);
    browser.show();
    // As a report writes it: the query in UTF-8, form-encoded.
    const std::string count = url("/s/R.aspx?src=1001&c=101&q=K%3D%E5%82%A8%E8%83%BD%2A");
    const std::string file = FileUrl(Page("file.html", "<html><body>file</body></html>"));
    const std::string late = url("/s/R.aspx?src=1001&c=101&q=late");
    const std::string report =
        Page("counts.html", "<html><head><title>counts</title></head><body style=\"margin:0\">"
                            "<a HREF=" +
                                count +
                                " TARGET=_BLANK style=\"display:block;height:60px\">(共计 5)</a>"
                                "<a href=\"" +
                                file +
                                "\" target=\"_blank\" style=\"display:block;height:60px\">file</a>"
                                // The click's own window is refused; what its script asks later is
                                // no longer the person's, though it goes where the link leads.
                                "<a href=\"" +
                                late +
                                "\" target=\"_blank\" style=\"display:block;height:60px\" "
                                "onclick=\"event.preventDefault(); window.open('about:blank');"
                                " setTimeout(function () { window.open(this.href); document.title "
                                "= 'late'; }.bind(this), 0);\">"
                                "late</a></body></html>");
    ASSERT_TRUE(Load(browser, report));

    Click(browser, {50, 30}, QUrl(ToQString(count)));
    ASSERT_TRUE(PumpQtUntil([&] { return opened.Requests().size() == 1; }));
    EXPECT_EQ(opened.Requests()[0].kind, OpenRequest::Kind::WebAddress);
    EXPECT_EQ(opened.Requests()[0].target, count);

    Click(browser, {50, 90}, QUrl(ToQString(file)));
    EXPECT_TRUE(PumpQtUntil(
        [&] { return status.Has(StatusKind::Trace, "链接" + file + "不是网页地址，未打开"); }));

    Click(browser, {50, 150}, QUrl(ToQString(late)));
    EXPECT_TRUE(PumpQtUntil([&] { return browser.title() == QStringLiteral("late"); }));
    EXPECT_TRUE(
        PumpQtUntil([&] { return status.Has(StatusKind::Trace, WindowRefused + "about:blank"); }));

    EXPECT_EQ(opened.Requests().size(), 1u);
    EXPECT_EQ(browser.url(), QUrl::fromLocalFile(QString::fromStdString(ToSystemPath(report))));
    EXPECT_TRUE(service.requestsTo("/s/R.aspx").empty());
}

// A window a page's script asks for is refused and told, once per load of
// the page: at its load, from a timer, or at a press that is on no link.
TEST_F(BrowserTest, AScriptsNewWindowIsRefusedAndToldOncePerLoad) {
    test::OpenRecorder opened;
    service.serveBytes("/popup.html", "<html><head><title>popup</title></head></html>",
                       "text/html");
    const std::string popup = url("/popup.html");
    WebBrowser browser;
    browser.resize(400, 300);
    browser.show();
    const std::string report = Page(
        "popup.html",
        "<html><head><title>report</title><script>window.open('" + popup +
            "');"
            "setTimeout(function () { window.open('" +
            popup +
            "'); document.title = 'timer'; }, 50);"
            "</script></head><body style=\"margin:0\"><div style=\"height:100px\" onmousedown=\""
            "window.open('" +
            popup + "'); document.title = 'pressed';\">box</div></body></html>");
    const std::string told = WindowRefused + popup + "，已拒绝";
    StatusCapture status;
    ASSERT_TRUE(Load(browser, report));
    ASSERT_TRUE(PumpQtUntil([&] { return status.Has(StatusKind::Trace, told); }));
    ASSERT_TRUE(PumpQtUntil([&] { return browser.title() == QStringLiteral("timer"); }));
    Click(browser, {50, 50});
    ASSERT_TRUE(PumpQtUntil([&] { return browser.title() == QStringLiteral("pressed"); }));
    EXPECT_EQ(LinesStarting(status, WindowRefused), 1u);

    // The same browser's next page is told again.
    ASSERT_TRUE(Load(browser, report));
    ASSERT_TRUE(PumpQtUntil([&] { return LinesStarting(status, WindowRefused) == 2; }));
    EXPECT_TRUE(opened.Requests().empty());
    EXPECT_TRUE(service.requestsTo("/popup.html").empty());
}

} // namespace
} // namespace korim
