/*
 * Registers the classic report generators with the dispatcher under their class names:
 * "TRptMainFunction" through a lambda that passes every call field to MakeReport, and
 * "TRptMainFunOrg" through RegisterBuilderClass.
 */
#include "reportengine/ClassicBuilders.h"

#include "reportengine/ClassicCombined.h"
#include "reportengine/ClassicSingle.h"
#include "reportengine/ReportDispatch.h"

namespace korim {

void RegisterClassicReportBuilders() {
    RegisterReportBuilder("TRptMainFunction", [](const ReportBuildCall& call) {
        TRptMainFunction generator(call.Run);
        generator.MakeReport(call.Format, call.Inputs, call.PageList, call.OutputFile, call.TabTag);
    });
    RegisterBuilderClass<TRptMainFunOrg>("TRptMainFunOrg");
}

} // namespace korim
