#pragma once
// The search expression of every database for a report's five elements
// (organisation, person, topic, fund, discipline), and the widening of the
// report's terms by English equivalents, English author spellings and the
// service's keyword expansion.
//
// One instance per report run. The run fills OrgRestriction, AuthorExpr,
// TopicInput and TopicExpr before any builder runs; afterwards builders run on
// the run's thread and on database workers at once. Every field is guarded, so
// a builder never sees a half-written text. Service requests are never made
// while a field's lock is held.
#include "platform/Guarded.h"
#include "platform/StringList.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

namespace rptparts {
struct DatabaseRule;
}

class TRptFunction {
public:
    TRptFunction() = default;
    TRptFunction(const TRptFunction&) = delete;
    TRptFunction& operator=(const TRptFunction&) = delete;

    // --- fields, all empty in a new object ---
    Guarded<std::string> KeywordExpansion;       // cache of ExpandExpr
    Guarded<std::string> OrgRestriction;         // organisation with brackets and "/" blanked
    Guarded<std::string> EnglishAuthorExpansion; // cache of ExpandEnglishAuthor
    Guarded<std::string> EnglishTermExpansion;   // cache of ExpandEnglishTerms
    Guarded<std::string> TopicScopeCaption;      // "全部" or "标题、关键词、摘要"...
    Guarded<std::string> AuthorExpr;             // ExpandEnglishAuthor of the person input
    Guarded<std::string> TopicInput;             // the topic as typed
    Guarded<std::string> TopicExpr;              // ExpandExpr of TopicInput
    // The person names as typed, for the foreign databases, which spell
    // Chinese authors in pinyin.
    Guarded<std::string> ForeignPerson;
    // Terms whose look-up failed (the request, or an answer that is no term;
    // not an answer of "no translation"), in order, each once: whatever
    // needed them (a restriction, an English alternative, an organisation's
    // English name) lacks it, and the run counts each as a part of its
    // report without data.
    Guarded<std::vector<std::string>> FailedLookups;
    // The kind of search the expressions are built for: a report run's own
    // (its request's), 6 for a novelty search, -1 for none. A run never reads
    // the window's SearchMode, which a novelty search changes while a report
    // runs.
    std::atomic<int> SearchMode{-1};

    // The query language's QualifyTerms in this builder's SearchMode: what
    // every expression of a run qualifies its terms with.
    std::string QualifyTerms(std::string_view text, std::string_view field) const;

    // --- database builders ---
    // Arguments: the five elements, empty when absent; the last text is not
    // used. The person and topic parts take AuthorExpr and TopicExpr (the
    // arguments then only say that the element is given); organisation, fund
    // and discipline take the argument texts.
    std::string JournalExpr(std::string_view org, std::string_view person, std::string_view topic,
                            std::string_view fund, std::string_view discipline,
                            std::string_view reserved = {});
    std::string FirstAuthorJournalExpr(std::string_view org, std::string_view person,
                                       std::string_view topic, std::string_view fund,
                                       std::string_view discipline, std::string_view reserved = {});
    std::string FundJournalExpr(std::string_view org, std::string_view person,
                                std::string_view topic, std::string_view fund,
                                std::string_view discipline, std::string_view reserved = {});
    // The person part is the person argument as supervisor.
    std::string ThesisExpr(std::string_view org, std::string_view person, std::string_view topic,
                           std::string_view fund, std::string_view discipline,
                           std::string_view reserved = {});
    std::string ConferenceExpr(std::string_view org, std::string_view person,
                               std::string_view topic, std::string_view fund,
                               std::string_view discipline, std::string_view reserved = {});
    std::string AchievementExpr(std::string_view org, std::string_view person,
                                std::string_view topic, std::string_view fund,
                                std::string_view discipline, std::string_view reserved = {});
    // Topic reports (SearchMode 3) OR in the English form of the expression.
    std::string StandardExpr(std::string_view org, std::string_view person, std::string_view topic,
                             std::string_view fund, std::string_view discipline,
                             std::string_view reserved = {});
    std::string PatentExpr(std::string_view org, std::string_view person, std::string_view topic,
                           std::string_view fund, std::string_view discipline,
                           std::string_view reserved = {});
    std::string InvalidPatentExpr(std::string_view org, std::string_view person,
                                  std::string_view topic, std::string_view fund,
                                  std::string_view discipline, std::string_view reserved = {});
    // The topic part is ExpandExpr of the topic argument.
    std::string LawExpr(std::string_view org, std::string_view person, std::string_view topic,
                        std::string_view fund, std::string_view discipline,
                        std::string_view reserved = {});
    // English forms: the person names in pinyin (ForeignPerson, else the
    // person argument, as typed), the organisation, topic and fund looked up
    // in the thesaurus.
    std::string ForeignJournalExpr(std::string_view org, std::string_view person,
                                   std::string_view topic, std::string_view fund,
                                   std::string_view discipline, std::string_view reserved = {});
    std::string ForeignConferenceExpr(std::string_view org, std::string_view person,
                                      std::string_view topic, std::string_view fund,
                                      std::string_view discipline, std::string_view reserved = {});
    // The person part is the person argument in the abstract.
    std::string MediaExpr(std::string_view org, std::string_view person, std::string_view topic,
                          std::string_view fund, std::string_view discipline,
                          std::string_view reserved = {});
    std::string ConferenceOrganizerExpr(std::string_view org, std::string_view person,
                                        std::string_view topic, std::string_view fund,
                                        std::string_view discipline,
                                        std::string_view reserved = {});
    std::string NationalProjectExpr(std::string_view org, std::string_view person,
                                    std::string_view topic, std::string_view reserved = {});
    std::string AuthorInfoExpr(std::string_view org, std::string_view person);
    // Citing and cited papers of the person: quoted author terms only.
    std::string CitingExpr(std::string_view org, std::string_view person, std::string_view topic,
                           std::string_view fund, std::string_view discipline,
                           std::string_view reserved = {});
    std::string CitedExpr(std::string_view org, std::string_view person, std::string_view topic,
                          std::string_view fund, std::string_view discipline,
                          std::string_view reserved = {});

    // --- topic builders ---
    // TopicExpr with the topic scope; "" without a topic.
    std::string JournalTopicExpr(std::string_view topic, int unused = 0);
    // TopicInput over the expert-profile fields, or an academician.
    std::string TopicExpertExpr(std::string_view topic);
    std::string EnterpriseProductExpr(std::string_view topic);
    // The novelty search: the terms within the fields ("" for the topic
    // scope), optionally limited to the years start..end (decimal texts).
    std::string NoveltySearchExpr(std::string_view unused, std::string_view fields,
                                  std::string_view terms, std::string_view startYear,
                                  std::string_view endYear);

    // The field-group suffix of topic searches from ZtSearchFld ("/(TITLE,KEYWORD)";
    // "" for all fields); sets TopicScopeCaption.
    std::string TopicFieldScope();
    // Class-code terms at the end of an expression as ORed prefix matches.
    std::string ExpandCidTerms(std::string_view expr);
    std::string ExpandDidTerms(std::string_view expr);
    // The term filter of the citation builders: with AutoKeyExt on, only quoted
    // (or braced) terms stay.
    std::string QuoteExprTerms(std::string_view expr);
    // The index-restriction step of the database builders: traces the
    // restriction with OrgRestriction and returns the expression unchanged.
    std::string RestrictByIndex(const std::string& expr, std::string_view restriction);
    static TStringList SplitToList(std::string_view text, std::string_view separator);
    // The person name in pinyin.
    static std::string NameToPinyin(std::string_view name);

    // --- term expansion (requests to the service) ---
    // The English equivalent of a Chinese word or the Chinese of an English
    // one; "" when the thesaurus knows none, the request fails or the answer
    // is no term (markup, several lines, too long). A failure is kept in
    // FailedLookups and told once per term as a failure line.
    std::string LookupTerm(std::string_view word);
    // The same, but nothing when the request failed or its answer is no term;
    // "" only for an answer of "no translation".
    std::optional<std::string> TryLookupTerm(std::string_view word);
    // (CN:c) OR (EN:"e") of a subject word.
    std::string ThesaurusTermExpr(std::string_view word);
    // TopicInput with the thesaurus equivalents of its terms; the argument only
    // says that a topic is given.
    std::string TopicTrendExpr(std::string_view topic);
    // A topic with operators, each Chinese group term followed by its English.
    std::string AddEnglishTerms(std::string_view text);
    // AddEnglishTerms, kept in EnglishTermExpansion for the run.
    std::string ExpandEnglishTerms(std::string_view text);
    // The author expression of "+", "*" or "^" joined names with their English
    // spellings from the author profiles; kept in EnglishAuthorExpansion.
    std::string ExpandEnglishAuthor(std::string_view person);
    // The service's keyword expansion of a topic; kept in KeywordExpansion. An
    // empty or failed answer keeps the topic as typed. An answer that is no
    // expression (markup, several lines, too long) is reported as a failure
    // and not kept: the topic is used as typed and the next call asks again.
    std::string ExpandExpr(std::string_view text);

private:
    // "(" + Trim(QualifyTerms(text, field)) + ")".
    std::string Part(std::string_view text, std::string_view field) const;
    std::string BuildDatabaseExpr(const rptparts::DatabaseRule& rule, std::string_view org,
                                  std::string_view person, std::string_view topic,
                                  std::string_view fund, std::string_view discipline);
    std::string AuthorText() const;
    std::string TopicText() const;
    std::string TopicInputText() const;
    std::string PairQuery(std::string_view word, bool bareChinese);
    std::string EnglishPieces(std::string_view text);
    std::string AddEnglishAlternative(const std::string& expr);
    std::string ForeignExpr(bool journal, std::string_view org, std::string_view person,
                            std::string_view topic, std::string_view fund,
                            std::string_view discipline);
    std::string ExpandAuthorTerm(const std::string& term);
    std::string EnglishAuthorNames(const std::string& term);
    // The English of a restriction's term; nothing when the look-up failed.
    std::optional<std::string> RestrictionTerm(std::string_view term);
    void LookupFailed(const std::string& term, const std::string& why);
};

// The expression builder the current report run published. Workers keep the
// instance of the run that started them.
std::shared_ptr<TRptFunction> RptFunction();
void PublishRptFunction(std::shared_ptr<TRptFunction> builder);

} // namespace korim
