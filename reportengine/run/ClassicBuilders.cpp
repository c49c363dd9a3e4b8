#include "reportengine/run/ClassicBuilders.h"

#include "reportengine/classic/ClassicCombined.h"
#include "reportengine/classic/ClassicSingle.h"
#include "reportengine/run/ReportDispatch.h"

namespace korim {

void RegisterClassicReportBuilders() {
    RegisterReportBuilder("TRptMainFunction", [](const ReportBuildCall& call) {
        TRptMainFunction generator(call.Run);
        generator.MakeReport(call.Format, call.Inputs, call.PageList, call.OutputFile, call.TabTag);
    });
    RegisterBuilderClass<TRptMainFunOrg>("TRptMainFunOrg");
}

} // namespace korim
