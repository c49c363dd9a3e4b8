/*
 * Defines the person edition of the Word report. Its plan takes the shared person rows and adds
 * the journal-paper and citation searches. Its query rule builds the name, author and citation
 * rows itself. Its key list gives each template key a builder and a progress step, and a citation
 * section turns three stored replies into the t5.x figures and three ranking tables.
 * PersonWordReport ties these into one static WordReportKind. That kind asks again for the paper
 * count and the paper search when they disagree, and stores the author worker's result under
 * p1.1AA.
 */
#include "wordreports/WordReportTables.h"

#include "common/expr/QueryLanguage.h"
#include "common/expr/RptFunction.h"
#include "common/mainwindow/ResultTables.h"
#include "common/service/Replies.h"
#include "common/text/TextHelpers.h"
#include "platform/MemTable.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "reportengine/html/MyFunRptMain3Person.h"
#include "reportengine/sections/ReportPlans.h"
#include "reportmodel/CitationIndicators.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "wordreports/WordQueries.h"
#include "wordreports/WordReportTemplate.h"

#include <algorithm>
#include <numeric>

namespace korim {

namespace {

using Q = PlanQuery;

// Started in batches. The author records go under the name field as pz7.1;
// beyond the shared rows it asks for the journal papers and the citations
// behind the citation figures, and for the media trend over ten years. The
// author-information query stands in for the rows whose query the rule below
// builds itself (p1.1 and the citation rows).
constexpr PlanEdit PersonWordEdits[] = {
    ReplaceRow("p7.1", FullSearchRow("pz7.1", PlanThread::Person, "1", "19", "0", 0, PlanDisplayNum,
                                     false, Q::AuthorInfo)),
    ReplaceRow(FullSearchRow("p1.1", PlanThread::Search, "1", "12", WordListFormat, 0, 1, false,
                             Q::AuthorInfo)),
    ReplaceRow(ClusterRow("p10.1", "十年", "312", "", "200", "3", Q::Media, true)),
    AddAfter("p10.2", FullSearchRow("t5.1_J", PlanThread::Search, "2", "204", "0", 0, 200, false,
                                    Q::Journal)),
    AddAfter("p10.2", FullSearchRow("p11.1", PlanThread::Search, "2", "205", "0", 0, 200, false,
                                    Q::AuthorInfo)),
    AddAfter("p10.2", FullSearchRow("p11.3", PlanThread::Search, "2", "205", "0", 0, 200, false,
                                    Q::AuthorInfo)),
    AddAfter("p10.2", CountRow("p11.3_1", "205", Q::AuthorInfo)),
};

// Counts stored after p2.1.9; the watch request follows the thesis-degree chart.
const SectionPlan& PersonWordPlan() {
    // Static, so the plan is built on first use and shared by every run.
    static const EditionPlan plan(PersonPlanRows(WordListFormat), PersonWordEdits,
                                  {0, "p2.1.9", "p3.2.2"});
    return plan.Plan();
}

// p1.1 and the p11 rows ignore the built query. pz7.1 and p3.1.2 only rename its author field, to
// NAME and FAU. Every other code goes to the shared word query.
std::string PersonWordQuery(TRptFunction& function, std::string_view code, PlanQuery query,
                            std::string built, const TFiveElement& inputs) {
    if (code == "pz7.1")
        return RenameAuthorField(built, "NAME");
    if (code == "p1.1")
        return PersonNameQuery(function, inputs.PersonText, inputs.OrgText);
    if (code == "p3.1.2")
        return RenameAuthorField(built, "FAU");
    if (code == "p11.1")
        return PersonCitedQuery(function, inputs);
    if (code == "p11.3")
        return PersonCitingQuery(function, inputs);
    // Records that match both the citing and the cited expression, each kept in its own brackets
    // and joined by AND.
    if (code == "p11.3_1")
        return "(" + PersonCitingQuery(function, inputs) + ") AND (" +
               PersonCitedQuery(function, inputs) + ")";
    return WordPlanQuery(function, code, query, std::move(built), inputs);
}

// The journal papers' count and the paper search behind the citation figures
// must agree; when they do not, both are asked again.
std::vector<std::string> JournalCheck(const TRptAnalyseGVar& state) {
    // An empty list means the two agree; otherwise both codes are returned to be fetched again.
    if (state.GetSectionInt("p2.1.1") == state.GetTotalHitRec("t5.1_J"))
        return {};
    return {"p2.1.1", "t5.1_J"};
}

// Only an exact "0" between the meta head and the next ",\">" switches to p1.1AA:
// "MDS_Experts=0,\">" falls back, while "MDS_Experts=2,\">" keeps the profile. A reply without the
// meta, or without its end, is used as it stands.
std::string PersonProfile(const TRptAnalyseGVar& state) {
    const std::string profile = state.Content("p1.1");
    constexpr std::string_view Head = "<meta name=\"DbnameCount\" content=\"MDS_Experts=";
    const size_t start = profile.find(Head);
    if (start == std::string::npos)
        return profile;
    const size_t from = start + Head.size();
    const size_t end = profile.find(",\">", from);
    // No expert found: the profile built from the author records instead.
    if (end != std::string::npos && profile.substr(from, end - from) == "0")
        return state.Content("p1.1AA");
    return profile;
}

std::string StoredYearTable(const TRptAnalyseGVar& state, const char* code) {
    return TMyFunFlash::YearCountTableWord(state.Content(code));
}

// The lambda keeps only the pointer, so code must outlive it; the keys below pass string literals.
RunText YearTable(const char* code) {
    return [code](const TRptAnalyseGVar& state) { return StoredYearTable(state, code); };
}

// The person's papers with their times cited, most cited first, and the
// counts alone in the same order.
struct CitedPapers {
    CitationList papers;
    std::vector<long long> counts;
};

} // namespace

// Titles are kept in a sorted list. A reply that fails to parse once its meta is stripped gives an
// empty list. In each REC, the temporary Chinese title elements are used when present and the
// Chinese title elements otherwise. Each title is trimmed and has doubled hyphens collapsed, and
// blank titles are skipped.
TStringList PersonPaperTitles(std::string_view paperReply) {
    TStringList titles;
    titles.SetSorted(true);
    XmlDocument doc;
    if (!doc.LoadXml(StripDbnameCountMeta(paperReply)))
        return titles;
    for (const XmlNode& record : doc.ElementsByTagName("REC")) {
        std::vector<XmlNode> found = record.ElementsByTagName("中文临时标题");
        if (found.empty())
            found = record.ElementsByTagName("中文标题");
        for (const XmlNode& element : found) {
            const std::string title = CollapseDoubleHyphen(Trim(element.FirstChild().Text()));
            if (!title.empty())
                titles.Add(title);
        }
    }
    return titles;
}

namespace {

// An empty table returns empty papers and counts, even when ids has entries.
CitedPapers PaperCitations(std::string_view paperReply) {
    TMemTable table;
    const TStringList ids = FillResultTable(table, paperReply, "REC");
    CitedPapers result;
    if (table.RecordCount() == 0)
        return result;
    table.Sort("ID");
    // Rows are sorted by ID and read from the last one up, so papers are listed from the largest
    // ID down. The ID becomes each paper's count, and "&" in a title becomes "_".
    for (int row = table.RecordCount() - 1; row >= 0; --row)
        result.papers.push_back(
            {ReplaceAll(table.AsString(row, "values"), "&", "_"), table.AsInteger(row, "ID")});
    // Blank ids are skipped and text that is not a number counts as 0. The counts are then sorted
    // largest first, as PersonWordCitationFigures needs.
    for (int i = 0; i < ids.Count(); ++i)
        if (!Trim(ids[i]).empty())
            result.counts.push_back(StrToInt64Def(Trim(ids[i]), 0));
    std::sort(result.counts.begin(), result.counts.end(), std::greater<>());
    return result;
}

// The count of the first entry whose name matches under SameText; 0 when none does.
long long CountOf(const CitationList& list, std::string_view name) {
    for (const CitationEntry& entry : list)
        if (SameText(entry.Name, name))
            return entry.Count;
    return 0;
}

void CitationSection(TWordReportTemplate& page, const TRptAnalyseGVar& state) {
    const std::string papers = StripDbnameCountMeta(state.Content("t5.1_J"));
    const std::string cited = StripDbnameCountMeta(state.Content("p11.1"));
    const std::string citing = StripDbnameCountMeta(state.Content("p11.3"));
    // The person's name with every double quote removed and then trimmed; it is used both to match
    // citing authors and to head the figures.
    const std::string name = Trim(ReplaceAll(state.Elements().PersonText, "\"", ""));

    const TStringList titles = PersonPaperTitles(papers);
    const PersonCitationLists lists =
        CountPersonCitations(cited, citing, titles, CollectRecFieldUnique(cited, name));
    const CitedPapers perPaper = PaperCitations(papers);

    // The h value comes from the cited-title counts and the per-paper counts. The paper count is
    // the number of titles found, and the person's own citations come from the citing-authors
    // entry that matches the name.
    const PersonCitationFigures figures =
        PersonWordCitationFigures(CitationCounts(lists.citedPapers), perPaper.counts,
                                  titles.Count(), CountOf(lists.citingAuthors, name));
    // Eight values in fixed order fill t5.1 to t5.8: name, h, total, papers, the one-decimal
    // average, highest, lowest and self ratio.
    const std::string values[8] = {name,
                                   IntToStr(figures.h),
                                   IntToStr(figures.total),
                                   IntToStr(figures.papers),
                                   OneDecimalRatio(figures.total, figures.papers),
                                   IntToStr(figures.highest),
                                   IntToStr(figures.lowest),
                                   figures.selfRatio};
    // Each value is escaped and wrapped in its own text element before it replaces its
    // placeholder.
    for (int n = 0; n < 8; ++n)
        page.ReplaceText(TextPlaceholder("t5." + IntToStr(n + 1)),
                         "<w:t>" + EscapeMarkup(values[n]) + "</w:t>");

    const auto table = [&page](const char* key, const CitationList& list, const char* first,
                               const char* second) {
        std::string text;
        try {
            text = CitationRankTableWord(list, first, second, 20);
        } catch (const std::exception& e) {
            // This table stays empty; the others are still written.
            ReportFailure(std::string("引用排行表无法生成：") + e.what());
        }
        // Called even after a failure, with empty text, so the section placeholder is always
        // replaced.
        page.FillSectionContent(key, text);
    };
    // The per-paper table comes from the paper reply; the two author tables come from the citation
    // lists.
    table("p11.1", perPaper.papers, "论文题目", "被引次数");
    table("p11.2", lists.citingAuthors, "被引作者", "被引次数");
    table("p11.3", lists.citedAuthors, "引用作者", "引用次数");
}

std::vector<WordKeyRow> PersonKeys() {
    // Geometry "2" turns on WordChart's last flag, as in the organisation edition; every chart
    // here uses id "1".
    const auto chart = [](const char* geometry, const char* type, const char* caption) {
        return WordChart(geometry, type, caption, "1", std::string_view(geometry) == "2");
    };
    const KeyProgress always{0, OverallStep::Always};
    std::vector<WordKeyRow> keys = WordHeadKeys("p");
    const std::vector<WordKeyRow> rest = {
        MadeKey("p1.1", PersonProfile),
        CountCellsKey(),
        MadeChartKey(
            "p2.1.b",
            [](const TRptAnalyseGVar& state) { return TMyFunFlash::DocTypeChartXml(state, "p"); },
            chart("2", "2", "1"), always),
        PlainKey("p3.1.1", YearTable("p3.1.1")),
        PlainKey("p3.1.2",
                 [](const TRptAnalyseGVar& state) {
                     return TMyFunFlash::FirstAuthorTableWord(state.Content("p2.1.1"),
                                                              state.Content("p3.1.2"));
                 }),
        TermChartKey("p3.1.3", chart("2", "3", "期刊分布及发文量")),
        TextKey("p3.1.4", always),
        MadeKey("p3.2.1", YearTable("p3.2.1")),
        TermChartKey("p3.2.2", chart("2", "2", "1")),
        TextKey("p3.2.3", always),
        MadeKey("p3.3.1", YearTable("p3.3.1")),
        TextKey("p3.3.2", always),
        MadeKey("p3.4.1", YearTable("p3.4.1")),
        TextKey("p3.4.2", always),
        MadeKey("p3.5.1", YearTable("p3.5.1")),
        TextKey("p3.5.2", always),
        TextKey("p4.1.1", always),
        TextKey("p4.2.1", always),
        PlainKey(
            "p6.1", [](const TRptAnalyseGVar& state) { return state.Content("p6.1"); }, always),
        StoredChartKey("p7.1", chart("2", "3", "学科分布及发文量")),
        PlainKey(
            "p8.1", [](const TRptAnalyseGVar& state) { return state.Content("p8.1"); }, always),
        StoredChartKey("p10.1", chart("2", "1", "年发文量")),
        TextKey("p10.2", {}, EscapeMediaLinks),
        OwnKey("t5.1", CitationSection, always),
    };
    // The head keys come first, followed by the person keys in the order listed.
    keys.insert(keys.end(), rest.begin(), rest.end());
    return keys;
}

} // namespace

std::string PersonNameQuery(const TRptFunction& function, std::string_view person,
                            std::string_view org) {
    // Every double quote is removed from the NAME part. A non-empty organisation adds an AND
    // clause on ORG, whose quotes are kept.
    std::string query = ReplaceAll(function.QualifyTerms(person, "NAME"), "\"", "");
    if (!org.empty())
        query += " AND (" + function.QualifyTerms(org, "ORG") + ")";
    return query;
}

std::string PersonCitingQuery(TRptFunction& function, const TFiveElement& inputs) {
    // The citing expression is passed through LongAuthorField; the cited expression in
    // PersonCitedQuery is used as built.
    return LongAuthorField(function.CitingExpr(inputs.OrgText, inputs.PersonText, inputs.TopicText,
                                               inputs.FundText, inputs.DisciplineText));
}

std::string PersonCitedQuery(TRptFunction& function, const TFiveElement& inputs) {
    return function.CitedExpr(inputs.OrgText, inputs.PersonText, inputs.TopicText, inputs.FundText,
                              inputs.DisciplineText);
}

PersonCitationFigures PersonWordCitationFigures(const std::vector<long long>& sortedCitedTitles,
                                                const std::vector<long long>& sortedPerPaper,
                                                long long paperCount, long long ownCitations) {
    PersonCitationFigures f;
    // Both vectors must be sorted largest first: highest is taken from the front, and
    // PerPaperHValue gets the per-paper counts together with FirstHValue of the cited-title
    // counts.
    f.h = PerPaperHValue(sortedPerPaper, FirstHValue(sortedCitedTitles));
    f.total = std::accumulate(sortedPerPaper.begin(), sortedPerPaper.end(), 0LL);
    f.papers = paperCount;
    f.highest = sortedPerPaper.empty() ? 0 : sortedPerPaper.front();
    f.lowest = LowestPositiveCount(sortedPerPaper);
    // Own citations times 100 over the total, with one decimal and "%": 3 own citations and a
    // total of 40 give OneDecimalRatio(300, 40) + "%". When highest is 0 the ratio is "0%".
    f.selfRatio =
        (f.highest != 0 ? OneDecimalRatio(ownCitations * 100, f.total) : std::string("0")) + "%";
    return f;
}

const WordReportKind& PersonWordReport() {
    // Built inside a lambda so that fields beyond the aggregate's list can be set before the
    // static is initialised.
    static const WordReportKind kind = [] {
        WordReportKind k{
            ReportKind::Person,
            "p",
            PersonWordTemplate,
            "Person",
            PersonWordPlan(),
            // The same groups as the HTML editions'.
            PersonHtmlReport().refill,
            PersonWordQuery,
            3,
            PlanQuery::Journal,
            true,
            false,
            PersonKeys(),
        };
        k.fullProgressAtEnd = false;
        k.refillStoresCounts = true;
        // JournalCheck runs before the refill and asks again for p2.1.1 and t5.1_J when they
        // disagree.
        k.refillFirst = JournalCheck;
        // The author worker stores what it derives, never its own code.
        k.storedUnder = [](std::string_view code) {
            // pz7.1's result is stored under p1.1AA, which PersonProfile falls back to when no
            // expert is found; every other code is stored under itself.
            return code == "pz7.1" ? std::string("p1.1AA") : std::string(code);
        };
        return k;
    }();
    return kind;
}

} // namespace korim
