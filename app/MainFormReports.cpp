// The main window's entries to saved reports: saving the tab, the comparison
// window and the spreadsheet export of the active tab.
#include "app/ExcelExport.h"
#include "app/MainForm.h"
#include "app/ReportCompare.h"
#include "app/ReportSaving.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"

namespace korim {

void TMainForm::N13Click() {
    TfrmCompareNew window(ExePath, CacheTmpFolder(), this);
    window.exec();
}

void TMainForm::Excel2Click() {
    const std::string tag = CurrentTabTag();
    if (StrToIntDef(tag, 0) <= 0)
        return;
    const std::string state = core_->TabState(tag);
    // A report still being written is neither complete nor saved.
    if (state == TabStateGenerating || state == TabStateOfflineGenerating) {
        ShowInfoBox("报告正在生成，无法导出数据！");
        return;
    }
    if (state != TabStateSaved) {
        ShowInfoBox("报告尚未保存，请先进行保存！");
        return;
    }
    ExportReportToExcel(TabFileList.Values(tag), CacheTmpFolder());
}

} // namespace korim
