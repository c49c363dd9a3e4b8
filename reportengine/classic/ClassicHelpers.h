#pragma once
// Small routines of the classic generator and its database workers: the
// five-year listing of one database, the block writer of the workers' lists,
// the cluster request, the two extra sections (media reports, products and
// enterprises), the element join and the kind caption, and the page writer
// that every classic section goes through.
//
// Everything works for one report run: its format code, its window, its stop
// flag and its five-year tables.
#include "common/settings/SharedRecords.h"
#include "platform/Http.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace korim {

class ReportRun;
class TStringList;

// The hit count of a search reply's TotalHitRec meta, whether the service
// wraps its content in a CDATA section or not; 0 when the meta is missing or
// holds no integer.
int ReplyTotalHits(std::string_view reply);

// An element counts as given unless it is blank or holds only blanks between
// its brackets ("( )").
bool ElementGiven(std::string_view text);

// What a run's database workers write with: the run's list writer with the
// run's report file and tab. It holds the run by shared ownership and nothing
// of the report thread, so a worker that outlives its pass writes into no
// freed page. Once the run is stopped nothing more is written.
class ClassicListWriter {
public:
    ClassicListWriter(std::shared_ptr<ReportRun> run, std::string reportFile, std::string tabTag);

    ReportRun& Run() const { return *run_; }
    const std::shared_ptr<ReportRun>& RunPtr() const { return run_; }
    const std::string& ReportFile() const { return reportFile_; }
    const std::string& TabTag() const { return tabTag_; }
    bool Stopped() const;

    // WriteSectionToList into a list; progress: whether the block steps the
    // progress bar.
    void WriteToList(const std::string& title, const std::string& content, const std::string& kind,
                     TStringList& target, bool progress) const;

private:
    std::shared_ptr<ReportRun> run_;
    std::string reportFile_;
    std::string tabTag_;
};

// The classic page of a run: its list writer and the report thread's page
// list, which only the report thread writes.
class ClassicPage : public ClassicListWriter {
public:
    ClassicPage(std::shared_ptr<ReportRun> run, TStringList* pageList, std::string reportFile,
                std::string tabTag);

    TStringList* PageList() const { return pageList_; }
    // The page's writer without the page list: what a worker takes along.
    const ClassicListWriter& ListWriter() const { return *this; }

    // WriteSection into the page list in a format code.
    void Write(const std::string& format, const std::string& title, const std::string& content,
               const std::string& kind, const std::string& headingNote = {}) const;

private:
    TStringList* pageList_;
};

// A search of the run, ended at once when the run is stopped; "" when it
// failed (the failure goes to the status sink).
std::string ClassicSearch(const ReportRun& run, const std::string& kind, const std::string& dbName,
                          const std::string& query, int pageSize, const std::string& formatMarker,
                          bool showUp, int flag);

// The listing of the current year and the four before it: per year its count
// linked to the service's search page and the records. The counts and
// searches are stored in the run's five-year tables under the name.
std::string FiveYearListing(ReportRun& run, const std::string& dbName,
                            const std::string& expression);
// The same by database number "1" to "9"; "" and no search for any other.
std::string FiveYearListingFor(ReportRun& run, const std::string& dbNumber,
                               const std::string& expression);

// One block of a worker's list: the title, the search note (a progress step
// only) and the content, each through WriteSectionToList.
void AddWebSection(const ClassicListWriter& writer, const std::string& title,
                   const std::string& note, const std::string& content, const std::string& kind,
                   TStringList& target);

// "301" to "306" for the six cluster databases (by a part of the lower-cased
// name), "0" for any other.
std::string ClusterNumberOf(std::string_view dbName);
// The organisations and persons of a search; the known cluster databases use
// their own field pair. "" when the request fails or is stopped.
std::string ClusterRequest(const std::string& dbName, const std::string& fieldPair,
                           const std::string& expression, const std::string& sort,
                           const std::string& resultCount, const std::string& clusterType,
                           StopPredicate stop = {});

// The two extra sections: "10" media reports, "13" products and service
// enterprises of the topic; any other code writes nothing, as does a search
// without hits. The combined report numbers them with ClassicSectionNo.
void RecommendedSection(const ClassicPage& page, const std::string& format, const std::string& code,
                        const TFiveElement& elements);
// The single-element reports take the number from nextNumber (called only
// when the section is written) and list the media databases the other way
// round.
void RecommendedSectionOrg(const ClassicPage& page, const std::string& format,
                           const std::string& code, const TFiveElement& elements,
                           const std::function<int()>& nextNumber);

// The given elements' texts (brackets kept) joined by "*"; "" when none is.
std::string JoinElements(const std::string& organisation, const std::string& person,
                         const std::string& topic, const std::string& fund,
                         const std::string& discipline);
// "机构", "人物", "主题", "基金", "学科" for the kinds 1 to 5; "" for any other.
std::string KindCaption(int kind);

} // namespace korim
