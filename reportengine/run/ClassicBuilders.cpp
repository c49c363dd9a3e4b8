#include "reportengine/run/ClassicBuilders.h"

#include "reportengine/classic/ClassicCombined.h"
#include "reportengine/classic/ClassicSingle.h"
#include "reportengine/run/ReportDispatch.h"

namespace korim {

void RegisterClassicReportBuilders() {
    RegisterBuilderClass<TRptMainFunction>("TRptMainFunction");
    RegisterBuilderClass<TRptMainFunOrg>("TRptMainFunOrg");
}

} // namespace korim
