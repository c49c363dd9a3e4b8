#pragma once
// What the home page's grids and the watch page show, computed from the
// service's replies without a window, and the requests that fetch them.
#include "platform/Clock.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

// --- the kinds of watch entries ---
struct WatchKind {
    char Digit;
    const char* Caption;       // type caption of the grids
    const char* Word;          // kind word of the watch page
    const char* GroupCaption;  // group caption on the watch page
    const char* AttentionPage; // "" when the service has no attention page
};
inline constexpr int WatchKindCount = 6;
const std::array<WatchKind, WatchKindCount>& WatchKinds();
// The kind of a digit or caption; nullptr when there is none.
const WatchKind* WatchKindOfDigit(char digit);
const WatchKind* WatchKindOfCaption(std::string_view caption);

// --- small readers ---
// The index-th (from 0) "%"-separated field, trimmed; "" past the last.
std::string PercentFieldAt(std::string_view text, int index);
// The whole text reads as an integer (an optional sign, then digits).
bool IsIntegerText(std::string_view text);
// "yyyy-mm-dd" of a date and time as the service writes it ("/" or "-"
// between the parts, an optional time after a blank); today's date when the
// text does not read as one.
std::string WatchAddedDate(std::string_view text, const DateTime& today);

// --- the database-update grid ---
struct DatabaseUpdateRow {
    std::string Number, Name, Total, Updated, Date;
};
// Rows of the udinfo reply (program text): 4 at most, 101 with showAll.
std::vector<DatabaseUpdateRow> DatabaseUpdateRows(std::string_view reply, bool showAll);

// --- the home watch grid ---
struct WatchKeywordRow {
    std::string Number, Keyword, Type, Added;
};
// One row for each of the first three entries of the attkbi reply; an entry
// that does not start with a digit gets an empty row (all texts ""). The
// filled rows are numbered from 1.
std::vector<WatchKeywordRow> WatchKeywordRows(std::string_view reply, const DateTime& today);

// --- the watch page ---
// The watched texts per kind (table order), in reply order; entries of
// other digits are skipped.
using WatchPageEntries = std::array<std::vector<std::string>, WatchKindCount>;
WatchPageEntries WatchPageEntriesOf(std::string_view reply);
// The watched text of an entry: what follows its first "_", else all of it.
std::string WatchedText(std::string_view entry);

// The attention page of an entry on the service site; "" for kinds
// without one. Every value is percent-encoded, so the text cannot change
// the query.
std::string AttentionAddress(char digit, std::string_view watchedText, int uid);

// What "加关注" records for a kind tab: WatchType "" when the tab has none.
struct WatchSubject {
    std::string WatchType;
    std::string Refusal; // not empty: nothing recorded, tell the user this
};
// fieldText: the tab's main field as typed; prompt: the prompt it shows
// while empty.
WatchSubject WatchSubjectForTab(int kindTab, std::string_view fieldText, std::string_view prompt);

// --- requests (program text answers; a second failure raises) ---
std::string RequestDatabaseUpdates();
std::string RequestWatchKeywords(int uid);
// "1" when the service deleted the entry.
std::string DeleteWatchEntry(char digit, std::string_view watchedText, int uid);

} // namespace korim
