// Saved pages as a user's browser shows them: the archive of a local report
// page and that of a served page are opened offline in the browser engine the
// client embeds, and the page itself tells whether every picture and every
// style arrived.
#include "app/reports/PageArchive.h"
#include "common/pages/MhtWriter.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/gui/Browser.h"
#include "platform/gui/QtDispatcher.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/gui/QtTestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korim {
namespace {

// Longest wait for the engine to load a page or answer a script.
constexpr int DeadlineMs = 60000;

// One application for the whole executable, made before the first page.
class BrowserEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // The engine's sandbox cannot start for root, as in CI.
        if (::geteuid() == 0) {
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                    qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --no-sandbox");
        }
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        static int argc = 1;
        static char name[] = "korim_pagesgui_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new BrowserEnvironment);

// Runs the event loop until Finish is called or the time is up.
class Wait {
public:
    Wait() {
        deadline_.setSingleShot(true);
        QObject::connect(&deadline_, &QTimer::timeout, &loop_, &QEventLoop::quit);
    }
    void Run(int ms = DeadlineMs) {
        if (done_)
            return;
        deadline_.start(ms);
        loop_.exec();
    }
    void Finish() {
        done_ = true;
        loop_.quit();
    }
    bool Done() const { return done_; }

private:
    QEventLoop loop_;
    QTimer deadline_;
    bool done_ = false;
};

// A browser page of its own profile (nothing kept on disk) showing a file.
class OfflinePage {
public:
    OfflinePage() : page_(&profile_) {}

    bool Load(const std::string& file) {
        Wait wait;
        bool ok = false;
        QObject::connect(&page_, &QWebEnginePage::loadFinished, &page_, [&](bool finished) {
            ok = finished;
            wait.Finish();
        });
        page_.load(QUrl::fromLocalFile(QString::fromUtf8(ToSystemPath(file))));
        wait.Run();
        QObject::disconnect(&page_, &QWebEnginePage::loadFinished, nullptr, nullptr);
        return ok;
    }

    // The script's result as the page answers it; a null value when no
    // answer came in time. Scripts run in a world of their own, which the
    // engine allows in saved pages, whose own scripts it blocks.
    QJsonValue Evaluate(const QString& script) {
        auto answer = std::make_shared<QJsonValue>();
        auto wait = std::make_shared<Wait>();
        page_.runJavaScript(script, QWebEngineScript::ApplicationWorld,
                            [answer, wait](const QVariant& value) {
                                *answer = QJsonValue::fromVariant(value);
                                wait->Finish();
                            });
        wait->Run();
        return *answer;
    }

private:
    QWebEngineProfile profile_;
    QWebEnginePage page_;
};

// What the page shows: every picture's natural width (by its id), every CSS
// background picture's (loaded again by address, as the page did), and the
// colour of the element with id "styled". "ready" once all have loaded.
const QString PageReport = QStringLiteral(R"JS(
(function () {
  if (!window.korimBackgrounds) {
    window.korimBackgrounds = [];
    for (const element of document.querySelectorAll('*')) {
      const found = /url\("?([^")]*)"?\)/.exec(getComputedStyle(element).backgroundImage);
      if (found) {
        const picture = new Image();
        picture.src = found[1];
        window.korimBackgrounds.push(picture);
      }
    }
  }
  const pictures = {};
  let ready = true;
  for (const picture of document.images) {
    pictures[picture.id] = picture.naturalWidth;
    ready = ready && picture.complete;
  }
  const backgrounds = [];
  for (const picture of window.korimBackgrounds) {
    backgrounds.push(picture.naturalWidth);
    ready = ready && picture.complete;
  }
  const styled = document.getElementById('styled');
  return {ready: ready, pictures: pictures, backgrounds: backgrounds,
          color: styled ? getComputedStyle(styled).color : ''};
})()
)JS");

// The report page: pictures with Chinese file names, a style sheet imported
// with a url(...) picture of its own, a chart picture from the chart host and
// a logo at a given address.
std::string ReportPage(const std::string& chartUrl, const std::string& logoUrl) {
    return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
           "<title>机构分析报告</title><style>@import url(\"css/报表.css\");</style></head>"
           "<body><h2 id=\"styled\" class=\"title\">总体分析</h2>"
           "<img id=\"picture\" src=\"pic/图表.png\"><img id=\"chart\" src=\"" +
           chartUrl + "\"><img id=\"logo\" src=\"" + logoUrl +
           "\"><div class=\"back\">背景</div></body></html>";
}
const std::string StyleSheet =
    ".title { color: rgb(12, 34, 56); }\n"
    ".back { background-image: url(\"../pic/背景.png\"); width: 40px; height: 30px; }\n";

class MhtOffline : public test::ServiceFixture {
protected:
    // Opens an archive with the stand-in stopped and asks the page what it
    // shows, again with the events of a short while between, until every
    // picture has loaded or failed; nothing when the archive did not load or
    // the page did not answer.
    std::optional<QJsonObject> ShownOffline(const std::string& archive) {
        service.stop();
        OfflinePage page;
        if (!page.Load(archive)) {
            ADD_FAILURE() << "the archive did not load";
            return std::nullopt;
        }
        QDeadlineTimer deadline(DeadlineMs);
        while (true) {
            const QJsonValue answer = page.Evaluate(PageReport);
            if (!answer.isObject()) {
                ADD_FAILURE() << "the page did not answer";
                return std::nullopt;
            }
            const QJsonObject shown = answer.toObject();
            if (shown.value(QStringLiteral("ready")).toBool() || deadline.hasExpired())
                return shown;
            Wait().Run(50);
        }
    }

    // Every picture and style of the report page shows in the archive offline.
    void ExpectShownComplete(const std::string& archive) {
        const std::optional<QJsonObject> answer = ShownOffline(archive);
        ASSERT_TRUE(answer);
        const QJsonObject& shown = *answer;
        const QString text = QString::fromUtf8(QJsonDocument(shown).toJson(QJsonDocument::Compact));
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(shown.value(QStringLiteral("ready")).toBool());
        const QJsonObject pictures = shown.value(QStringLiteral("pictures")).toObject();
        const std::map<QString, int> widths = {{QStringLiteral("picture"), 64},
                                               {QStringLiteral("chart"), 120},
                                               {QStringLiteral("logo"), 24}};
        EXPECT_EQ(pictures.size(), static_cast<qsizetype>(widths.size()));
        for (const auto& [id, width] : widths)
            EXPECT_EQ(pictures.value(id).toInt(), width) << id.toStdString();
        const QJsonArray backgrounds = shown.value(QStringLiteral("backgrounds")).toArray();
        ASSERT_EQ(backgrounds.size(), 1);
        EXPECT_EQ(backgrounds[0].toInt(), 40);
        EXPECT_EQ(shown.value(QStringLiteral("color")).toString(),
                  QStringLiteral("rgb(12, 34, 56)"));
    }

    // The natural width of each picture of an archive shown offline, by its id.
    std::map<QString, int> PicturesShownOffline(const std::string& archive) {
        const std::optional<QJsonObject> shown = ShownOffline(archive);
        if (!shown)
            return {};
        std::map<QString, int> widths;
        const QJsonObject pictures = shown->value(QStringLiteral("pictures")).toObject();
        for (auto it = pictures.begin(); it != pictures.end(); ++it)
            widths[it.key()] = it.value().toInt();
        return widths;
    }

    // The report page in the program's page folder: its picture and style
    // sheet beside it, the logo in a folder of its own inside it by its file
    // address, the chart on the chart host.
    void WriteLocalReport() {
        service.serveBytes("/makepng/KorimPng/7/chart.png", chart, "image/png");
        const std::string folder = dir.path() + "projtemp/";
        ASSERT_TRUE(ForceDirectories(folder + "css"));
        ASSERT_TRUE(ForceDirectories(folder + "pic"));
        ASSERT_TRUE(ForceDirectories(folder + "标志"));
        // The logo by its file address, as a page may name a file of its own.
        const std::string logoUrl =
            "file://" + FromSystemPath(ToSystemPath(folder)) + "标志/标志.png";
        ASSERT_TRUE(WriteFileBytes(LocalReport(),
                                   ReportPage(url("/makepng/KorimPng/7/chart.png"), logoUrl)));
        ASSERT_TRUE(WriteFileBytes(folder + "css/报表.css", StyleSheet));
        ASSERT_TRUE(WriteFileBytes(folder + "pic/图表.png", picture));
        ASSERT_TRUE(WriteFileBytes(folder + "pic/背景.png", background));
        ASSERT_TRUE(WriteFileBytes(folder + "标志/标志.png", logo));
    }
    std::string LocalReport() const { return dir.path() + "projtemp/报告.htm"; }

    // The same report served by the stand-in at "/rpt/报告.htm", by the
    // addresses a browser asks for (UTF-8); the paths served.
    std::vector<std::string> ServeReport() {
        const std::map<std::string, std::pair<std::string, const char*>> files = {
            {"/rpt/%E6%8A%A5%E5%91%8A.htm",
             {ReportPage(url("/makepng/KorimPng/7/chart.png"), "/rpt/pic/%E6%A0%87%E5%BF%97.png"),
              "text/html; charset=gb2312"}},
            {"/rpt/css/%E6%8A%A5%E8%A1%A8.css", {StyleSheet, "text/css; charset=gb2312"}},
            {"/rpt/pic/%E5%9B%BE%E8%A1%A8.png", {picture, "image/png"}},
            {"/rpt/pic/%E8%83%8C%E6%99%AF.png", {background, "image/png"}},
            {"/rpt/pic/%E6%A0%87%E5%BF%97.png", {logo, "image/png"}},
            {"/makepng/KorimPng/7/chart.png", {chart, "image/png"}},
        };
        std::vector<std::string> paths;
        for (const auto& [path, file] : files) {
            service.serveBytes(path, file.first, file.second);
            paths.push_back(path);
        }
        return paths;
    }

    // Shows the page in the client's browser and saves it as the window and
    // the batch run do; true once the archive is written.
    bool SaveAsTheWindowDoes(const std::string& location, const std::string& archive) {
        ScopedQtDispatcher dispatcher;
        WebBrowser browser;
        browser.resize(800, 600);
        Wait loaded;
        browser.OnNextLoadEnd([&](bool) { loaded.Finish(); });
        browser.Navigate(location);
        loaded.Run();
        if (!loaded.Done() || !browser.LastLoadOk())
            return false;
        Wait saved;
        bool ok = false;
        SaveShownPageAsMht(
            browser, archive,
            [&](const MhtSaveResult& result) {
                ok = result.saved && result.missing.empty();
                saved.Finish();
            },
            DeadlineMs);
        saved.Run();
        return ok;
    }

    test::TempDir dir;
    const std::string picture = test::PngPicture(64, 48);
    const std::string chart = test::PngPicture(120, 80);
    const std::string logo = test::PngPicture(24, 24);
    const std::string background = test::PngPicture(40, 30);
};

TEST_F(MhtOffline, ALocalReportPageShowsEveryPictureAndStyle) {
    ASSERT_NO_FATAL_FAILURE(WriteLocalReport());

    const MhtSaveResult saved = SaveBrowserAsMht(LocalReport(), dir.path() + "本地.mht");
    ASSERT_TRUE(saved.saved) << saved.error;
    ASSERT_TRUE(saved.missing.empty()) << saved.missing.front();

    ExpectShownComplete(dir.path() + "本地.mht");
}

TEST_F(MhtOffline, AServedReportPageShowsEveryPictureAndStyle) {
    const std::vector<std::string> served = ServeReport();

    const MhtSaveResult saved = SaveBrowserAsMht(url("/rpt/报告.htm"), dir.path() + "网页.mht");
    ASSERT_TRUE(saved.saved) << saved.error;
    ASSERT_TRUE(saved.missing.empty()) << saved.missing.front();
    for (const std::string& path : served)
        EXPECT_EQ(service.requestsTo(path).size(), 1u) << path;

    ExpectShownComplete(dir.path() + "网页.mht");
}

// A picture-chart report as the batch run saves it: the local page is shown
// in the client's own browser, whose local pages load the chart host's
// pictures, and the window's save writes what it shows as MHT. Opened offline
// in the engine, the archive shows every chart.
TEST_F(MhtOffline, TheClientsBrowserSavesAReportWithItsChartPictures) {
    const std::string wide = test::PngPicture(120, 80);
    const std::string narrow = test::PngPicture(90, 60);
    service.serveBytes("/makepng/KorimPng/7/trend.png", wide, "image/png");
    service.serveBytes("/makepng/KorimPng/7/share.png", narrow, "image/png");
    const std::string page = dir.path() + "TempRpt_1_1.htm";
    ASSERT_TRUE(WriteFileBytes(
        page, "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
              "charset=gb2312\"><title>主题分析报告</title></head><body><h2>趋势</h2>"
              "<img id=\"trend\" src=\"" +
                  url("/makepng/KorimPng/7/trend.png") +
                  "\"><h2>分布</h2><img id=\"share\" src=\"" +
                  url("/makepng/KorimPng/7/share.png") + "\"></body></html>"));

    const std::string archive = dir.path() + "报告.mht";
    ASSERT_TRUE(SaveAsTheWindowDoes(page, archive));

    const std::map<QString, int> widths = PicturesShownOffline(archive);
    EXPECT_EQ(widths, (std::map<QString, int>{{QStringLiteral("share"), 90},
                                              {QStringLiteral("trend"), 120}}));
}

// The report pages of the two tests above, shown in the client's browser and
// saved by the window's save: the browser itself shows a local page's local
// pictures and styles to no one, yet its archive holds them all.
TEST_F(MhtOffline, TheWindowsSaveOfAReportPageShowsEveryPictureAndStyle) {
    ASSERT_NO_FATAL_FAILURE(WriteLocalReport());

    ASSERT_TRUE(SaveAsTheWindowDoes(LocalReport(), dir.path() + "本地.mht"));
    ExpectShownComplete(dir.path() + "本地.mht");
}

TEST_F(MhtOffline, TheWindowsSaveOfAServedPageShowsEveryPictureAndStyle) {
    ServeReport();

    ASSERT_TRUE(SaveAsTheWindowDoes(url("/rpt/报告.htm"), dir.path() + "网页.mht"));
    ExpectShownComplete(dir.path() + "网页.mht");
}

} // namespace
} // namespace korim
