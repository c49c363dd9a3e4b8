/*
 * Starts an offline report run from a parameter record. Start checks the record's kind code, then
 * copies the record's kind, format code, inputs, discipline text and organisation restriction over
 * the given request. It then makes the thread suspended and launches it in the request's tab. The
 * run itself is the shared ReportRunThread, steered by OfflineRunVariant's texts and flags.
 */
#include "reportengine/run/CreatRptSrv.h"

#include "common/mainwindow/MainWindow.h"
#include "platform/Text.h"

#include <optional>
#include <stdexcept>
#include <utility>

namespace korim {

namespace {

// The report kind of a record's kind code; nothing for a code of no kind.
std::optional<ReportKind> KindOfRecord(int code) {
    // Codes outside the span from the combined kind to the discipline kind give nothing, so Start
    // can refuse them.
    if (code < KindCode(ReportKind::Combined) || code > KindCode(ReportKind::Discipline))
        return std::nullopt;
    return static_cast<ReportKind>(code);
}

} // namespace

// After the fixed head title and the labels, the flags are, in order: the topic widened by English
// terms, no process grid, and no preview links.
const ReportRunVariant OfflineRunVariant = {
    {nullptr, "<html><body>正在生成机构分析报告，可能需要几分钟，请稍候...</body></html>",
     "<html><body>正在生成人物分析报告，可能需要几分钟，请稍候...</body></html>",
     "<html><body>正在生成主题分析报告，可能需要几分钟，请稍候...</body></html>", nullptr,
     "<html><body>正在生成学科分析报告，可能需要几分钟，请稍候...</body></html>"},
    {"<html><body>创新分析报告Serve版生成完毕，请检查...</body></html>",
     "<html><body>机构分析报告Server版生成完毕，请检查...</body></html>",
     "<html><body>人物分析报告Serve版生成完毕，请检查...</body></html>",
     "<html><body>主题分析报告Serve版生成完毕，请检查...</body></html>",
     "<html><body>创新分析报告Serve版生成完毕，请检查...</body></html>",
     "<html><body>学科分析报告Serve版生成完毕，请检查...</body></html>"},
    "Velmora报告",
    {"<dt>机构名称：</dt><dd>", "<dt>人　　物：</dt><dd>", "<dt>主　　题：</dt><dd>",
     "<dt>基　　金：</dt><dd>", "<dt>学　　科：</dt><dd>"},
    {";机构名称=", ";人物=", ";主题=", ";基金=", ";学科="},
    true,
    false,
    false,
    TabStateOfflineGenerating,
};

TCreatRptSrv::TCreatRptSrv(ReportRequest request, std::shared_ptr<MainWindow> window)
    : ReportRunThread(OfflineRunVariant, std::move(request), std::move(window)) {}

std::shared_ptr<TCreatRptSrv> TCreatRptSrv::Start(const RecRptSrvParm& parm, ReportRequest request,
                                                  std::shared_ptr<MainWindow> window) {
    // The kind is checked before anything else, so a bad code throws before the tab is held.
    const std::optional<ReportKind> kind = KindOfRecord(parm.Kind);
    if (!kind)
        throw std::runtime_error("无效的报告类型：" + IntToStr(parm.Kind));
    if (!window)
        window = CurrentMainWindow();
    request.Kind = *kind;
    request.Format = parm.Format;
    request.DisciplineNames = parm.ExtraText;
    request.Inputs = {parm.Organisation, parm.Person, parm.Topic, parm.Fund, parm.Discipline};
    request.KeepPersonBrackets = true;
    // PrepareExpressions later sets this as the function's organisation restriction.
    request.OrgRestriction = parm.OrgExpansion;
    auto thread = CreateSuspended<TCreatRptSrv>(std::move(request), std::move(window));
    Launch(thread);
    return thread;
}

} // namespace korim
