#pragma once
// What the organisation and person section tests share on top of the render
// harness: the stand-in's profile and citation answers, the nine stored
// document-type counts, and the files one driver call writes.
#include "tests/reportmodel/SectionRenderHarness.h"
#include "testservice/SectionRepliesOrgPerson.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korim::test {

// A driver call and the titles of the files it has to write.
struct DriverCase {
    const char* format;
    const char* code;
    std::vector<std::string> titles;
};

class OrgPersonSectionsTest : public SectionRenderTest {
protected:
    void SetUp() override {
        SectionRenderTest::SetUp();
        service.handle("/es/DataFactory.ashx", standin::OrgPersonSectionReply);
    }

    // The nine document-type counts ("o2.1.1".."o2.1.9" for prefix "o") and
    // queries of a run, and what the document-type section shows of them.
    void StoreDocTypeCounts(const std::string& prefix, const std::string& query) {
        const char* countDbs[] = {"204", "102", "103", "104", "105", "106", "107", "110", "111"};
        for (int i = 0; i < 9; ++i) {
            const std::string reply =
                TMyFunIISBase().SearchData("1", countDbs[i], "0", query, 0, 1, false);
            Store(prefix + "2.1." + IntToStr(i + 1), IntToStr(TotalHitRecValue(reply) + 1), "");
            Run().SetDbQuery(i, query);
        }
        const std::string code = prefix + "2.1.9";
        if (Word()) {
            Probe(code, "wordml://" + IntToStr(RenderUserId) + prefix + "2.1.b");
        } else {
            Probe(code, "<div name=\"" + prefix + "2.1.a\">");
            Probe(code, "<div name=\"" + prefix + "2.1.b\" class=");
        }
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
};

} // namespace korim::test
