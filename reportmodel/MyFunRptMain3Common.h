#pragma once
// Small operations that the analysis-report builders of every kind share, and
// the end handler that counts the run's section threads.
#include "common/settings/SharedRecords.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace korim {

class ReportRun;
class TThread;

class TMyFunRptMain3Common {
public:
    // The run that owns this instance and whose section threads it counts;
    // none for an instance used only for its fragments.
    explicit TMyFunRptMain3Common(ReportRun* run = nullptr);
    TMyFunRptMain3Common(const TMyFunRptMain3Common&) = delete;
    TMyFunRptMain3Common& operator=(const TMyFunRptMain3Common&) = delete;

    ReportRun* Run() const { return run_; }

    // End handler of every section thread of the run, on the user-interface
    // thread, also for a thread whose work threw: counts the end into this
    // instance's run (a listed sender once only) and advances the status-bar
    // progress while that run is the current one.
    void ReportProgressTick(TThread* sender = nullptr);

    // "0" for a whole of 0 or a rounded percentage of 0, else e.g. "25%".
    static std::string PercentText(int part, int whole);
    // Caption of an upper-case class letter of the library classification.
    static std::string ClcCaption(std::string_view letter);
    // Column 1..22 of a class code by its first letter (any case); 0 for none.
    static int ClcColumn(std::string_view code);
    static std::string ClcCodesToCaptions(std::string_view reply);
    static std::string ProductClassCodesToNames(std::string_view reply);
    // Appends one subject-output row read from a Termset reply of classes.
    static void AddSubjectOutputRow(std::string_view reply, TRecXKData& rows);
    static std::string SubjectOutputTableHtml(const TRecXKData& rows);
    static std::string SubjectOutputTableWord(const TRecXKData& rows);
    // The report's title block: a line per given element. The organisation
    // argument only says whether its line is there; the line shows orgNames
    // (the run's organisation names joined by "+").
    static std::string TitleBlockHtml(std::string_view org, std::string_view person,
                                      std::string_view topic, std::string_view fund,
                                      std::string_view discipline, std::string_view orgNames);
    static std::string TitleBlockWord(std::string_view org, std::string_view person,
                                      std::string_view topic, std::string_view fund,
                                      std::string_view discipline, std::string_view orgNames);
    // Without the header marker: the text; with it: the text from the start
    // marker on, or "" when the start marker is missing.
    static std::string SkipReplyHeader(std::string_view text, std::string_view headerMarker,
                                       std::string_view startMarker);
    // "k3.1.1" gives "k3.1.2", "k3.1.9" gives "k3.1.10"; a code not ending in
    // a digit comes back unchanged.
    static std::string NextSectionCode(std::string_view code);
    static std::string PersonRankField(std::string_view db);
    static std::string OrgPersonRankFields(std::string_view db);
    // The TotalHitRec value of a reply as text, "" when it has none.
    static std::string ExtractTotalHitRec(std::string_view reply);

private:
    ReportRun* const run_;
};

// The OnTerminate handler of a section thread: ReportProgressTick of the
// instance of the thread's own run, which it keeps alive (and with it the
// run) until it ran.
std::function<void(TThread&)> BindReportProgressTick(std::shared_ptr<TMyFunRptMain3Common> common);

} // namespace korim
