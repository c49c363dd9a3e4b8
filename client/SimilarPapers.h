#pragma once
// The similar-paper search without a window: the input checks, the keyword
// tiers and their search expressions, the searches and the report page. The
// page (SimilarPaperPage) runs RunSimilarPaperSearch on a worker thread and
// shows what it wrote.
#include "common/mainwindow/ResultTables.h"
#include "platform/Http.h" // StopPredicate

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

// Placeholder tags of the page's three inputs.
inline constexpr int SimilarTitleTag = 6;
inline constexpr int SimilarClassTag = 7;
inline constexpr int SimilarAbstractTag = 8;

inline constexpr const char* SimilarReportTitle = "相似论文报告";
inline constexpr const char* SimilarReportFileName = "test2.htm";
// The databases the search covers; the service takes one name per search.
inline constexpr const char* SimilarPaperDatabases[] = {"MDS_qikan", "MDS_XueWei", "MDS_HuiYi"};

// The trimmed text of an input; "" while it shows the prompt of its tag.
std::string EffectiveInput(std::string_view text, int tag);

struct SimilarPaperInputs {
    std::string Title;    // effective texts (EffectiveInput)
    std::string FenLei;   // class numbers the user gave, "；"-separated
    std::string Abstract; // trimmed
};
// The message that refuses the inputs before any request; "" when they pass.
std::string CheckSimilarPaperInputs(const SimilarPaperInputs& inputs);

// --- keywords and tiers ---
// A delimited list: items between delimiters; an item also ends at a blank or
// control character outside double quotes. Empty items are dropped.
std::vector<std::string> DelimitedItems(std::string_view text, char delimiter);
// The keywords as the report counts them: the text with "；" read as ";", split
// at ";" and also at blanks and control characters outside double quotes.
// Empty items are dropped: an empty term would end up as an empty search word.
std::vector<std::string> SimilarPaperKeywords(std::string_view autoKey);
// The number of keywords the start check counts: pieces between ";" only.
int CheckedKeywordCount(std::string_view autoKey);
// "", the first class number, or the first two joined with "+".
std::string SimilarPaperClasses(std::string_view autoClass);

struct SimilarPaperTier {
    int Size = 0;        // keywords per combination
    std::string Percent; // "90%", "80%", "67%"...
};
// The tiers for k keywords, in report order (k < 1: none).
std::vector<SimilarPaperTier> SimilarPaperTiers(int keywordCount);
// m / k x 100 without decimals, and "%".
std::string SimilarityPercent(int m, int k);

// The keyword expression of a tier: the first tier joins the whole keyword
// text with "*", the others OR their keyword combinations.
std::string TierKeywordExpression(size_t tierIndex, const SimilarPaperTier& tier,
                                  std::string_view autoKey,
                                  const std::vector<std::string>& keywords);
// The search expression: keywords in title, keywords and abstract; AND the
// classes when there are any.
std::string TierSearchExpression(std::string_view keywordExpression, std::string_view classes);
// The expression as UTF-8 for a search link: control and non-ASCII bytes and
// blank # % * + < > " ' become %XX.
std::string EncodeSimilarQuery(std::string_view expression);
// SearchLinkBase + "401&q=" + the encoded expression, in double quotes so it
// stays one attribute of the count line's link.
std::string SimilarPaperLink(std::string_view expression);

// --- searches and the report ---
struct TierSearch {
    std::string Answer; // program text; "" when the search failed
    int Hits = 0;
    bool Ok = false;
};
using TierSearcher = std::function<TierSearch(const std::string& dbName, const std::string& expr)>;
// One page of DisplayNum records of a database from the report web service.
TierSearch SearchSimilarPapers(const std::string& dbName, const std::string& expr,
                               const StopPredicate& stop);

struct SimilarPaperReport {
    std::string Page; // the whole HTML page, program text
    int Tiers = 0;    // tier sections written
    int FailedSearches = 0;
    bool Stopped = false; // the stop ended it before the last tier
};
// The report of a paper for the extracted keywords and classes.
SimilarPaperReport BuildSimilarPaperReport(const std::string& title, const std::string& autoKey,
                                           const std::string& autoClass, const TierSearcher& search,
                                           const StopPredicate& stop);

// --- the whole run ---
// Asks the guidance service for keywords and classes of a title and abstract.
using KeywordRequester =
    std::function<std::string(const std::string& title, const std::string& abstract)>;
// The guidance service's answer: keywords, then class numbers, each list
// joined by "%"; "" when the request fails.
std::string RequestKeywordsAndClasses(const std::string& title, const std::string& abstract);

struct SimilarPaperOutcome {
    enum class Result { Done, KeywordRequestFailed, FewKeywords, ReportNotWritten, Stopped };
    Result Status = Result::Stopped;
    AutoKeyAndClassBoxes Boxes; // the keywords and classes the service gave
    bool FenLeiWritten = false; // Boxes.EdtFenLei is new
    int Tiers = 0;
    int FailedSearches = 0;
    // What the user is told at the end; "" for nothing.
    std::string Message;
};
// Extracts keywords and classes, searches every tier and writes the report
// page to reportFile. Never throws: an exception becomes a failed outcome.
SimilarPaperOutcome RunSimilarPaperSearch(const SimilarPaperInputs& inputs,
                                          const std::string& reportFile,
                                          const KeywordRequester& requestKeywords,
                                          const TierSearcher& search, const StopPredicate& stop);

} // namespace korim
