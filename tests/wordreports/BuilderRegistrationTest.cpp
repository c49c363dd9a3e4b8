// The programs register the HTML and the Word builders at start-up; every
// builder class the dispatch can name for a kind and format must be among
// them, or a report of that kind and format would fail as missing.
#include "common/settings/ReportCodes.h"
#include "reportengine/run/HtmlReportBuilders.h"
#include "reportengine/run/ReportDispatch.h"
#include "wordreports/WordReportBuilders.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace korim {
namespace {

TEST(BuilderRegistrationTest, EveryBuilderTheDispatchNamesIsRegistered) {
    constexpr ReportKind kinds[] = {ReportKind::Combined, ReportKind::Organisation,
                                    ReportKind::Person,   ReportKind::Topic,
                                    ReportKind::Fund,     ReportKind::Discipline};
    constexpr const char* formats[] = {FormatSimple, FormatDetailed, FormatHtmlFlash,
                                       FormatHtmlPictures, FormatWord};
    // Asked before and after DispatchFormat: the table names a builder for
    // every format column, whether or not the run's format reaches it.
    std::map<std::string, ReportBuilder> named;
    for (ReportKind kind : kinds)
        for (const char* format : formats) {
            named[DispatchedBuilderName(kind, format)];
            named[DispatchedBuilderName(kind, DispatchFormat(kind, format))];
        }
    for (auto& [name, saved] : named)
        saved = FindReportBuilder(name);

    RegisterHtmlReportBuilders();
    RegisterWordReportBuilders();
    for (const auto& [name, saved] : named)
        EXPECT_TRUE(FindReportBuilder(name)) << name;

    for (const auto& [name, saved] : named)
        RegisterReportBuilder(name, saved);
}

} // namespace
} // namespace korim
