#pragma once
// The HTML novelty report of the one-screen novelty form: the project
// description, one section per chosen database with recent hits for the
// strategy, and a conclusion. The run works on its own expression builder and
// run object, so it never touches the objects of an analysis report that may
// run meanwhile.
#include "platform/StringList.h"
#include "platform/Thread.h"
#include "reportengine/novelty/NoveltyDatabases.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

class MainWindow;
class ReportRunBase;
class TRptFunction;

// What the form page hands the report, copied when the run starts.
struct NoveltyHtmlInputs {
    std::string TitleCN;
    std::string TitleEN;
    std::string KeyPoints;
    std::string FieldCodes;       // ","-joined
    std::string DatabaseCodes;    // "+"-joined
    std::string DatabaseCaptions; // "+"-joined
    std::string StartYear;
    std::string EndYear;
    std::string Strategy;
};

// The page head and the project block, one text; user text is HTML-escaped.
std::string NoveltyReportHead(const NoveltyHtmlInputs& inputs, const std::string& date);
// The closing lines; the "nothing found" sentence only when no database had hits.
TStringList NoveltyConclusion(bool anyHits, std::string_view strategy,
                              std::string_view dataSourceNote);

// The section of one database: the count heading and the service's record list
// followed by "<hr>"; empty for an unknown code or no hits. hits gets the count.
// The heading and the record list are written as two sections of the window's
// writer, each moving its progress bar up by one while it stands below 98.
TStringList NoveltyDatabaseSection(MainWindow& window, TRptFunction& function,
                                   const NoveltyHtmlInputs& inputs, const std::string& code,
                                   const std::string& format, int& hits);

// Appends the section lists in their order. In each non-empty section the
// number placeholder "9999" that the service's record list carries gets the
// running section number (one per section). The section's count line (its
// "<h4>" heading) is never renumbered, nor is a hit count of 9999 elsewhere.
void MergeNoveltySections(TStringList& report, const std::vector<TStringList>& sections);

// The report thread. Started by the form page after it entered the busy state;
// it ends the busy state itself in every case. show is called on the UI thread
// with the file whenever a new state of the report was written.
class TCreatRPtKjcx : public TThread {
public:
    using ShowReport = std::function<void(const std::string& file)>;

    // The file written: outputFolder + "TempRptKjcx.htm".
    std::string OutputFile() const { return outputFile_; }
    // Whether the whole report was written.
    bool Succeeded() const { return succeeded_.load(); }
    void RequestStop();

protected:
    TCreatRPtKjcx(std::shared_ptr<MainWindow> window, NoveltyHtmlInputs inputs,
                  const std::string& outputFolder, ShowReport show);
    friend class TThread;
    void Execute() override;

private:
    void WriteReportHead();
    void WriteConclusion(bool anyHits);
    bool SaveAndShow();

    std::shared_ptr<MainWindow> window_;
    const NoveltyHtmlInputs inputs_;
    const std::string kind_ = "2";
    const std::string outputFile_;
    ShowReport show_;
    std::shared_ptr<ReportRunBase> run_;
    TStringList lines_;
    std::atomic<bool> succeeded_{false};
};

} // namespace korim
