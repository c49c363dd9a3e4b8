/*
 * Lets the user view and edit their account: a two-column table filled from SysUserInfoRec, with
 * six editable rows and a read-only registration date. Saving runs the cells through
 * ApplyAccountRows, which trims them, rejects blanks and turns the gender text into "0" or "1". It
 * then stores the record with SaveUserInfo, rereads it and passes it to onSaved_. AccountModified,
 * set by any cell edit, decides whether saving stores anything and whether closing asks first.
 */
#include "app/dialogs/AccountDialog.h"

#include "app/widgets/DialogWidgets.h"
#include "client/Account.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korim {

AtomicSetting<bool> AccountModified{false};

namespace {

constexpr int ClientWidth = 424;
constexpr int ClientHeight = 343;

// The pointer to member lets one loop both fill the table from a record and write edited cells
// back into it.
struct AccountRow {
    const char* key;
    const char* emptyMessage;
    std::string TSysUserInfoRec::*field;
};
// The editable rows; the gender row's text is 男 or 女, its field "0" or "1".
constexpr AccountRow EditableRows[6] = {
    {"单位名称", "单位名称不能为空！", &TSysUserInfoRec::unitname},
    {"单位地址", "单位地址不能为空！", &TSysUserInfoRec::unitadd},
    {"单位邮编", "单位邮编不能为空！", &TSysUserInfoRec::unitcode},
    {"联系人姓名", "联系人姓名不能为空！", &TSysUserInfoRec::displayName},
    {"联系人邮件", "联系人邮件不能为空！", &TSysUserInfoRec::linkmail},
    {"联系人性别", "联系人性别不能为空！", &TSysUserInfoRec::sex},
};
constexpr int GenderRow = 5;

} // namespace

// Stops at the first blank row with that row's message, leaving the rows before it already written
// into the copy; an empty message means every value was accepted.
AccountEdit ApplyAccountRows(const TSysUserInfoRec& account, const std::string (&rows)[6]) {
    AccountEdit edit;
    edit.record = account;
    for (int i = 0; i < 6; ++i) {
        const std::string value = Trim(rows[i]);
        if (value.empty()) {
            edit.message = EditableRows[i].emptyMessage;
            return edit;
        }
        edit.record.*EditableRows[i].field = value;
    }
    // The loop has put the gender text itself into sex; here it becomes the stored code, e.g. " 女
    // " trims to "女" and gives "1", while any other text sets the message.
    const std::string gender = Trim(rows[GenderRow]);
    if (gender == "男")
        edit.record.sex = "0";
    else if (gender == "女")
        edit.record.sex = "1";
    else
        edit.message = "请填写正确的性别[男、女]信息！";
    return edit;
}

TuserInfoForm::TuserInfoForm(QWidget* parent, std::function<void(const TSysUserInfoRec&)> onSaved)
    : QDialog(parent), onSaved_(std::move(onSaved)) {
    setObjectName(QStringLiteral("userInfoForm"));
    const TSysUserInfoRec account = SysUserInfoRec.Get();
    setWindowTitle(ToQString("用户信息－" + account.unitname));

    ValueListEditor1 = new QTableWidget(AccountRowCount, 2, this);
    ValueListEditor1->setObjectName(QStringLiteral("ValueListEditor1"));
    ValueListEditor1->setHorizontalHeaderLabels({ToQString("属性名"), ToQString("属性值")});
    ValueListEditor1->verticalHeader()->hide();
    ValueListEditor1->setColumnWidth(0, 150);
    ValueListEditor1->setColumnWidth(1, 253);
    auto put = [this](int row, const char* key, const std::string& value, bool editable) {
        auto* name = new QTableWidgetItem(ToQString(key));
        name->setFlags(Qt::ItemIsEnabled);
        ValueListEditor1->setItem(row, 0, name);
        auto* cell = new QTableWidgetItem(ToQString(value));
        cell->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                : Qt::ItemIsEnabled);
        ValueListEditor1->setItem(row, 1, cell);
    };
    for (int i = 0; i < 6; ++i) {
        // Any sex code other than "0" shows as 女.
        const std::string value =
            i == GenderRow ? (account.sex == "0" ? "男" : "女") : account.*EditableRows[i].field;
        put(i, EditableRows[i].key, value, true);
    }
    // Row 6 is only shown; BitBtn1Click reads back rows 0 to 5.
    put(6, "注册日期", account.regdate, false);

    auto* note = Caption("说明：用户单位、地址、邮编、联系人姓名、联系人邮件、\r\n"
                         "联系人性别可修改，且不能为空。",
                         this);
    BitBtn1 = NamedButton("BitBtn1", "保存(&S)", this);
    BitBtn2 = NamedButton("BitBtn2", "关闭(&C)", this);
    BitBtn1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ValueListEditor1, 1);
    layout->addWidget(note);
    layout->addLayout(buttons);
    setFixedSize(ClientWidth, ClientHeight);

    // Connected after the table is filled, so only the user's edits set the flag, not the filling
    // itself.
    connect(ValueListEditor1, &QTableWidget::itemChanged, this,
            SafeSlot("ValueListEditor1", [] { AccountModified = true; }));
    connect(BitBtn1, &QPushButton::clicked, this, SafeSlot("BitBtn1", [this] { BitBtn1Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this, SafeSlot("BitBtn2", [this] { BitBtn2Click(); }));
}

void TuserInfoForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        PlaceAtScreenCentre(this);
}

void TuserInfoForm::BitBtn1Click() {
    std::string rows[6];
    for (int i = 0; i < 6; ++i)
        rows[i] = FromQString(ValueListEditor1->item(i, 1)->text());
    // Validated against the current account record, not the copy the table was filled from.
    const AccountEdit edit = ApplyAccountRows(SysUserInfoRec.Get(), rows);
    if (!edit.message.empty()) {
        ShowInfoBox(edit.message);
        return;
    }
    if (AccountModified) {
        // Only a result of 1 counts as saved; the record is then reread by uid, and if that finds
        // nothing the edited record stays as the account.
        if (SaveUserInfo(edit.record) == 1) {
            SysUserInfoRec.Set(edit.record);
            ShowInfoBox("修改已保存");
            TSysUserInfoRec reread = edit.record;
            if (GetUserInfo(reread, edit.record.uid) > 0)
                SysUserInfoRec.Set(reread);
            if (onSaved_)
                onSaved_(SysUserInfoRec.Get());
            AccountModified = false;
        } else {
            ShowInfoBox("修改保存失败");
        }
    }
    // Reached after a save, a failed save or no change at all, so each of these closes the dialog
    // as accepted.
    done(QDialog::Accepted);
}

void TuserInfoForm::BitBtn2Click() {
    // Cleared first because AccountModified is a global that outlives the dialog; calling the base
    // reject skips the save question in reject below.
    AccountModified = false;
    QDialog::reject();
}

void TuserInfoForm::reject() {
    // Esc and the window's close button come here.
    if (AccountModified) {
        if (AskQuestion("是否保存", "您可能修改了用户信息，\r\n是否保存？") == PromptAnswer::Yes) {
            BitBtn1Click();
            // A save that passed has closed the dialog itself; when a message kept it open, the
            // base reject below closes it without saving.
            if (result() == QDialog::Accepted && isHidden())
                return;
        }
    }
    QDialog::reject();
}

} // namespace korim
