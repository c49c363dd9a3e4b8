#pragma once
// Whole Word reports against the in-process stand-in: every section thread
// runs for real, the clock runs fast, a report thread of the test makes the
// report while the test thread serves as UI thread.
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "reportengine/run/CreatRpt.h"
#include "reportmodel/ReportRun.h"
#include "tests/reportengine/SectionThreadFixture.h"
#include "tests/support/BuilderThread.h"
#include "tests/support/PlatformOverrides.h"
#include "wordreports/MyFunRptMain3KeyWord.h"
#include "wordreports/MyFunRptMain3OrgWord.h"
#include "wordreports/WordReportKind.h"
#include "wordreports/WordReportTemplate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <functional>
#include <string>
#include <thread>

namespace korim::test {

// The program folder of the build, where the templates are installed.
inline std::string WordProgramFolder() {
#ifdef KORIM_PROGRAM_DIR
    return KORIM_PROGRAM_DIR;
#else
    return {};
#endif
}

class WordReportTest : public SectionThreadTest {
protected:
    void SetUp() override {
        SectionThreadTest::SetUp();
        window_->ModelPath.Set(WordProgramFolder() + "projmodel/");
        AddWatchAfterReport = false;
        DataSourceNoteWordXml.Set("<w:p><w:r><w:t>数据来源说明</w:t></w:r></w:p>");
    }

    // Makes the report of a run into a Word file on a thread of its own; the
    // test thread pumps the UI meanwhile and calls whileRunning between its
    // calls. Returns the file's bytes ("" when none); an error of the builder
    // is thrown here.
    template <typename Builder>
    std::string Make(const std::shared_ptr<ReportRun>& run, const std::string& file,
                     const std::function<void()>& whileRunning = nullptr) {
        RunBuilderOnThread(
            loop_,
            [&] {
                PrepareExpressions(*run);
                Builder builder(run, file);
                builder.MakeReport();
                missing_ = builder.MissingSections();
            },
            [&] { run->RequestStop(); }, whileRunning);
        return ReadFileBytes(file).value_or("");
    }

    // Ends a case's report run (stopped first when it did not end by itself)
    // and waits, moving the clock, until it and all its section threads are
    // gone, so that the next case starts with none running.
    template <typename Thread>
    bool EndCaseRun(const Thread& thread, const ReportRun& run, bool ended) {
        if (!ended)
            window_->StopTabRun("1");
        return loop_.PumpUntil([&] {
            AdvanceWhileWaiting(100);
            return thread->Finished() && run.State().Threads().empty();
        });
    }

    // The document as the program's text, after checking it is well-formed
    // WordML.
    static std::string ParsedDocument(const std::string& bytes) {
        XmlDocument document;
        EXPECT_TRUE(document.LoadXmlUtf8(bytes)) << document.ErrorText();
        EXPECT_EQ(document.DocumentElement().NodeName(), "w:wordDocument");
        return Utf8Decode(bytes);
    }

    // No placeholder of the key list is left, the totals table is filled, and
    // no template key at all stands anywhere in the written report.
    static void ExpectEveryKeyFilled(const std::string& doc, const WordReportKind& kind) {
        for (const WordKeyRow& row : kind.keys)
            EXPECT_EQ(doc.find(SectionPlaceholder(row.key)), std::string::npos) << row.key;
        EXPECT_EQ(TextBetween(TableTotalMarker, EndTableTotalMarker, doc).find("{#"),
                  std::string::npos);
        const size_t key = doc.find("{#");
        EXPECT_EQ(key, std::string::npos)
            << doc.substr(key == std::string::npos ? 0 : key, 40) << " in " << kind.templateName;
    }

    // A whole report into a file of the reports folder: well-formed, every key
    // filled, no section missing, the kind's marker set. Returns the document.
    template <typename Builder>
    std::string WholeReport(const std::shared_ptr<ReportRun>& run, const std::string& name,
                            const WordReportKind& kind) {
        const std::string doc = ParsedDocument(Make<Builder>(run, reports_.path() + name));
        EXPECT_TRUE(missing_.empty()) << Join(missing_, ",");
        ExpectEveryKeyFilled(doc, kind);
        EXPECT_NE(doc.find("<!--RptType" + IntToStr(KindCode(kind.kind)) + "-->"),
                  std::string::npos);
        return doc;
    }

    // A topic report on "储能" in format "5" through the report-run thread,
    // into a Word file; returns the thread once it has finished.
    std::shared_ptr<ReportRunThread> RunTopicThroughReportThread(const std::string& wordFile) {
        const auto thread = RunTopicReport("5", reports_.path() + "TempRpt1.htm", wordFile);
        EXPECT_TRUE(thread->Finished());
        return thread;
    }

    TempDir reports_;
    std::vector<std::string> missing_;
};

} // namespace korim::test
