#include "reportengine/run/ClassicBuilders.h"

#include "reportengine/classic/ClassicCombined.h"
#include "reportengine/classic/ClassicSingle.h"
#include "reportengine/run/ReportDispatch.h"
#include "reportengine/sections/ReportGaps.h"
#include "reportmodel/ReportRun.h"

namespace korim {

namespace {

// A classic page that got none of what it asked for is no report: the run
// refuses it as every other report that got no data.
template <typename Generator> void RegisterClassicGenerator(std::string_view className) {
    RegisterReportBuilder(className, [](const ReportBuildCall& call) {
        Generator generator(call.Run);
        generator.MakeReport(*call.PageList, RequestOf(call).OutputFile);
        if (generator.GotNoData())
            RefuseReportWithoutData(*call.Run, generator.AskedParts());
    });
}

} // namespace

void RegisterClassicReportBuilders() {
    RegisterClassicGenerator<TRptMainFunction>("TRptMainFunction");
    RegisterClassicGenerator<TRptMainFunOrg>("TRptMainFunOrg");
}

} // namespace korim
