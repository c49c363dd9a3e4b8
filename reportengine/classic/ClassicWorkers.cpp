#include "reportengine/classic/ClassicWorkers.h"

#include "common/expr/RptFunction.h"
#include "common/mainwindow/MainWindow.h"
#include "common/service/DbCodes.h"
#include "common/service/RequestFailures.h"
#include "common/settings/ReportCodes.h"
#include "common/settings/Settings.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "reportmodel/FiveYearData.h"
#include "reportmodel/RankingTables.h"
#include "reportmodel/ReportFragments.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/SectionDocuments.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace korim {

namespace {

using ExprBuilder = std::string (TRptFunction::*)(std::string_view, std::string_view,
                                                  std::string_view, std::string_view,
                                                  std::string_view, std::string_view);

struct WorkerDatabase {
    const char* caption;
    const char* databases;
    ExprBuilder builder;
    const char* clusterKey; // nullptr: no cluster data
    int firstResultList;    // of its four run result lists
    int totalSlot;          // report order
};

// Adds the requests of this thread that fail within its life to a count.
class FailuresCountedInto {
public:
    explicit FailuresCountedInto(uint64_t& count) : count_(count) {}
    ~FailuresCountedInto() { count_ += tally_.Count(); }
    FailuresCountedInto(const FailuresCountedInto&) = delete;
    FailuresCountedInto& operator=(const FailuresCountedInto&) = delete;

private:
    uint64_t& count_;
    const RequestFailureTally tally_;
};

// Database numbers 1 to 9.
const WorkerDatabase WorkerDatabases[ClassicDatabaseCount] = {
    {"期刊论文", "MDS_qikan", &TRptFunction::JournalExpr, "literInfo", 22, 2},
    {"学位论文", "MDS_XueWei", &TRptFunction::ThesisExpr, "tulk", 14, 3},
    {"会议论文", "MDS_HuiYi", &TRptFunction::ConferenceExpr, "hylwk", 18, 4},
    {"科技成果", "MDS_Vorel", &TRptFunction::AchievementExpr, "vorel", 2, 0},
    {"申请专利", "MDS_ZhuanLi", &TRptFunction::PatentExpr, "zl", 10, 1},
    {"起草标准", "MDS_BiaoZhun", &TRptFunction::StandardExpr, "bz", 6, 5},
    {"政策法规", "MDS_Pesh", &TRptFunction::LawExpr, nullptr, 0, 6},
    {"外文期刊论文", "MDS_enps,MDS_enpsQk", &TRptFunction::ForeignJournalExpr, nullptr, 0, 7},
    {"外文会议论文", "MDS_enps,MDS_enpsHY", &TRptFunction::ForeignConferenceExpr, nullptr, 0, 8},
};

// First result list of each top-output column: achievement, standard,
// patent, thesis, journal, conference.
constexpr int ColumnFirstLists[] = {2, 6, 10, 14, 22, 18};

const WorkerDatabase& DatabaseOf(int database) {
    if (database < 1 || database > ClassicDatabaseCount)
        throw std::out_of_range("no classic database " + IntToStr(database));
    return WorkerDatabases[database - 1];
}

// The combined detailed searches go without the blanks that stand inside the
// quotes next to a bracket.
std::string WithoutQuoteBlanks(const std::string& expression) {
    return ReplaceAll(ReplaceAll(expression, "(\" ", "(\""), " \")", "\")");
}

} // namespace

void TRptFunctionRec::InitFunctionRec() {
    for (std::atomic<bool>& missing : rankingMissing_)
        missing = false;
    if (!lists_) {
        lists_.emplace();
        return;
    }
    for (TStringList& list : *lists_)
        list.Clear();
}

void TRptFunctionRec::MarkRankingMissing(int firstList) {
    if (firstList < 1 || firstList > ListCount)
        throw std::out_of_range("no result list " + IntToStr(firstList));
    rankingMissing_[static_cast<size_t>(firstList)] = true;
}

TStringList& TRptFunctionRec::List(int number) {
    if (!lists_ || number < 1 || number > ListCount)
        throw std::out_of_range("no result list " + IntToStr(number));
    return (*lists_)[static_cast<size_t>(number - 1)];
}

TopOutputLists TRptFunctionRec::Columns(int offset) const {
    TopOutputLists columns;
    if (!lists_)
        return columns;
    for (size_t c = 0; c < columns.size(); ++c) {
        const size_t first = static_cast<size_t>(ColumnFirstLists[c] - 1 + offset);
        columns[c].Names = (*lists_)[first];
        columns[c].Counts = (*lists_)[first + 1];
        columns[c].Missing = rankingMissing_[static_cast<size_t>(ColumnFirstLists[c])];
    }
    return columns;
}

TopOutputLists TRptFunctionRec::Organisations() const {
    return Columns(0);
}

TopOutputLists TRptFunctionRec::Persons() const {
    return Columns(2);
}

const char* ClassicDatabaseCaption(int database) {
    return DatabaseOf(database).caption;
}

int ClassicTotalSlot(int database) {
    return DatabaseOf(database).totalSlot;
}

TClassicDatabaseWorker::TClassicDatabaseWorker(std::shared_ptr<ReportRun> run,
                                               std::shared_ptr<ClassicPass> pass,
                                               std::shared_ptr<TRptFunctionRec> results,
                                               int database, ClassicListWriter writer)
    : run_(std::move(run)), pass_(std::move(pass)), results_(std::move(results)),
      database_(database), writer_(std::move(writer)) {
    DatabaseOf(database_);
}

void TClassicDatabaseWorker::Execute() {
    const ScopedRequestWatch watch(run_->Service());
    CollectDatabase();
    if (run_->StopRequested())
        return;
    // A database the service could not answer is no database without
    // records: the run names it among the parts without data. Its ranking
    // shows in the recommendation tables, which name themselves when they
    // lack it; only the detailed report's database section shows it too.
    const bool overviewFailed = overviewFailures_ > 0;
    const bool sectionFailed =
        overviewFailed || (rankingFailures_ > 0 && pass_->Variant == ClassicVariant::Detailed);
    if (overviewFailed)
        pass_->Failed[static_cast<size_t>(database_ - 1)] = true;
    if (sectionFailed)
        run_->MarkSectionFailed(DatabaseOf(database_).caption);
}

void TClassicDatabaseWorker::CollectDatabase() {
    const WorkerDatabase& db = DatabaseOf(database_);
    const TFiveElement& e = pass_->Elements;
    const bool combined = pass_->Generator == ClassicGenerator::Combined;
    const bool detailed = pass_->Variant == ClassicVariant::Detailed;
    std::string expression;
    std::string reply;
    bool totalFailed = false;
    {
        // The expression's own requests and the total are the overview's.
        const FailuresCountedInto overview(overviewFailures_);
        expression = (run_->Function().*db.builder)(e.OrgText, e.PersonText, e.TopicText,
                                                    e.FundText, e.DisciplineText, {});
        if (combined && detailed)
            expression = WithoutQuoteBlanks(expression);
        pass_->Queries[static_cast<size_t>(database_ - 1)] = expression;

        const std::string kind = !combined && detailed ? pass_->Format : run_->Request.Format;
        const std::string marker = combined && detailed && database_ == 7 ? "0" : "@-kypj";
        const RequestFailureTally totalFailures;
        reply = ClassicSearch(*run_, kind, db.databases, expression, DisplayNum, marker, false, 0);
        totalFailed = totalFailures.Count() > 0;
    }
    // Without its total the database's years are not asked for either, nor
    // its ranking.
    if (totalFailed) {
        const auto index = static_cast<size_t>(database_ - 1);
        pass_->TotalMissing[index] = true;
        // The workers' databases come in the order of the five-year tables.
        MarkFiveYearCountsMissing(run_->FiveYears, DocumentDatabases[index].name);
        if (AsksRanking())
            results_->MarkRankingMissing(db.firstResultList);
    }
    const int total = ReplyTotalHits(reply);
    pass_->Totals[static_cast<size_t>(db.totalSlot)] = total;
    if (total <= 0 || run_->StopRequested())
        return;
    if (detailed)
        WriteDatabaseDetail(expression, reply, total);
    else
        CollectDatabaseData(expression, total);
}

bool TClassicDatabaseWorker::AsksRanking() const {
    const bool simple = pass_->Variant == ClassicVariant::Simple;
    return !pass_->Subject.empty() && DatabaseOf(database_).clusterKey && results_->HasLists() &&
           (simple || pass_->Format == FormatDetailed);
}

std::pair<std::string, std::string>
TClassicDatabaseWorker::RankingTables(const std::string& expression) {
    const WorkerDatabase& db = DatabaseOf(database_);
    const std::string fieldPair = database_ == 2 ? "303,380" : "393,390";
    const std::shared_ptr<ReportRun> run = run_;
    const FailuresCountedInto ranking(rankingFailures_);
    const RequestFailureTally failures;
    const std::string reply = ClusterRequest(db.databases, fieldPair, expression, "DESC", "200",
                                             "2", [run] { return run->StopRequested(); });
    const int first = db.firstResultList;
    // A failed request empties this database's rankings, as in every ranking
    // table.
    std::string organisations =
        TopTermsTable(pass_->Format, reply, db.clusterKey, "Org", results_->List(first),
                      results_->List(first + 1), db.databases, expression);
    std::string persons =
        TopTermsTable(pass_->Format, reply, db.clusterKey, "person", results_->List(first + 2),
                      results_->List(first + 3), db.databases, expression);
    // Lists a failed request left empty are no ranking without names, nor
    // are tables made of them.
    if (failures.Count() > 0) {
        results_->MarkRankingMissing(first);
        return {NoDataHtmlContent, NoDataHtmlContent};
    }
    return {std::move(organisations), std::move(persons)};
}

void TClassicDatabaseWorker::WriteDatabaseDetail(const std::string& expression,
                                                 const std::string& reply, int total) {
    const WorkerDatabase& db = DatabaseOf(database_);
    const bool single = pass_->Generator == ClassicGenerator::SingleElement;
    const std::string caption = db.caption;
    const std::string title = single ? caption : caption + "情况";
    const std::string detailTitle = single ? caption : caption + "详细情况";
    const std::string note = "检索式：(" + pass_->Elements.OrgText + ")";
    const std::string link = SearchPageLink(DbNameToLinkCode(db.databases), expression);
    const std::string& base = pass_->LabelBase;
    TThdSubInit::WorkerLists lists = pass_->Lists.ListsOf(database_);
    const int shown = DisplayNum;

    if (!AsksRanking()) {
        const std::string countLine =
            CountLineItems2(pass_->Format, base, title, link, total, shown);
        AddWebSection(writer_, countLine, note, reply, "h4", lists.A);
        const std::string listing = CountedFiveYearListing(expression);
        if (single)
            AddWebSection(writer_, "", "", listing, "h4", lists.D);
        return;
    }
    writer_.WriteToList(base + detailTitle, "", "h3", lists.A, true);
    const std::string countLine =
        CountLineItems2(pass_->Format, base + ".1", title, link, total, shown);
    AddWebSection(writer_, countLine, note, reply, "h4", lists.A);
    const std::string clusterCaption =
        single ? pass_->Subject + caption : pass_->Subject + "【" + pass_->Label + "】" + caption;
    const auto [organisations, persons] = RankingTables(expression);
    AddWebSection(writer_, base + ".2" + clusterCaption + "较多的机构", "", organisations, "h4",
                  lists.B);
    AddWebSection(writer_, base + ".3" + clusterCaption + "较多的人物", "", persons, "h4", lists.C);
    const std::string listing = CountedFiveYearListing(expression);
    AddWebSection(writer_, base + ".4近5年" + title, "", listing, "h4", lists.D);
}

void TClassicDatabaseWorker::CollectDatabaseData(const std::string& expression, int) {
    if (AsksRanking())
        RankingTables(expression);
    CountedFiveYearListing(expression);
}

std::string TClassicDatabaseWorker::CountedFiveYearListing(const std::string& expression) {
    const FailuresCountedInto overview(overviewFailures_);
    return FiveYearListingFor(*run_, IntToStr(database_), expression);
}

AtomicSetting<int64_t> ClassicWorkersEndWaitMs{10000};

namespace {

// Whether every worker has ended: its run and its end handler are over.
bool AllEnded(const std::vector<std::shared_ptr<TThread>>& workers) {
    return std::all_of(workers.begin(), workers.end(),
                       [](const std::shared_ptr<TThread>& worker) { return worker->Finished(); });
}

// Whether the pass holds the last reference of every worker and each has
// ended: letting go of them then joins their threads, so that none is still
// on its way out (its thread's own objects going) once the pass has returned.
bool AllLeftToThePass(const std::vector<std::shared_ptr<TThread>>& workers) {
    return std::all_of(workers.begin(), workers.end(), [](const std::shared_ptr<TThread>& worker) {
        return worker->Finished() && worker.use_count() == 1;
    });
}

// The workers of a stopped pass end on their own within moments, and those of
// a pass that ran to its end have ended but for their last steps; they are
// looked at every ClassicWorkersEndPollMs of clock time until they are gone,
// or until ClassicWorkersEndWaitMs have passed.
void AwaitWorkersEnd(const std::vector<std::shared_ptr<TThread>>& workers) {
    const uint64_t deadline =
        GetTickCount() +
        static_cast<uint64_t>(std::max<int64_t>(0, ClassicWorkersEndWaitMs.load()));
    while (!AllLeftToThePass(workers) && GetTickCount() < deadline)
        Sleep(ClassicWorkersEndPollMs);
}

} // namespace

bool RunClassicWorkers(const ClassicPage& page, const std::shared_ptr<ClassicPass>& pass,
                       const std::shared_ptr<TRptFunctionRec>& results) {
    ReportRun& run = page.Run();
    pass->Lists.InitSubLists(run);
    // The workers free themselves; the pass holds them too, until it has
    // waited for them (AwaitWorkersEnd).
    std::vector<std::shared_ptr<TThread>> workers;
    for (int database = 1; database <= ClassicDatabaseCount && !run.StopRequested(); ++database) {
        auto worker = TThread::CreateSuspended<TClassicDatabaseWorker>(page.RunPtr(), pass, results,
                                                                       database, page.ListWriter());
        worker->OnTerminate = [runPtr = page.RunPtr()](TThread& sender) {
            runPtr->Window().ClassicWorkerTerminate(*runPtr, sender);
        };
        worker->SetFreeOnTerminate(true);
        workers.push_back(worker);
        worker->Start();
    }
    constexpr int64_t PollMs = 5000;
    const bool ended = run.PollUntil(
        [&] {
            return run.ClassicFinishedCount.load() >= ClassicDatabaseCount || AllEnded(workers);
        },
        PollMs);
    AwaitWorkersEnd(workers);
    return ended;
}

} // namespace korim
