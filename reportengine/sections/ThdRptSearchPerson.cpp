/*
 * Runs one search for the report's person and turns the single reply into several sections, each
 * stored under a fixed code rather than the thread's own key. Only the first store gets the
 * request line. A section whose builder throws is stored empty after an error line to the window's
 * info memo. Once every section is stored, the documents are rendered under the thread's key.
 */
#include "reportengine/sections/ThdRptSearchPerson.h"

#include "common/mainwindow/MainWindow.h"
#include "common/service/MyFunIISBase.h"
#include "reportengine/sections/PersonInfoSections.h"
#include "reportmodel/ReportRun.h"

#include <exception>
#include <functional>
#include <utility>

namespace korim {

namespace {

constexpr const char* DerivedSectionError = "生成聚类数据出错,请重试！";

struct DerivedSection {
    const char* code;
    std::function<std::string()> make;
};

} // namespace

TThdRptSearchPerson::TThdRptSearchPerson(std::shared_ptr<ReportRun> run, const SectionPlanRow& row,
                                         std::string qstr, std::string requestId, bool wordOutput)
    : TSectionThread(std::move(run), row.code, std::move(requestId), "UntMyThdRptSearchPerson"),
      type_(row.type), dbType_(row.dbType), fmtType_(row.fmtType), qstr_(std::move(qstr)),
      pageno_(row.pageno), pagerecno_(row.pagerecno), showup_(row.showup), wordOutput_(wordOutput) {
}

void TThdRptSearchPerson::Work() {
    const std::string reply =
        TMyFunIISBase().SearchData(type_, dbType_, fmtType_, qstr_, pageno_, pagerecno_, showup_);
    // A thread stopped while its search ran stores nothing and renders nothing.
    if (Stopped())
        return;
    // The request line goes in with the first content line.
    std::string requestLine =
        SectionRequestLine(Code(), Code(), {dbType_, fmtType_, qstr_, "1", "1", "true"});

    const std::string person = Run().State().Elements().PersonText;
    std::vector<DerivedSection> sections = {
        {"p1.1AA", [&] { return wordOutput_ ? ProfileListWord(reply) : ProfileListHtml(reply); }},
        {"p6.1", [&] { return CoauthorSection(reply, person); }},
        {"p8.1",
         [&] { return wordOutput_ ? KeywordSectionWord(reply) : KeywordSectionHtml(reply); }},
        {"p7.1", [&] { return SubjectSection(reply); }},
    };
    // Index 1 is "p6.1", so HTML output drops the co-author table; the list must keep that entry
    // second for this erase to hit it.
    if (!wordOutput_)
        sections.erase(sections.begin() + 1);
    for (const DerivedSection& section : sections) {
        std::string content;
        try {
            content = section.make();
        } catch (const std::exception&) {
            // The other sections go on; this one stays empty.
            const std::shared_ptr<MainWindow> window = Run().WindowPtr();
            window->AddInfoLine(window->InfoMemo, DerivedSectionError);
        }
        // std::exchange hands the request line to the first store only: "p1.1AA" carries it and
        // the later codes get an empty line. A false from Store ends the work before rendering.
        if (!Store(section.code, std::exchange(requestLine, {}), content))
            return;
    }
    RenderDocuments(Code());
}

} // namespace korim
