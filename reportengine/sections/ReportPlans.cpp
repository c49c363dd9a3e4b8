/*
 * Builds the fixed, ordered row lists of the four report kinds (topic, organisation, discipline
 * and person), which EditionPlan copies and edits per edition. Each row names its section code,
 * what it fetches and the PlanQuery whose built query it runs. TSectionLauncher starts the rows in
 * list order, and EditionPlan locates its edits and its plan steps by code text, matched without
 * regard to case. Renaming or dropping a code that an edition edits, or that a step names, makes
 * EditionPlan throw std::logic_error.
 */
#include "reportengine/sections/ReportPlans.h"

namespace korim {

namespace {

using Q = PlanQuery;
// The cluster field of the ranking rows in the topic and discipline plans, where each ClusterRow
// below is written with the local Ranking alias.
constexpr const char* OrgPersonRanking = "CltOrgPerson";
// The organisation plan ranks by this field instead, through its own Ranking alias.
constexpr const char* PersonRanking = "CltPerson";
// TenYears, FiveYears and Subjects are shared by the topic, organisation and discipline plans, so
// changing one changes the matching rows of all three. The person plan uses its own "440" field
// for its year rows.
constexpr const char* TenYears = "十年";
constexpr const char* FiveYears = "五年";
constexpr const char* Subjects = "学科";

} // namespace

// listFormat reaches each SearchRow as its third argument, so those rows fetch in the edition's
// list format. k6.1 ("4") and k9.1 ("8") keep their own fixed values whatever the edition passes.
// k1.1 and k2.2 pass "0" in that position.
std::vector<SectionPlanRow> TopicPlanRows(const char* list) {
    // Ranking is local to each plan function, so changing it here leaves the organisation plan's
    // ranking field untouched.
    constexpr const char* Ranking = OrgPersonRanking;
    // Many rows share a PlanQuery (Q::Journal, for example). The launcher builds each PlanQuery's
    // query once and reuses it for every row that names it. The rows' position in this list is
    // their start order, so moving one moves the point at which a plan step fires after it.
    return {
        CountRow("k2.1.1", "204", Q::Journal),
        CountRow("k2.1.2", "102", Q::Thesis),
        CountRow("k2.1.3", "103", Q::Conference),
        CountRow("k2.1.4", "104", Q::Achievement),
        CountRow("k2.1.5", "313", Q::Patent),
        CountRow("k2.1.6", "106", Q::Standard),
        CountRow("k2.1.7", "107", Q::Law),
        CountRow("k2.1.8", "110", Q::ForeignJournal),
        CountRow("k2.1.9", "111", Q::ForeignConference),
        ClusterRow("k3.1.4", Ranking, "301", "DESC", "200", "2", Q::Journal),
        ClusterRow("k3.2.4", Ranking, "302", "DESC", "200", "2", Q::Thesis),
        ClusterRow("k3.3.4", Ranking, "303", "DESC", "200", "2", Q::Conference),
        ClusterRow("k3.4.4", Ranking, "310", "DESC", "200", "2", Q::ForeignJournal),
        ClusterRow("k3.5.3", Ranking, "311", "DESC", "200", "2", Q::ForeignConference),
        ClusterRow("k4.1.3", Ranking, "305", "DESC", "200", "2", Q::Patent),
        ClusterRow("k4.2.3", Ranking, "304", "DESC", "200", "2", Q::Achievement),
        // Only fills the standards' ranking lists for the top-output tables.
        ClusterRow("k5.3", Ranking, "306", "DESC", "200", "2", Q::Standard),
        ClusterRow("k3.1.1", TenYears, "301", "", "200", "3", Q::Journal),
        ClusterRow("k3.2.1", TenYears, "302", "", "200", "3", Q::Thesis),
        ClusterRow("k3.3.1", TenYears, "303", "", "200", "3", Q::Conference),
        ClusterRow("k3.4.1", TenYears, "310", "", "200", "3", Q::ForeignJournal),
        ClusterRow("k3.5.1", TenYears, "311", "", "200", "3", Q::ForeignConference),
        ClusterRow("k4.1.1", TenYears, "305", "", "200", "3", Q::Patent, true),
        ClusterRow("k4.2.1", TenYears, "304", "", "200", "3", Q::Achievement, true),
        ClusterRow("k10.1", FiveYears, "312", "", "200", "3", Q::Media, true),
        ClusterRow("k3.2.3", "学位级别", "302", "", "200", "3", Q::Thesis),
        ClusterRow("k3.3.3", "530", "303", "", "20", "2", Q::Conference),
        ClusterRow("k3.4.3", "400", "310", "DESC", "20", "2", Q::ForeignJournal),
        ClusterRow("k4.1.2", "专利类型", "305", "", "20", "3", Q::Patent),
        ClusterRow("k4.2.2", "171", "304", "", "200", "2", Q::Achievement),
        SearchRow("k4.1.5", "105", list, Q::Patent),
        SearchRow("k4.2.5", "104", list, Q::Achievement),
        SearchRow("k5.1", "107", list, Q::Law),
        SearchRow("k5.2", "106", list, Q::Standard),
        SearchRow("k6.1", "113", "4", Q::EnterpriseProduct),
        SearchRow("k10.2", "112", list, Q::Media),
        FullSearchRow("k1.1", PlanThread::Thesaurus, "1", "18", "0", 0, PlanDisplayNum, true,
                      Q::ThesaurusTerm),
        ClusterRow("k3.1.3", "400", "301", "DESC", "20", "2", Q::Journal),
        SearchRow("k4.1.6", "105", list, Q::InvalidPatent),
        ClusterRow("k7.1", Subjects, "301", "", "0", "3", Q::JournalTopic),
        SearchRow("k9.1", "12", "8", Q::TopicExpert),
        FullSearchRow("k2.2", PlanThread::Thesaurus, "1", "16", "0", 0, 10, false, Q::TopicTrend),
    };
}

// The organisation plan uses the same count rows as the topic plan, but profiles the organisation
// first and adds subject, fund, conference-organiser and national-project rows. The AA1.x codes
// are used as they stand, and edits and steps find them only by that exact text.
std::vector<SectionPlanRow> OrgPlanRows(const char* list) {
    // Picks PersonRanking, not OrgPersonRanking, for the ranking rows of this plan.
    constexpr const char* Ranking = PersonRanking;
    // PlanPageNo and PlanDisplayNum are placeholders that TSectionLauncher::Start replaces, when
    // the row starts, with the plan's searchPageNo and with the DisplayNum setting read at that
    // moment. o1.1 therefore fetches the page the plan's steps chose. Its record count stays the
    // literal 1.
    return {
        FullSearchRow("o1.1", PlanThread::Search, "1", "11", list, PlanPageNo, 1, true,
                      Q::OrgProfile),
        CountRow("o2.1.1", "204", Q::Journal),
        CountRow("o2.1.2", "102", Q::Thesis),
        CountRow("o2.1.3", "103", Q::Conference),
        CountRow("o2.1.4", "104", Q::Achievement),
        CountRow("o2.1.5", "313", Q::Patent),
        CountRow("o2.1.6", "106", Q::Standard),
        CountRow("o2.1.7", "107", Q::Law),
        CountRow("o2.1.8", "110", Q::ForeignJournal),
        CountRow("o2.1.9", "111", Q::ForeignConference),
        ClusterRow("o3.1.4", Ranking, "301", "DESC", "200", "2", Q::Journal),
        ClusterRow("o3.2.5", Ranking, "302", "DESC", "200", "2", Q::Thesis),
        ClusterRow("o3.3.4", Ranking, "303", "DESC", "200", "2", Q::Conference),
        ClusterRow("o3.4.3", Ranking, "310", "DESC", "200", "2", Q::ForeignJournal),
        ClusterRow("o3.5.3", Ranking, "311", "DESC", "200", "2", Q::ForeignConference),
        ClusterRow("o4.1.4", Ranking, "305", "DESC", "200", "2", Q::Patent),
        ClusterRow("o4.2.3", Ranking, "304", "DESC", "200", "2", Q::Achievement),
        // Only fills the standards' person lists for the top-author table.
        ClusterRow("o8.2", Ranking, "306", "DESC", "200", "2", Q::Standard),
        ClusterRow("o3.1.1", TenYears, "301", "", "200", "3", Q::Journal),
        ClusterRow("o3.2.1", TenYears, "302", "", "200", "3", Q::Thesis),
        ClusterRow("o3.3.1", TenYears, "303", "", "200", "3", Q::Conference),
        ClusterRow("o3.4.1", TenYears, "310", "", "200", "3", Q::ForeignJournal),
        ClusterRow("o3.5.1", TenYears, "311", "", "200", "3", Q::ForeignConference),
        ClusterRow("o4.1.1", TenYears, "305", "", "200", "3", Q::Patent, true),
        ClusterRow("o4.2.1", TenYears, "304", "", "200", "3", Q::Achievement, true),
        ClusterRow("o11.1", FiveYears, "312", "", "200", "3", Q::Media, true),
        ClusterRow("o3.1.3", Subjects, "301", "", "0", "3", Q::Journal),
        ClusterRow("o3.2.4", Subjects, "302", "", "0", "3", Q::Thesis),
        ClusterRow("o3.3.3", Subjects, "303", "", "0", "3", Q::Conference),
        ClusterRow("AA1.1", Subjects, "304", "", "0", "3", Q::Achievement),
        ClusterRow("AA1.2", Subjects, "310", "", "0", "3", Q::ForeignJournal),
        ClusterRow("AA1.3", Subjects, "311", "", "0", "3", Q::ForeignConference),
        ClusterRow("o4.1.3", "范畴分类", "305", "", "0", "0", Q::Patent),
        ClusterRow("o4.2.2", "513", "304", "", "20", "2", Q::Achievement),
        ClusterRow("o3.1.5", "400", "301", "DESC", "20", "2", Q::Journal),
        ClusterRow("o3.2.3", "学位级别", "302", "", "200", "3", Q::Thesis),
        ClusterRow("o3.4.4", "400", "310", "DESC", "20", "2", Q::ForeignJournal),
        ClusterRow("o4.1.2", "专利类型", "305", "", "20", "3", Q::Patent),
        SearchRow("o4.1.5", "105", list, Q::Patent),
        SearchRow("o4.2.5", "104", list, Q::Achievement),
        SearchRow("o7.1", "106", list, Q::Standard),
        SearchRow("o8.1", "107", list, Q::Law),
        SearchRow("o11.2", "112", list, Q::Media),
        SearchRow("o3.1.6", "204", list, Q::FundJournal),
        SearchRow("o3.3.5", "108", list, Q::ConferenceOrganizer),
        SearchRow("o4.1.6", "105", list, Q::InvalidPatent),
        ClusterRow("o4.2.4", "990", "304", "DESC", "20", "2", Q::Achievement),
        SearchRow("o5.1", "20", list, Q::NationalProject),
        ClusterRow("o5.2", "630", "20", "DESC", "20", "2", Q::NationalProject),
    };
}

// The discipline plan begins with its profile search, run through Q::DisciplineProfile. That query
// qualifies the discipline input with "CID". It has no patent ranking rows, and its ten-year rows
// cover the achievement and standard databases rather than patents.
std::vector<SectionPlanRow> DisciplinePlanRows(const char* list) {
    // Same ranking field as the topic plan; only the alias is repeated here.
    constexpr const char* Ranking = OrgPersonRanking;
    // Each row's query comes from the discipline, organisation, person, topic and fund inputs
    // together, so a row whose query builds to blank text is started but fetches nothing.
    return {
        SearchRow("s1.1", "14", list, Q::DisciplineProfile),
        CountRow("s2.1.1", "204", Q::Journal),
        CountRow("s2.1.2", "102", Q::Thesis),
        CountRow("s2.1.3", "103", Q::Conference),
        CountRow("s2.1.4", "104", Q::Achievement),
        CountRow("s2.1.5", "313", Q::Patent),
        CountRow("s2.1.6", "106", Q::Standard),
        CountRow("s2.1.7", "107", Q::Law),
        CountRow("s2.1.8", "110", Q::ForeignJournal),
        CountRow("s2.1.9", "111", Q::ForeignConference),
        ClusterRow("s3.1.1", TenYears, "301", "", "200", "3", Q::Journal),
        ClusterRow("s3.2.1", TenYears, "302", "", "200", "3", Q::Thesis),
        ClusterRow("s3.3.1", TenYears, "303", "", "200", "3", Q::Conference),
        ClusterRow("s4.1", TenYears, "304", "", "200", "3", Q::Achievement, true),
        ClusterRow("s5.1", TenYears, "306", "", "200", "3", Q::Standard, true),
        // Counted like every section, but neither edition shows it.
        ClusterRow("s11.1", FiveYears, "312", "", "200", "3", Q::Media, true),
        ClusterRow("s3.1.3", Ranking, "301", "DESC", "200", "2", Q::Journal),
        ClusterRow("s3.2.4", Ranking, "302", "DESC", "200", "2", Q::Thesis),
        ClusterRow("s3.3.4", Ranking, "303", "DESC", "200", "2", Q::Conference),
        ClusterRow("s4.5", Ranking, "304", "DESC", "200", "2", Q::Achievement),
        ClusterRow("s3.2.3", "700", "302", "", "20", "2", Q::Thesis),
        ClusterRow("s3.3.3", "530", "303", "", "20", "2", Q::Conference),
        ClusterRow("s4.2", "171", "304", "", "20", "2", Q::Achievement),
        ClusterRow("s4.3", "983", "304", "", "20", "2", Q::Achievement),
        ClusterRow("s4.4", "410", "304", "", "20", "2", Q::Achievement),
        ClusterRow("s5.2", "406", "306", "", "20", "2", Q::Standard),
        ClusterRow("s5.3", "616", "306", "", "20", "2", Q::Standard),
        ClusterRow("s5.5", "303", "306", "", "20", "2", Q::Standard),
        ClusterRow("s6.1", "400", "301", "", "20", "2", Q::Journal),
        SearchRow("s4.7", "104", list, Q::Achievement),
        SearchRow("s5.6", "106", list, Q::Standard),
        ClusterRow("s6.2", "400", "301", "", "20", "2", Q::FundJournal),
    };
}

// The person plan replaces the ten-year rows with "440" cluster rows, and lists records per
// database with SearchRow instead of ranking them.
std::vector<SectionPlanRow> PersonPlanRows(const char* list) {
    // Named constant for the year-count cluster field used by the five p3.x.1 rows.
    constexpr const char* YearCounts = "440";
    // p7.1 comes first although its code number is higher: rows start in list position, and codes
    // do not order them. Its page and record count are both the plan placeholders. p1.1 instead
    // fixes page 1 with one record.
    return {
        FullSearchRow("p7.1", PlanThread::Person, "1", "19", "0", PlanPageNo, PlanDisplayNum, false,
                      Q::AuthorInfo),
        FullSearchRow("p1.1", PlanThread::Search, "2", "12", list, 1, 1, false, Q::PersonProfile),
        CountRow("p2.1.1", "204", Q::Journal),
        CountRow("p2.1.2", "102", Q::Thesis),
        CountRow("p2.1.3", "103", Q::Conference),
        CountRow("p2.1.4", "104", Q::Achievement),
        CountRow("p2.1.5", "313", Q::Patent),
        CountRow("p2.1.6", "106", Q::Standard),
        CountRow("p2.1.7", "107", Q::Law),
        CountRow("p2.1.8", "110", Q::ForeignJournal),
        CountRow("p2.1.9", "111", Q::ForeignConference),
        CountRow("p3.1.2", "204", Q::FirstAuthorJournal),
        ClusterRow("p3.1.1", YearCounts, "301", "", "0", "2", Q::Journal),
        ClusterRow("p3.2.1", YearCounts, "302", "", "0", "2", Q::Thesis),
        ClusterRow("p3.3.1", YearCounts, "303", "", "0", "2", Q::Conference),
        ClusterRow("p3.4.1", YearCounts, "310", "", "0", "2", Q::ForeignJournal),
        ClusterRow("p3.5.1", YearCounts, "311", "", "0", "2", Q::ForeignConference),
        ClusterRow("p10.1", FiveYears, "312", "", "200", "3", Q::Media, true),
        ClusterRow("p3.1.3", "400", "301", "DESC", "20", "2", Q::Journal),
        ClusterRow("p3.2.2", "学位级别", "302", "", "200", "3", Q::Thesis),
        SearchRow("p3.1.4", "204", list, Q::Journal),
        SearchRow("p3.2.3", "102", list, Q::Thesis),
        SearchRow("p3.3.2", "103", list, Q::Conference),
        SearchRow("p3.4.2", "110", list, Q::ForeignJournal),
        SearchRow("p3.5.2", "111", list, Q::ForeignConference),
        SearchRow("p4.1.1", "105", list, Q::Patent),
        SearchRow("p4.2.1", "104", list, Q::Achievement),
        SearchRow("p10.2", "112", list, Q::Media),
    };
}

} // namespace korim
