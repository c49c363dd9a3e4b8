#pragma once
// One report run's request: everything the make handler decided for the run,
// made once before the run starts and held by the run (ReportRunBase). The
// run thread, its builders and its section threads read it from the run;
// nothing of it travels beside the run.
#include "common/settings/ReportCodes.h"
#include "common/settings/SharedRecords.h"

#include <string>
#include <string_view>

namespace korim {

// The current-report expressions of a run, as the make handler set them.
struct ReportQueries {
    std::string Org;        // "(" organisation ")"
    std::string Person;     // "(" person ")"
    std::string Topic;      // "(" subject words ")"
    std::string Fund;       // "(" fund ")"
    std::string Discipline; // the discipline as the report's texts name it
    std::string OrgNames;   // every organisation name as given, joined by "+"
};

struct ReportRequest {
    ReportKind Kind = ReportKind::Combined;
    std::string Format;   // format code
    std::string WordFile; // the file a Word run ("5") writes
    // The five inputs as the builders get them: the organisation as names
    // joined by "+"; the person without "(" and ")" unless KeepPersonBrackets
    // (WithoutPersonBrackets, once, when the run is made).
    TFiveElement Inputs;
    bool KeepPersonBrackets = false;
    // The person as it was given; the report head and the report log show it.
    std::string GivenPerson;
    // Display text of the discipline codes, for the report head.
    std::string DisciplineNames;
    // The organisation as the searches' index restriction.
    std::string OrgRestriction;
    ReportQueries Queries;
    // The query language's search mode of the run (the report page's kind
    // rules); -1 when the run sets none.
    int SearchMode = -1;
    std::string TabTag;     // the report tab the run writes to
    std::string TabState;   // the tab's state before the launch; written back on failure
    std::string OutputFile; // the tab's report file
};

// The person as the builders get it: without "(" and ")".
std::string WithoutPersonBrackets(std::string_view person);

// The request as the run holds it: GivenPerson is the person given, and the
// inputs' person loses its brackets unless the request keeps them.
ReportRequest RunRequest(ReportRequest request);

} // namespace korim
