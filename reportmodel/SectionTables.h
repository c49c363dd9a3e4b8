#pragma once
// The rows of the section tables of the four report kinds that have them, as
// data. A row is "code=number title"; its edition flags say in which format
// codes the kind's table holds it (an edition is the table of one format code).
#include <span>

namespace korim {

enum SectionEdition : unsigned {
    kWordEdition = 1, // format "5"
    kHtmlEdition = 2, // format "3"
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
