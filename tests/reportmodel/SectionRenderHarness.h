#pragma once
// Renders section documents from the stand-in service's answers: a fresh
// service on a free port answers the searches, clusters and chart requests;
// a test main window writes the documents into a temporary folder; the test
// thread is the UI thread. Contents are stored into the run state as the
// section threads store them, and each document is read back and checked.
#include "common/mainwindow/MainWindow.h"
#include "common/service/MyFunIISBase.h"
#include "common/settings/Settings.h"
#include "common/settings/UserInfo.h"
#include "common/text/TextHelpers.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/RankingTables.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/SectionDocuments.h"
#include "tests/support/ReportRunSetup.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiLoop.h"
#include "testservice/SearchReplies.h"
#include "testservice/SectionReplies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace korim::test {

inline constexpr int RenderUserId = 4711;

// Puts a kind's section documents back as they were when the scope ends.
class ScopedSectionDocuments {
public:
    explicit ScopedSectionDocuments(ReportKind kind)
        : kind_(kind), saved_(InstalledSectionDocuments(kind)) {}
    ~ScopedSectionDocuments() { InstallSectionDocuments(kind_, saved_); }
    ScopedSectionDocuments(const ScopedSectionDocuments&) = delete;
    ScopedSectionDocuments& operator=(const ScopedSectionDocuments&) = delete;

private:
    ReportKind kind_;
    SectionKindDocuments saved_;
};

// A driver call and the titles of the files it has to write.
struct DriverCase {
    const char* format;
    const char* code;
    std::vector<std::string> titles;
};

class SectionRenderTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        service.handle("/es/DataFactory.ashx", standin::SectionSearchReply);
        service.handle("/es/RMSClusterFactory.ashx", standin::SectionClusterReply);
        ServiceHost.Set(service.hostAndPort());
        ChartHost.Set(service.hostAndPort());
        PictureHost.Set(service.hostAndPort());
        MaxErrCount = 1;
        ProxyEnabled = false;
        TSysUserInfoRec user;
        user.uid = RenderUserId;
        SysUserInfoRec.Set(user);
        previousWindow_ = CurrentMainWindow();
        SetCurrentMainWindow(window_);
        window_->WinTmpPath.Set(folder_.path());
    }
    void TearDown() override {
        SetCurrentReportRun(nullptr);
        SetCurrentMainWindow(previousWindow_);
        ServiceFixture::TearDown();
    }

    // A fresh run of the kind in the format's format.
    void Begin(ReportKind kind, const std::string& format, const TFiveElement& elements) {
        format_ = format;
        report_ = StartReportRun(window_, elements, kind, format);
        report_->CurJournalQuery.Set("(CN:\"石墨烯\")");
        run_ = report_->StatePtr();
        probes_.clear();
        wholeValues_.clear();
    }
    bool Word() const { return format_ == FormatWord; }
    TRptAnalyseGVar& Run() { return *run_; }
    ReportRun& Report() { return *report_; }

    // --- contents as the section threads store them ---

    // A list search in the format's display format, its record links
    // rewritten as the search threads do.
    std::string Search(const std::string& db, const std::string& htmlFmt,
                       const std::string& wordFmt, const std::string& query) {
        const std::string reply =
            TMyFunIISBase().SearchData("1", db, Word() ? wordFmt : htmlFmt, query, 0, 5, false);
        return RegexReplaceText(
            reply, "aspx\\?q=", std::string("aspx?src=korim") + (Word() ? "&amp;q=" : "&q="));
    }
    std::string Cluster(const std::string& rmsName, const std::string& cName,
                        const std::string& query, const std::string& resultNum = "20",
                        const std::string& cType = "2") {
        return TMyFunIISBase().ClusterData(rmsName, cName, query, "DESC", resultNum, cType);
    }
    // The organisation and person rankings of a database stored under a code
    // and the code after it; the run's ranking lists fill as well.
    void StoreRankings(const std::string& code, const std::string& rmsName,
                       const std::string& query) {
        const ClusterRankingDb* db = FindClusterRankingDb(rmsName);
        if (!db)
            return;
        const std::string reply =
            Cluster(rmsName, TMyFunRptMain3Common::OrgPersonRankFields(rmsName), query, "200");
        const int index = RankingDatabaseIndex(rmsName);
        Store(code,
              TopTermsTable(reply, db->dbKey, "Org", *report_, RankingPair::Organisations, index,
                            db->searchName, query),
              FirstTerm(reply, 0));
        const std::string next = TMyFunRptMain3Common::NextSectionCode(code);
        Store(next,
              TopTermsTable(reply, db->dbKey, "person", *report_, RankingPair::Persons, index,
                            db->searchName, query),
              FirstTerm(reply, 1));
    }
    // The nine document-type counts under prefix "2.1.1" to "2.1.9", and the
    // query of each database for the total table. Probes: the Word chart's
    // picture under its code, the HTML total table and chart blocks.
    void StoreDocTypeCounts(const std::string& prefix, const std::string& query,
                            const std::string& wordChartCode) {
        const char* dbs[] = {"204", "102", "103", "104", "105", "106", "107", "110", "111"};
        for (int i = 0; i < 9; ++i) {
            const std::string reply =
                TMyFunIISBase().SearchData("1", dbs[i], "0", query, 0, 1, false);
            Store(prefix + "2.1." + IntToStr(i + 1), IntToStr(TotalHitRecValue(reply)), "");
            run_->SetDbQuery(i, query);
        }
        const std::string code = prefix + "2.1.9";
        if (Word()) {
            Probe(code, "wordml://" + IntToStr(RenderUserId) + wordChartCode);
        } else {
            Probe(code, "<div name=\"" + prefix + "2.1.a\">");
            Probe(code, "<div name=\"" + prefix + "2.1.b\" class=\"flainb\">");
        }
    }
    // A ten-year section: its year table under the code, its trend chart under
    // the next code.
    void StoreTenYears(const std::string& code, const std::string& rmsName,
                       const std::string& query) {
        const std::string reply = Cluster(rmsName, "十年", query, "200", "3");
        Store(code,
              Word() ? TMyFunFlash::YearCountTableWord(reply)
                     : TMyFunFlash::YearCountTableHtml(reply),
              FirstTerm(reply, 0));
        StoreChartXml(TMyFunRptMain3Common::NextSectionCode(code), TMyFunFlash::TermChartXml(reply),
                      FirstTerm(reply, 0));
    }
    // A ten-year section that stores its chart alone.
    void StoreYearChart(const std::string& code, const std::string& rmsName,
                        const std::string& query) {
        const std::string reply = Cluster(rmsName, "十年", query, "200", "3");
        StoreChartXml(code, TMyFunFlash::TermChartXml(reply), FirstTerm(reply, 0));
    }
    // A search list stored with its first record's title as probe.
    void StoreSearch(const std::string& code, const std::string& db, const std::string& htmlFmt,
                     const std::string& wordFmt, const std::string& query) {
        const std::string reply = Search(db, htmlFmt, wordFmt, query);
        ASSERT_NE(reply.find(Word() ? "<w:p>" : "<li>"), std::string::npos)
            << code << ": no records";
        Store(code, reply, standin::FormattedRecordTitle(Utf8Encode(query), db, 0));
    }
    // A term-count reply stored as it came; probe: its first term as the Flash
    // chart data carries it, or the picture of the Word chart.
    void StoreTermChart(const std::string& code, const std::string& reply,
                        const std::string& shownTermUtf8 = {}) {
        const std::string term = shownTermUtf8.empty() ? FirstTerm(reply, 0) : shownTermUtf8;
        Store(code, reply, ChartProbe(code, term));
    }
    // Chart XML stored as it came.
    void StoreChartXml(const std::string& code, const std::string& xml,
                       const std::string& termUtf8) {
        Store(code, xml, ChartProbe(code, termUtf8));
    }
    void Store(const std::string& code, const std::string& content, const std::string& probeUtf8) {
        run_->AppendContent(code, content);
        if (!probeUtf8.empty())
            probes_[code].push_back(probeUtf8);
    }
    // The code's document shows its value whole, line breaks of the reply's
    // head included.
    void KeepsValueWhole(const std::string& code) { wholeValues_.insert(code); }
    void Probe(const std::string& code, const std::string& probeUtf8) {
        probes_[code].push_back(probeUtf8);
    }
    std::string ChartProbe(const std::string& code, const std::string& termUtf8) const {
        if (Word())
            return "wordml://" + IntToStr(RenderUserId) + code;
        return FormEncode(termUtf8);
    }

    // The n-th Termset block's first term, UTF-8.
    static std::string FirstTerm(const std::string& reply, int block) {
        const std::vector<std::string> blocks = Split(reply, "<Termset>");
        if (static_cast<int>(blocks.size()) <= block + 1)
            return {};
        return Utf8Encode(
            TextBetween("<TermName><![CDATA[", "]]>", blocks[static_cast<size_t>(block) + 1]));
    }

    // --- rendering and reading back ---

    std::string FileOf(const std::string& code) const { return code + (Word() ? ".doc" : ".htm"); }
    // Builds a code's document and returns the file's bytes ("" when missing).
    std::string Render(const SectionBuilder& build, const std::string& code) {
        build(*run_, code, FileOf(code));
        return ReadDocument(FileOf(code));
    }
    std::string ReadDocument(const std::string& fileName) const {
        std::ifstream in(std::filesystem::path(folder_.path() + Utf8Encode(fileName)),
                         std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool DocumentExists(const std::string& fileName) const {
        return std::filesystem::exists(folder_.path() + Utf8Encode(fileName));
    }

    // One line of UTF-8 ending in CR LF, the format's frame, the probes of the
    // code; HTML tables balance, WordML parses.
    void CheckDocument(const std::string& code, const std::string& doc) {
        SCOPED_TRACE(code + " in format " + format_);
        ASSERT_FALSE(doc.empty()) << "no document";
        EXPECT_TRUE(IsValidUtf8(doc));
        ASSERT_GE(doc.size(), 2u);
        EXPECT_EQ(doc.substr(doc.size() - 2), "\r\n");
        // CR LF pairs are gone; a lone line break of a value shown whole still
        // starts a line.
        const std::string body = doc.substr(0, doc.size() - 2);
        if (!wholeValues_.count(code)) {
            EXPECT_EQ(body.find_first_of("\r\n"), std::string::npos) << "more than one line";
        }
        if (Word()) {
            XmlDocument xml;
            EXPECT_TRUE(xml.LoadXmlUtf8(doc)) << xml.ErrorText();
        } else {
            EXPECT_EQ(doc.rfind("<HTML> <head> <meta charset=\"utf-8\">", 0), 0u);
            EXPECT_EQ(Occurrences(doc, "<table"), Occurrences(doc, "</table>"));
            EXPECT_EQ(Occurrences(doc, "<div name="), Occurrences(doc, "</div name="));
        }
        for (const std::string& probe : probes_[code])
            EXPECT_NE(doc.find(probe), std::string::npos) << "missing " << probe;
    }
    // Occurrences in UTF-8 bytes, ignoring ASCII case.
    static size_t Occurrences(const std::string& utf8, const std::string& asciiMarker) {
        std::string lower = utf8;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        size_t n = 0;
        for (size_t at = lower.find(asciiMarker); at != std::string::npos;
             at = lower.find(asciiMarker, at + 1))
            ++n;
        return n;
    }
    bool HasProbes(const std::string& code) const { return probes_.count(code) > 0; }

    // Renders every trigger document of a kind's table in the current format
    // and checks each; returns the codes rendered.
    std::vector<std::string> RenderAll(std::span<const SectionTriggerRow> triggers,
                                       const SectionBuilder& build) {
        std::vector<std::string> rendered;
        const unsigned flag = Word() ? kWordEdition : kHtmlEdition;
        for (const SectionTriggerRow& row : triggers) {
            if ((row.editions & flag) == 0)
                continue;
            CheckDocument(row.code, Render(build, row.code));
            EXPECT_TRUE(HasProbes(row.code)) << row.code << " has no value to look for";
            rendered.push_back(row.code);
        }
        return rendered;
    }

    // Each case in a fresh run of its format.
    void ExpectDriverCases(ReportKind kind, const std::vector<DriverCase>& cases) {
        for (const DriverCase& c : cases) {
            SCOPED_TRACE(std::string(c.code) + " " + c.format);
            ExpectDriverFiles(kind, c.format, c.code, c.titles);
        }
    }

    // The names of the files one driver call of a fresh run writes, checking
    // that every title has one file and that all of them share one suffix.
    void ExpectDriverFiles(ReportKind kind, const std::string& format, const std::string& code,
                           const std::vector<std::string>& titles) {
        TempDir folder;
        window_->WinTmpPath.Set(folder.path());
        Begin(kind, format, {});
        window_->WinTmpPath.Set(folder_.path());
        SectionDone(InstalledSectionDocuments(kind), format, Report(), code);
        std::vector<std::string> written;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            written.push_back(Utf8Decode(entry.path().filename().string()));
        ASSERT_EQ(written.size(), titles.size());
        std::vector<std::string> suffixes;
        for (const std::string& title : titles) {
            const auto it =
                std::find_if(written.begin(), written.end(),
                             [&](const std::string& name) { return Pos(title + "_", name) == 1; });
            ASSERT_NE(it, written.end()) << title;
            suffixes.push_back(it->substr(title.size()));
        }
        for (const std::string& suffix : suffixes)
            EXPECT_EQ(suffix, suffixes.front());
    }

    std::shared_ptr<MainWindow> window_ = std::make_shared<MainWindow>();
    TestUiLoop loop_;
    TempDir folder_;
    std::shared_ptr<ReportRun> report_;
    std::shared_ptr<TRptAnalyseGVar> run_; // report_'s run state
    std::string format_;
    std::map<std::string, std::vector<std::string>> probes_;
    std::set<std::string> wholeValues_;

private:
    ScopedSettings settings_;
    std::shared_ptr<MainWindow> previousWindow_;
};

} // namespace korim::test
