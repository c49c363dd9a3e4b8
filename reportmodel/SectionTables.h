#pragma once
// The rows of the section tables of the four report kinds that have them, as
// data. A row is "code=number title"; its flags say which edition holds it.
#include <span>

namespace korim {

enum SectionEdition : unsigned {
    kWordEdition = 1, // edition "5"
    kHtmlEdition = 2, // edition "3"
};

struct SectionRow {
    const char* line;
    unsigned editions;
};

std::span<const SectionRow> TopicSectionRows();
std::span<const SectionRow> OrgSectionRows();
std::span<const SectionRow> PersonSectionRows();
std::span<const SectionRow> SubjectSectionRows();

} // namespace korim
