#include "app/home/ReportHistory.h"

#include "app/home/HomeWidgets.h"
#include "client/SavedReports.h"
#include "common/mainwindow/MainWindow.h"
#include "common/settings/Settings.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/UserPrompts.h"
#include "platform/gui/DesktopOpen.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/NamedWidgets.h"
#include "platform/gui/QtText.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>

namespace korim {

std::string ReportHistoryGrid::SystemIni() {
    return AppPath.Get() + "system.ini";
}

ReportHistoryGrid::ReportHistoryGrid(QWidget* parent) : QTableWidget(parent) {
    setObjectName(QStringLiteral("Repor_list"));
    // The header names the columns from the start, before the first fill; the
    // number and the time show whole, the file takes the rest.
    SetUpHomeGrid(this, {ToQString("序 号"), ToQString("文件列表"), ToQString("生成时间")}, 1,
                  HistoryShortList);
    connect(this, &QTableWidget::cellDoubleClicked, this,
            SafeSlot("Repor_list",
                     [this](int row, int column) { Repor_listDblClickCell(row, column); }));
}

void ReportHistoryGrid::ShowReportHistory() {
    setHorizontalHeaderLabels({ToQString("序 号"), ToQString("文件列表"), ToQString("生成时间")});
    FillReportHistory();
}

void ReportHistoryGrid::FillReportHistory() {
    setRowCount(0);
    for (const HistoryEntry& entry : ReadReportHistory(SystemIni(), fullList_)) {
        const int row = rowCount();
        insertRow(row);
        const auto cell = [&](int column, const std::string& text, Qt::Alignment align) {
            auto* item = new QTableWidgetItem(ToQString(text));
            item->setTextAlignment(align | Qt::AlignVCenter);
            setItem(row, column, item);
        };
        cell(0, std::to_string(entry.number), Qt::AlignHCenter);
        cell(1, entry.path, Qt::AlignLeft);
        // A recorded report that was never written (stopped, failed) has no
        // time of its own to show.
        cell(2, FileExists(entry.path) ? entry.created : std::string(MissingReportText),
             Qt::AlignHCenter);
    }
}

void ReportHistoryGrid::rzBmpTN_reportClick() {
    fullList_ = true;
    ShowReportHistory();
}

void ReportHistoryGrid::Repor_listDblClickCell(int row, int) {
    const QTableWidgetItem* item = this->item(row, 1);
    if (!item)
        return;
    const std::string path = FromQString(item->text());
    if (IsOpenableHistoryFile(path)) {
        OpenDocumentOrTell(path);
        return;
    }
    if (FileExists(path)) {
        // Only report files are opened from the history.
        ReportFailure("报告列表：不是报告文件，不打开：" + path);
        return;
    }
    // A report that is no longer there is taken off the list when no report
    // is being written (the file may be the one in the making); the user
    // hears either way why nothing opened.
    auto core = CurrentMainWindow();
    const bool forgotten = core && core->RptFinished == 1 && ForgetHistoryFile(SystemIni(), path);
    if (forgotten)
        removeRow(row);
    MessagePrompt box;
    box.Text = "报告文件不存在：" + path + (forgotten ? "\r\n已从“我的报告”中删除。" : "");
    ShowMessage(box);
}

QGroupBox* ReportHistoryGroup(ReportHistoryGrid* grid, QWidget* parent) {
    auto* group = new QGroupBox(ToQString("我的报告"), parent);
    group->setObjectName(QStringLiteral("RzGB_Report"));
    // "更多" at the grid's right, so the group is no higher than its rows.
    auto* layout = new QHBoxLayout(group);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(6);
    grid->setParent(group);
    layout->addWidget(grid, 1);
    grid->rzBmpTN_report = NamedButton("rzBmpTN_report", "更多", group);
    QObject::connect(grid->rzBmpTN_report, &QPushButton::clicked, grid,
                     SafeSlot("rzBmpTN_report", [grid] { grid->rzBmpTN_reportClick(); }));
    layout->addWidget(grid->rzBmpTN_report, 0, Qt::AlignTop);
    return group;
}

} // namespace korim
