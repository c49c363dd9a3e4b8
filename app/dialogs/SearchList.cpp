/*
 * Lists the lines of the search log, read again from the application path each time the dialog is
 * shown. A double-click parses the current line into a LoggedSearch, sets the current report texts
 * from it, passes it to the reissue callback when one was given, and hides the dialog.
 */
#include "app/dialogs/SearchList.h"

#include "app/widgets/DialogWidgets.h"
#include "common/settings/Settings.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"

#include <QGroupBox>
#include <QListWidget>
#include <QVBoxLayout>

namespace korim {

TlogForm::TlogForm(QWidget* parent, std::function<void(const LoggedSearch&)> reissue)
    : QDialog(parent), reissue_(std::move(reissue)) {
    setObjectName(QStringLiteral("logForm"));
    setWindowTitle(ToQString("创新报告日志"));
    QGroupBox* group = Group("生成创新报告日志(双击可再次生成报告)", this);
    ListBox1 = new QListWidget(group);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setToolTip(ToQString("双击当前选中条目可以再次生成报告"));
    (new QVBoxLayout(group))->addWidget(ListBox1);
    (new QVBoxLayout(this))->addWidget(group);
    resize(534, 404);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this,
            SafeSlot("ListBox1", [this] { ReissueLoggedSearch(); }));
}

void TlogForm::Reload() {
    // The list is cleared before the reload so that repeated shows do not append the lines twice.
    ListBox1->clear();
    for (const std::string& line : ReadSearchLog(AppPath.Get()))
        ListBox1->addItem(ToQString(line));
}

void TlogForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Reload();
}

void TlogForm::ReissueLoggedSearch() {
    const QListWidgetItem* item = ListBox1->currentItem();
    if (!item)
        return;
    const LoggedSearch search = ParseLoggedSearch(FromQString(item->text()));
    SetCurrentReportTexts(search);
    if (reissue_)
        reissue_(search);
    // The dialog is hidden rather than destroyed, so the same object can be shown again, which
    // reloads it.
    hide();
}

} // namespace korim
