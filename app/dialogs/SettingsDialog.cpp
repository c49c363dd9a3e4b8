/*
 * Builds the settings dialog from nine stacked pages, picked through a tree of headings and items.
 * The stored values are read once at construction into shown_ and copied into the widgets. On
 * save, EditedValues starts from shown_ and overwrites each field from its widget.
 * CheckSettingsValues then checks the result against the signed-in account, and EnsureSaveFolder
 * makes sure the report folder exists. Finally SaveSettingsValues is given both shown_ and the
 * edited values. The order in which pages are added to Pages must match the page constants used by
 * the tree and by ShowPage.
 */
#include "app/dialogs/SettingsDialog.h"

#include "app/widgets/DialogWidgets.h"
#include "common/settings/Settings.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korim {

namespace {

// The fixed client size, applied with setFixedSize after the layouts are built.
constexpr int ClientWidth = 690;
constexpr int ClientHeight = 415;
// The item data role that holds a page index on tree items. Headings carry no data under it, and
// that is how the click handler tells them apart.
constexpr int PageRole = Qt::UserRole + 1;

std::string Text(const QLineEdit* edit) {
    return FromQString(edit->text());
}

// The item, or -1 when the value is none of the list's.
int ItemIndex(int value, const QComboBox* combo) {
    return value >= 0 && value < combo->count() ? value : -1;
}

// The chosen item, or the value shown when none was chosen.
int ChosenItem(const QComboBox* combo, int shown) {
    return combo->currentIndex() >= 0 ? combo->currentIndex() : shown;
}

// A page with a vertical layout. AddToPage and EndPage cast page->layout() to QVBoxLayout, so they
// only work on widgets made here.
QWidget* Page(QWidget* parent) {
    auto* page = new QWidget(parent);
    new QVBoxLayout(page);
    return page;
}

void AddToPage(QWidget* page, QWidget* widget) {
    static_cast<QVBoxLayout*>(page->layout())->addWidget(widget);
}

// The trailing stretch keeps a page's groups packed at its top.
void EndPage(QWidget* page) {
    static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
}

// A pointer to a member lets one table drive both ShowValues and EditedValues for the eight agency
// fields. Its order must match the captions listed for AgencyEdits.
struct AgencyEditInfo {
    const char* caption;
    std::string AgencyInfo::*field;
};
constexpr AgencyEditInfo AgencyEditFields[8] = {
    {"查新机构", &AgencyInfo::KjcxCXJG},     {"通讯地址", &AgencyInfo::KjcxTXDZ},
    {"邮政编码", &AgencyInfo::KjcxPostCode}, {"负责人", &AgencyInfo::KjcxFZR},
    {"联系人", &AgencyInfo::KjcxLXR},        {"电话", &AgencyInfo::KjcxPhone},
    {"传真", &AgencyInfo::KjcxFax},          {"电子信箱", &AgencyInfo::KjcxMail},
};

} // namespace

TIPConfigForm::TIPConfigForm(QWidget* parent, std::function<void()> onSaved)
    : QDialog(parent), onSaved_(std::move(onSaved)) {
    setObjectName(QStringLiteral("IPConfigForm"));
    setWindowTitle(ToQString("设置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    // Pages are added in the order of their page constants; ShowPage and the tree address them
    // only by index.
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->addWidget(BuildParameterPage());
    Pages->addWidget(BuildSavePage());
    Pages->addWidget(BuildOrgPage());
    Pages->addWidget(BuildLoginPage());
    Pages->addWidget(BuildProxyPage());
    Pages->addWidget(BuildTopicPage());
    Pages->addWidget(BuildAgencyPage());
    Pages->addWidget(BuildPersonPage());
    Pages->addWidget(BuildAccountPage());
    BuildGroupBar();

    SpeedButton1 = NamedButton("SpeedButton1", "保存退出", this);
    SpeedButton2 = NamedButton("SpeedButton2", "不保存退出", this);
    SpeedButton1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    auto* right = new QVBoxLayout;
    right->addWidget(Pages, 1);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(GroupBar);
    layout->addLayout(right, 1);
    setFixedSize(ClientWidth, ClientHeight);

    // These connections come after the pages are built, because FolderBtn, ZTFld and autoKeyExtCBx
    // are only created inside the Build functions.
    connect(SpeedButton1, &QPushButton::clicked, this,
            SafeSlot("SpeedButton1", [this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::reject);
    connect(FolderBtn, &QPushButton::clicked, this,
            SafeSlot("FolderBtn", [this] { ChooseFolderClick(); }));
    // Only the "all fields" box and the search mode affect which boxes are enabled, so only these
    // two re-run the state update.
    connect(ZTFld[0], &QCheckBox::clicked, this,
            SafeSlot("ZTFldRzChkGp", [this] { UpdateSearchFieldStates(); }));
    connect(autoKeyExtCBx, &QComboBox::currentIndexChanged, this,
            SafeSlot("autoKeyExtCBx", [this] { UpdateSearchFieldStates(); }));

    // shown_ is read once here. A later save compares against it and does not read the files again
    // while the dialog lives.
    shown_ = ReadSettingsValues(AppPath.Get(), SysUserInfoRec.Get());
    ShowValues(shown_);
    ShowPage(PageParameters);
}

QWidget* TIPConfigForm::BuildParameterPage() {
    QWidget* page = Page(this);
    QGroupBox* list = Group("论文题录列表", page);
    ComboBox1 =
        NamedCombo("ComboBox1", {"5", "10", "15", "20", "25", "30", "40", "50", "60", "100"}, list);
    // The combo is editable, so any typed number is kept. ShowValues uses setEditText, and
    // EditedValues takes currentText as typed.
    ComboBox1->setEditable(true);
    auto* listLayout = new QFormLayout(list);
    listLayout->addRow(ToQString("每栏显示记录数："), ComboBox1);
    QGroupBox* best = Group("推荐相关人物或机构", page);
    BestTopCBx = NamedCombo("BestTopCBx",
                            {"不输出主题或学科相关人物、机构", "仅详细报告输出相关人物、机构",
                             "所有报告都输出相关人物、机构"},
                            best);
    (new QVBoxLayout(best))->addWidget(BestTopCBx);
    QGroupBox* tip = Group("每日一贴", page);
    chk_Tip = NamedCheckBox("chk_Tip", "启动时提示", tip);
    (new QVBoxLayout(tip))->addWidget(chk_Tip);
    // The tip group is hidden, but chk_Tip is still loaded and saved.
    tip->hide();
    AddToPage(page, list);
    AddToPage(page, best);
    AddToPage(page, tip);
    EndPage(page);
    return page;
}

QWidget* TIPConfigForm::BuildSavePage() {
    QWidget* page = Page(this);
    QGroupBox* path = Group("保存路径", page);
    Edit5 = NamedEdit("Edit5", path);
    FolderBtn = NamedButton("FolderBtn", "...", path);
    FolderBtn->setFixedWidth(32);
    auto* pathLayout = new QHBoxLayout(path);
    pathLayout->addWidget(Edit5, 1);
    pathLayout->addWidget(FolderBtn);
    QGroupBox* format = Group("输出格式", page);
    QGroupBox* type = Group("类型", format);
    type->setObjectName(QStringLiteral("ReportTypeRzRGp"));
    // The only radio button in its group. ShowValues checks it when reportType is 2, and
    // EditedValues does not read it, so the saved report type is the loaded one.
    ReportTypeWord = new QRadioButton(ToQString("Word格式"), type);
    ReportTypeWord->setObjectName(QStringLiteral("ReportTypeWord"));
    (new QVBoxLayout(type))->addWidget(ReportTypeWord);
    (new QVBoxLayout(format))->addWidget(type);
    AddToPage(page, path);
    AddToPage(page, format);
    EndPage(page);
    return page;
}

QWidget* TIPConfigForm::BuildOrgPage() {
    QWidget* page = Page(this);
    QGroupBox* names = Group("机构名称", page);
    autoOrgExtCBx = NamedCombo(
        "autoOrgExtCBx", {"自动进行机构名称扩展", "手动选择机构名称扩展", "不进行扩展"}, names);
    auto* namesLayout = new QVBoxLayout(names);
    namesLayout->addWidget(autoOrgExtCBx);
    namesLayout->addWidget(
        Caption("自动扩展机构别名、曾用名，以及针对人物(专家)进行相关机构关联。", names));
    QGroupBox* english = Group("机构英文名称", page);
    autoEnOrgExtChkBx = NamedCheckBox(
        "autoEnOrgExtChkBx", "扩展机构英文名称，根据中文机构名称自动扩展，扩大检索范围", english);
    (new QVBoxLayout(english))->addWidget(autoEnOrgExtChkBx);
    AddToPage(page, names);
    AddToPage(page, english);
    EndPage(page);
    return page;
}

QWidget* TIPConfigForm::BuildLoginPage() {
    QWidget* page = Page(this);
    QGroupBox* login = Group("自动登录", page);
    autoLoginCBx = NamedCombo("autoLoginCBx", {"每次验证", "记住密码", "自动登录"}, login);
    (new QFormLayout(login))->addRow(ToQString("用户登录类型："), autoLoginCBx);
    AddToPage(page, login);
    EndPage(page);
    return page;
}

QWidget* TIPConfigForm::BuildProxyPage() {
    QWidget* page = Page(this);
    AddToPage(page, BuildProxyGroup(page));
    EndPage(page);
    return page;
}

QWidget* TIPConfigForm::BuildTopicPage() {
    QWidget* page = Page(this);
    QGroupBox* english = Group("英文主题词", page);
    autoEnDictExtChkBx = NamedCheckBox(
        "autoEnDictExtChkBx", "主题词英文扩展，根据输入中文主题词自动扩展，扩大检索范围", english);
    (new QVBoxLayout(english))->addWidget(autoEnDictExtChkBx);
    QGroupBox* mode = Group("检索方式", page);
    autoKeyExtCBx = NamedCombo("autoKeyExtCBx", {"精确检索", "模糊检索"}, mode);
    (new QVBoxLayout(mode))->addWidget(autoKeyExtCBx);
    // The mode and field groups are hidden, yet their widgets are still loaded, kept in step and
    // saved.
    mode->hide();
    QGroupBox* fields = Group("检索范围", page);
    fields->setObjectName(QStringLiteral("ZTFldRzChkGp"));
    auto* fieldsLayout = new QVBoxLayout(fields);
    const char* const captions[SearchFieldCount] = {"全部字段", "标题字段", "关键词字段",
                                                    "摘要字段"};
    for (int i = 0; i < SearchFieldCount; ++i) {
        ZTFld[i] = new QCheckBox(ToQString(captions[i]), fields);
        ZTFld[i]->setObjectName(QStringLiteral("ZTFld%1").arg(i));
        fieldsLayout->addWidget(ZTFld[i]);
    }
    fields->hide();
    AddToPage(page, english);
    AddToPage(page, mode);
    AddToPage(page, fields);
    EndPage(page);
    return page;
}

QWidget* TIPConfigForm::BuildAgencyPage() {
    QWidget* page = Page(this);
    AddToPage(page, Caption("生成查新报告时将直接输出下列查新机构信息。", page));
    auto* form = new QFormLayout;
    // The 8 matches the size of AgencyEditFields and of AgencyEdits.
    for (int i = 0; i < 8; ++i) {
        AgencyEdits[i] = NamedEdit("AgencyEdit", page);
        // The shared name from NamedEdit is replaced by an indexed one, so each edit has its own
        // object name.
        AgencyEdits[i]->setObjectName(QStringLiteral("AgencyEdit%1").arg(i));
        form->addRow(ToQString(std::string(AgencyEditFields[i].caption) + "："), AgencyEdits[i]);
    }
    static_cast<QVBoxLayout*>(page->layout())->addLayout(form);
    EndPage(page);
    return page;
}

QWidget* TIPConfigForm::BuildPersonPage() {
    QWidget* page = Page(this);
    QGroupBox* person = Group("人物名称扩展", page);
    autoEnPersonExtChkBx = NamedCheckBox(
        "autoEnPersonExtChkBx", "扩展人物名称，根据输入人物名称自动进行中英文扩展", person);
    (new QVBoxLayout(person))->addWidget(autoEnPersonExtChkBx);
    AddToPage(page, person);
    EndPage(page);
    return page;
}

QWidget* TIPConfigForm::BuildAccountPage() {
    QWidget* page = Page(this);
    edt_UserName = NamedEdit("edt_UserName", page);
    // The user name and registration date are read-only; they come from the account and
    // EditedValues does not collect them.
    edt_UserName->setReadOnly(true);
    edt_RegiDate = NamedEdit("edt_RegiDate", page);
    edt_RegiDate->setReadOnly(true);
    edt_Mail = NamedEdit("edt_Mail", page);
    edt_Pwd = NamedEdit("edt_Pwd", page);
    edt_New_pwd = NamedEdit("edt_New_pwd", page);
    edt_New_pwd1 = NamedEdit("edt_New_pwd1", page);
    for (QLineEdit* masked : {edt_Pwd, edt_New_pwd, edt_New_pwd1})
        masked->setEchoMode(QLineEdit::Password);
    // The current password is typed again, never shown.
    edt_Pwd->setPlaceholderText(ToQString("修改密码时请输入当前密码"));
    edt_UntName = NamedEdit("edt_UntName", page);
    auto* form = new QFormLayout;
    form->addRow(ToQString("用户名称："), edt_UserName);
    form->addRow(ToQString("注册日期："), edt_RegiDate);
    form->addRow(ToQString("注册邮箱："), edt_Mail);
    form->addRow(ToQString("密码："), edt_Pwd);
    form->addRow(ToQString("新密码："), edt_New_pwd);
    form->addRow(ToQString("确认密码："), edt_New_pwd1);
    form->addRow(ToQString("单位名称："), edt_UntName);
    static_cast<QVBoxLayout*>(page->layout())->addLayout(form);
    EndPage(page);
    return page;
}

void TIPConfigForm::BuildGroupBar() {
    GroupBar = new QTreeWidget(this);
    GroupBar->setObjectName(QStringLiteral("GroupBar"));
    GroupBar->setHeaderHidden(true);
    GroupBar->setFixedWidth(150);
    GroupBar->setRootIsDecorated(false);
    struct Entry {
        const char* caption;
        int page;  // -1: a group heading
        int level; // 0 heading, 1 item, 2 indented item
        bool hidden;
    };
    // Level-2 entries are indented by four leading spaces, because the tree draws no root
    // decoration and its indentation is small. Two entries lead to the organisation page, and the
    // topic page's entry is hidden.
    static constexpr Entry Entries[] = {
        {"系统设置", -1, 0, false},
        {"参数选项", PageParameters, 1, false},
        {"安全设置", PageLogin, 1, false},
        {"扩展选项", PageOrgExtension, 1, false},
        {"机构扩展", PageOrgExtension, 2, false},
        {"人物扩展", PagePersonExtension, 2, false},
        {"主题词扩展", PageTopicExtension, 2, true},
        {"网络连接", PageProxy, 1, false},
        {"报告输出", PageSave, 1, false},
        {"查新设置", -1, 0, false},
        {"查新机构", PageAgency, 1, false},
        {"帐户管理", -1, 0, false},
        {"账户管理", PageAccount, 1, false},
    };
    // Tracks the most recent heading, so every item becomes a child of the heading above it. The
    // table must therefore begin with a heading.
    QTreeWidgetItem* heading = nullptr;
    for (const Entry& entry : Entries) {
        const QString caption =
            ToQString(std::string(entry.level == 2 ? "    " : "") + entry.caption);
        if (entry.level == 0) {
            heading = new QTreeWidgetItem(GroupBar, QStringList{caption});
            QFont bold = heading->font(0);
            bold.setBold(true);
            heading->setFont(0, bold);
            // Headings are enabled but not selectable, so clicking one changes no page.
            heading->setFlags(Qt::ItemIsEnabled);
            heading->setExpanded(true);
            continue;
        }
        auto* item = new QTreeWidgetItem(heading, QStringList{caption});
        item->setData(0, PageRole, entry.page);
        item->setHidden(entry.hidden);
    }
    GroupBar->expandAll();
    GroupBar->setIndentation(8);
    connect(GroupBar, &QTreeWidget::itemClicked, this,
            SafeSlot("GroupBar", [this](QTreeWidgetItem* item, int) {
                const QVariant page = item->data(0, PageRole);
                // A click on a heading gives an invalid QVariant, so the current page is kept.
                if (page.isValid())
                    ShowPage(page.toInt());
            }));
}

void TIPConfigForm::ShowPage(int page) {
    // Indices outside 0 to SettingsPageCount - 1 are ignored.
    if (page >= 0 && page < SettingsPageCount)
        Pages->setCurrentIndex(page);
}

int TIPConfigForm::CurrentPage() const {
    return Pages->currentIndex();
}

void TIPConfigForm::ShowValues(const SettingsValues& v) {
    ComboBox1->setEditText(ToQString(v.displayNum));
    BestTopCBx->setCurrentIndex(ItemIndex(v.bestTop, BestTopCBx));
    chk_Tip->setChecked(v.showTip);
    Edit5->setText(ToQString(v.reportSavePath));
    ReportTypeWord->setChecked(v.reportType == 2);
    autoOrgExtCBx->setCurrentIndex(ItemIndex(v.autoOrgExt, autoOrgExtCBx));
    autoEnOrgExtChkBx->setChecked(v.autoEnOrgExt);
    autoLoginCBx->setCurrentIndex(ItemIndex(v.autoLogin, autoLoginCBx));
    ShowProxyValues(v.proxy);
    autoEnDictExtChkBx->setChecked(v.autoEnDictExt);
    autoKeyExtCBx->setCurrentIndex(ItemIndex(v.autoKeyExt, autoKeyExtCBx));
    for (int i = 0; i < SearchFieldCount; ++i)
        ZTFld[i]->setChecked(v.searchFields.count(0) || v.searchFields.count(i));
    autoEnPersonExtChkBx->setChecked(v.autoEnPersonExt);
    for (int i = 0; i < 8; ++i)
        AgencyEdits[i]->setText(ToQString(Trim(v.agency.*AgencyEditFields[i].field)));
    // The user name and registration date come from the global account, not from the loaded
    // values.
    const TSysUserInfoRec account = SysUserInfoRec.Get();
    edt_UserName->setText(ToQString(account.userName));
    edt_RegiDate->setText(ToQString(account.regdate));
    edt_Mail->setText(ToQString(v.mail));
    edt_UntName->setText(ToQString(v.unitName));
    // Runs after the boxes are set, so their enabled states follow the loaded mode.
    UpdateSearchFieldStates();
}

void TIPConfigForm::UpdateSearchFieldStates() {
    // In fuzzy mode with "all" ticked, box 0 is enabled and boxes 1 to 3 are ticked and disabled.
    // In exact mode every box is disabled. Clearing "all" re-enables the other boxes but does not
    // untick them.
    const bool fuzzy = autoKeyExtCBx->currentIndex() == 1;
    const bool all = ZTFld[0]->isChecked();
    ZTFld[0]->setEnabled(fuzzy);
    for (int i = 1; i < SearchFieldCount; ++i) {
        if (all)
            ZTFld[i]->setChecked(true);
        ZTFld[i]->setEnabled(fuzzy && !all);
    }
}

SettingsValues TIPConfigForm::EditedValues() const {
    // Starting from shown_ keeps every field that has no widget here at its loaded value.
    SettingsValues v = shown_;
    v.displayNum = FromQString(ComboBox1->currentText());
    v.bestTop = ChosenItem(BestTopCBx, shown_.bestTop);
    v.showTip = chk_Tip->isChecked();
    v.reportSavePath = Text(Edit5);
    v.autoOrgExt = ChosenItem(autoOrgExtCBx, shown_.autoOrgExt);
    v.autoEnOrgExt = autoEnOrgExtChkBx->isChecked();
    v.autoLogin = ChosenItem(autoLoginCBx, shown_.autoLogin);
    v.proxy = TypedProxyValues();
    v.autoEnDictExt = autoEnDictExtChkBx->isChecked();
    v.autoKeyExt = ChosenItem(autoKeyExtCBx, shown_.autoKeyExt);
    v.searchFields.clear();
    for (int i = 0; i < SearchFieldCount; ++i)
        if (ZTFld[i]->isChecked())
            v.searchFields.insert(i);
    // "All" absorbs the rest. For example, ticked boxes {0, 1, 2, 3} are stored as {0}.
    if (v.searchFields.count(0))
        v.searchFields = {0};
    v.autoEnPersonExt = autoEnPersonExtChkBx->isChecked();
    for (int i = 0; i < 8; ++i)
        v.agency.*AgencyEditFields[i].field = Text(AgencyEdits[i]);
    v.mail = Text(edt_Mail);
    v.unitName = Text(edt_UntName);
    // The password fields are taken as typed, without trimming.
    v.currentPassword = Text(edt_Pwd);
    v.newPassword = Text(edt_New_pwd);
    v.confirmPassword = Text(edt_New_pwd1);
    return v;
}

bool TIPConfigForm::EnsureSaveFolder(const std::string& folder) {
    if (DirectoryExists(folder))
        return true;
    if (AskQuestion("是否创建", "选择报告存放路径不存在，\r\n是否创建？") != PromptAnswer::Yes)
        return false;
    // Both the result of ForceDirectories and a second existence check must pass before the folder
    // is accepted.
    if (!ForceDirectories(folder) || !DirectoryExists(folder)) {
        ShowInfoBox("创建报告存放路径失败，请手动创建！");
        return false;
    }
    return true;
}

void TIPConfigForm::SpeedButton1Click() {
    const SettingsValues edited = EditedValues();
    const SettingsCheck check = CheckSettingsValues(edited, SysUserInfoRec.Get());
    // Every failed check switches to the account page. The field named in the check decides the
    // focus, and any other field falls back to the unit name.
    if (!check.message.empty()) {
        ShowPage(PageAccount);
        ShowInfoBox(check.message);
        switch (check.field) {
        case SettingsField::Mail:
            edt_Mail->setFocus();
            break;
        case SettingsField::NewPassword:
            edt_New_pwd->setFocus();
            break;
        case SettingsField::CurrentPassword:
            edt_Pwd->setFocus();
            break;
        default:
            edt_UntName->setFocus();
            break;
        }
        return;
    }
    // Nothing has been written before this point, so declining to create the folder, or failing to
    // create it, leaves all settings as they were.
    if (!EnsureSaveFolder(edited.reportSavePath)) {
        ShowPage(PageSave);
        return;
    }
    const SettingsSaveResult result = SaveSettingsValues(AppPath.Get(), shown_, edited);
    // A rejected account update is reported, but the other settings are still saved and the dialog
    // still closes.
    if (result.accountSent && !result.accountAccepted)
        ShowInfoBox("更新失败！");
    // Runs whether or not every write succeeded, so the caller reloads from what was actually
    // written.
    if (onSaved_)
        onSaved_();
    if (!result.saved) {
        std::string where;
        // Each failed write goes on its own line after the heading text.
        for (const std::string& failure : result.writeFailures)
            where += "\r\n" + failure;
        ShowInfoBox("设置未能全部保存：" + where);
        ReportFailure("设置未能全部保存：" + where);
    } else {
        ShowInfoBox("设置已保存，下次生成报告时生效！");
    }
    accept();
}

void TIPConfigForm::ChooseFolderClick() {
    const std::optional<std::string> folder = AskFolder({"请指定文件夹", Text(Edit5)});
    // A cancelled or empty choice leaves Edit5 unchanged.
    if (!folder || folder->empty())
        return;
    std::string path = *folder;
    // For example, "D:/Reports" becomes "D:/Reports/", while "D:/Reports/" stays as it is.
    if (path.back() != '/')
        path += '/';
    Edit5->setText(ToQString(path));
}

} // namespace korim
