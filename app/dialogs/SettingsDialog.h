#pragma once
// The settings dialog: display, extension, login, save-path, report-type and
// proxy options, the novelty agency block and the account's mail, password
// and organisation. Nothing is written before "保存退出", and only what the
// user changed is written.
#include "client/SettingsModel.h"
#include "dialogs/ProxyFields.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace korim {

// The network page's fields are those of the network connection dialog.
class TIPConfigForm : public QDialog, public ProxyFields {
public:
    // `onSaved` runs after a save, before the closing message (the main
    // window reloads its settings there).
    explicit TIPConfigForm(QWidget* parent = nullptr, std::function<void()> onSaved = {});

    void ShowPage(int page);
    int CurrentPage() const;
    // "保存退出": checks, writes what changed, closes. A check that fails
    // keeps the dialog open with nothing written.
    void SpeedButton1Click();
    // "...": a folder into Edit5, with a trailing "/".
    void ChooseFolderClick();

    SettingsValues EditedValues() const;

    QTreeWidget* GroupBar;
    QStackedWidget* Pages;
    QComboBox* ComboBox1;
    QComboBox* BestTopCBx;
    QCheckBox* chk_Tip;
    QLineEdit* Edit5;
    QPushButton* FolderBtn;
    QRadioButton* ReportTypeWord;
    QComboBox* autoOrgExtCBx;
    QCheckBox* autoEnOrgExtChkBx;
    QComboBox* autoLoginCBx;
    QCheckBox* autoEnDictExtChkBx;
    QComboBox* autoKeyExtCBx;
    QCheckBox* ZTFld[SearchFieldCount];
    QCheckBox* autoEnPersonExtChkBx;
    // "查新机构", "通讯地址", "邮政编码", "负责人", "联系人", "电话", "传真", "电子信箱"
    QLineEdit* AgencyEdits[8];
    QLineEdit* edt_UserName;
    QLineEdit* edt_RegiDate;
    QLineEdit* edt_Mail;
    QLineEdit* edt_Pwd;
    QLineEdit* edt_New_pwd;
    QLineEdit* edt_New_pwd1;
    QLineEdit* edt_UntName;
    QPushButton* SpeedButton1;
    QPushButton* SpeedButton2;

private:
    QWidget* BuildParameterPage();
    QWidget* BuildSavePage();
    QWidget* BuildOrgPage();
    QWidget* BuildLoginPage();
    QWidget* BuildProxyPage();
    QWidget* BuildTopicPage();
    QWidget* BuildAgencyPage();
    QWidget* BuildPersonPage();
    QWidget* BuildAccountPage();
    void BuildGroupBar();
    void ShowValues(const SettingsValues& values);
    void UpdateSearchFieldStates();
    bool EnsureSaveFolder(const std::string& folder);

    SettingsValues shown_;
    std::function<void()> onSaved_;
};

} // namespace korim
