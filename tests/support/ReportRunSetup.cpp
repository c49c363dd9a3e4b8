#include "tests/support/ReportRunSetup.h"

#include "common/mainwindow/MainWindow.h"
#include "common/settings/Settings.h"
#include "platform/Text.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/RptModelGVar.h"

namespace korim::test {

ReportRun StartReportRun(MainWindow& window, const TFiveElement& inputs, int kind,
                         const std::string& format) {
    InstallSectionTables();
    window.RptKind = kind;
    window.RptFormat.Set(format);
    window.ResetProcessGrid(window.AdvStringGrid1);

    ReportRun run;
    run.State = std::make_shared<TRptAnalyseGVar>();
    PublishRptAnalyseGVar(run.State);
    run.State->ResetAnalyseState();
    run.Common = std::make_shared<TMyFunRptMain3Common>(run.State);
    PublishMyFunRptMain3Common(run.Common);
    run.State->OrgText = inputs.OrgText;
    run.State->PersonText = ReplaceAll(ReplaceAll(inputs.PersonText, "(", ""), ")", "");
    run.State->TopicText = inputs.TopicText;
    run.State->FundText = inputs.FundText;
    run.State->DisciplineText = inputs.DisciplineText;
    RptProgressBase = 0;
    window.FillProcessGrid(window.AdvStringGrid1, kind, format);
    return run;
}

} // namespace korim::test
