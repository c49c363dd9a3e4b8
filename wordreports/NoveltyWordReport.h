#pragma once
// The Word novelty report: the project description the user entered and the
// records ticked on the service's novelty result page, fetched as WordML,
// numbered and filled into the template "WordKjcx.doc". The run takes a copy of
// every value it reads when it is made, so the wizard can change or empty its
// fields while the report runs.
#include "platform/StringList.h"
#include "platform/Thread.h"

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

class MainWindow;
class ReportRunBase;

// The wizard's values that the report reads.
struct NoveltyValues {
    std::string TitleCN;
    std::string TitleEN;
    std::string Purpose;
    std::string TechPoints;
    std::string KeyPoints;
    std::string Requirements;
    std::string Strategies;
    std::string DatabaseText;
    std::string AllMfn;
    std::string WordFile; // chosen by the user; "" for a temporary name
};

// The novelty agency of the settings.
struct NoveltyAgency {
    std::string CXJG, TXDZ, FZR, LXR, PostCode, Fax, Phone, Mail;
};

// "code=identifiers" lines of a selection value ("name_ids|name_ids"): items
// trimmed, sorted and unique, each split at its last "_".
TStringList NoveltySelectionTable(std::string_view selection);
// "  1. ", " 10. ", "100. ".
std::string NoveltyNumberText(int n);
// The entries of one fetched reply, numbered from first on.
std::vector<std::string> NoveltyRecordEntries(std::string_view reply, int first);
// The template with every placeholder filled in one pass; user text
// XML-escaped and inserted literally, never filled again.
std::string FillKjcxTemplate(std::string_view wordTemplate, const NoveltyValues& values,
                             const NoveltyAgency& agency, const std::vector<std::string>& entries,
                             const std::string& date);

// The report thread. The caller set the novelty busy flag; the run ends the
// busy state itself in every case.
class TCreatRPtKjcxWord : public TThread {
public:
    std::string OutputFile() const { return outputFile_; }
    bool Succeeded() const { return succeeded_.load(); }
    // What the user was told when the run failed.
    std::string FailureText() const;

protected:
    TCreatRPtKjcxWord(std::shared_ptr<MainWindow> window, std::string selection,
                      NoveltyValues values, NoveltyAgency agency, std::string modelPath,
                      const std::string& tempPath);
    friend class TThread;
    void Execute() override;

private:
    void AddDatabaseRecords(const std::string& code);
    void Fail(const std::string& text);

    std::shared_ptr<MainWindow> window_;
    const std::string selection_;
    const NoveltyValues values_;
    const NoveltyAgency agency_;
    const std::string modelPath_;
    std::string outputFile_;
    TStringList table_;
    std::vector<std::string> entries_;
    std::shared_ptr<ReportRunBase> run_;
    std::atomic<bool> succeeded_{false};
    mutable std::mutex failureMutex_;
    std::string failure_;
};

} // namespace korim
