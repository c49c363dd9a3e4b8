#pragma once
// The account dialog "我的账户": the organisation and contact data of the
// signed-in account, edited in a two-column grid and saved to the service.
// The account in memory changes only once the service took the change.
#include "common/settings/UserInfo.h"
#include "platform/SettingsRegistry.h"

#include <QDialog>

#include <functional>
#include <string>

class QPushButton;
class QTableWidget;

namespace korim {

// Set by any edit of an account dialog's grid; cleared by its close button
// and by a save the service took. One for the process.
extern AtomicSetting<bool> AccountModified;

// The rows of the grid, in order; the last one cannot be edited.
inline constexpr int AccountRowCount = 7;

// What the grid's values make of the account, or why they cannot be taken.
struct AccountEdit {
    std::string message; // "" : taken
    TSysUserInfoRec record;
};
// Values in row order, trimmed before use.
AccountEdit ApplyAccountRows(const TSysUserInfoRec& account, const std::string (&rows)[6]);

class TuserInfoForm : public QDialog {
public:
    // `onSaved` gets the account re-read after a save the service took (the
    // main window refreshes its account labels).
    explicit TuserInfoForm(QWidget* parent = nullptr,
                           std::function<void(const TSysUserInfoRec&)> onSaved = {});

    // "保存(&S)": checks, sends the account when it was edited, closes.
    void BitBtn1Click();
    // "关闭(&C)": closes without a question.
    void BitBtn2Click();
    // Esc and the window's close box: asks whether to save an edited account.
    void reject() override;

    QTableWidget* ValueListEditor1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<void(const TSysUserInfoRec&)> onSaved_;
};

} // namespace korim
