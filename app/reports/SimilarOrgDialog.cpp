/*
 * Lets the user tick the organisation names an input expands to. ExpandOrgNames must run first: it
 * fills the candidates, CandidateCount and a default SimilarResult; FormShow then builds the
 * checkable list from those candidates, and RzButtonClick joins the ticked rows into
 * SimilarResult. ChooseSimilarNames drives this order and may skip the dialog, returning the
 * expansion's result as it is. The "全选" box sets every row at once, the name field appends a
 * ticked name, and the "不再显示此对话框" box writes its setting to system.ini as soon as it is clicked.
 */
#include "app/reports/SimilarOrgDialog.h"

#include "common/settings/IniValues.h"
#include "common/settings/InputPrompts.h"
#include "common/settings/Settings.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace korim {

namespace {

// One prompt tag serves both as the name field's placeholder and as the text a typed name is
// rejected for matching.
constexpr int OrgNamePromptTag = 20;

// Plain message box with the given title and text, used for the add-name warnings.
void InfoBox(const char* title, const char* text) {
    MessagePrompt box;
    box.Title = title;
    box.Text = text;
    ShowMessage(box);
}

} // namespace

TselectSimilarForm::TselectSimilarForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TselectSimilarForm"));
    setWindowTitle(ToQString("相似机构"));
    resize(614, 318);
    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    similarChkLstBx = new QListWidget(this);
    similarChkLstBx->setObjectName(QStringLiteral("similarChkLstBx"));
    similarGBx = new QGroupBox(ToQString("相似机构"), this);
    similarGBx->setObjectName(QStringLiteral("similarGBx"));
    auto* groupLayout = new QVBoxLayout(similarGBx);
    RzMemo = new QPlainTextEdit(similarGBx);
    RzMemo->setObjectName(QStringLiteral("RzMemo"));
    RzMemo->setReadOnly(true);
    groupLayout->addWidget(RzMemo);
    // Stretch 3 against 2 gives the list three fifths of the row's width and the explanation two
    // fifths.
    body->addWidget(similarChkLstBx, 3);
    body->addWidget(similarGBx, 2);
    layout->addLayout(body, 1);

    auto* addRow = new QHBoxLayout;
    chkList = new QCheckBox(ToQString("全选"), this);
    chkList->setObjectName(QStringLiteral("chkList"));
    EdtName = new QLineEdit(this);
    EdtName->setObjectName(QStringLiteral("EdtName"));
    EdtName->setPlaceholderText(ToQString(std::string(InputPrompt(OrgNamePromptTag))));
    BtnAddOrg = new QPushButton(ToQString("追加机构名称"), this);
    BtnAddOrg->setObjectName(QStringLiteral("BtnAddOrg"));
    addRow->addWidget(chkList);
    addRow->addWidget(EdtName, 1);
    addRow->addWidget(BtnAddOrg);
    layout->addLayout(addRow);

    auto* hint =
        new QLabel(ToQString("提示：扩展太多机构可能导致报告内容链接超长而影响正常浏览！"), this);
    hint->setStyleSheet(QStringLiteral("color: red;"));
    layout->addWidget(hint);
    auto* bottom = new QHBoxLayout;
    AutoOrgExtChkBx = new QCheckBox(ToQString("不再显示此对话框"), this);
    AutoOrgExtChkBx->setObjectName(QStringLiteral("AutoOrgExtChkBx"));
    RzButton = new QPushButton(ToQString("继续(&N)"), this);
    RzButton->setObjectName(QStringLiteral("RzButton"));
    bottom->addWidget(AutoOrgExtChkBx);
    bottom->addStretch(1);
    bottom->addWidget(RzButton);
    layout->addLayout(bottom);

    connect(chkList, &QCheckBox::clicked, this, SafeSlot("chkList", [this] { chkListClick(); }));
    connect(BtnAddOrg, &QPushButton::clicked, this,
            SafeSlot("BtnAddOrg", [this] { BtnAddOrgClick(); }));
    connect(EdtName, &QLineEdit::returnPressed, this,
            SafeSlot("EdtName", [this] { BtnAddOrgClick(); }));
    connect(AutoOrgExtChkBx, &QCheckBox::clicked, this,
            SafeSlot("AutoOrgExtChkBx", [this] { AutoOrgExtChkBxClick(); }));
    // The dialog closes only when RzButtonClick accepts the ticks; otherwise it stays open for
    // another choice.
    connect(RzButton, &QPushButton::clicked, this, SafeSlot("RzButton", [this] {
                if (RzButtonClick())
                    accept();
            }));
}

void TselectSimilarForm::ExpandOrgNames(const SimilarSearch& search) {
    // An empty search falls back to the service's search for the current mode.
    const SimilarExpansion expansion = korim::ExpandOrgNames(
        SimilarMode, SimilarInput, search ? search : ServiceSimilarSearch(SimilarMode));
    candidates_ = expansion.Candidates;
    CandidateCount = expansion.CandidateCount();
    // This result stands when the dialog is not shown at all.
    SimilarResult = expansion.Result;
}

void TselectSimilarForm::FormShow() {
    const bool person = SimilarMode == SimilarModePerson;
    const char* caption = person ? "作者相关机构" : "相似机构";
    setWindowTitle(ToQString(caption));
    similarGBx->setTitle(ToQString(caption));
    RzMemo->setPlainText(ToQString(
        person ? "\n系统从作者知识库自动匹配出相关机构名称，请从左侧列表勾选符合要求的机构名称，"
                 "全不勾选则不进行机构限定。"
               : "\n根据输入机构名称，系统自动匹配出多个相似机构，请从左侧列表勾选符合要求的机构名"
                 "称。"));
    // The "don't show again" box is offered for organisation input only, not for a person's
    // organisations.
    AutoOrgExtChkBx->setVisible(!person);
    similarChkLstBx->clear();
    for (const std::string& entry : SimilarDialogEntries(SimilarMode, candidates_)) {
        auto* item = new QListWidgetItem(ToQString(entry), similarChkLstBx);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    const bool all = TickAllAtStart(similarChkLstBx->count());
    chkList->setChecked(all);
    // Applying the "全选" state here makes the rows start all ticked or all unticked, as
    // TickAllAtStart decides from the row count.
    chkListClick();
}

void TselectSimilarForm::chkListClick() {
    // Overwrites any single ticks: unchecking "全选" clears every row.
    for (int i = 0; i < similarChkLstBx->count(); ++i)
        similarChkLstBx->item(i)->setCheckState(chkList->isChecked() ? Qt::Checked : Qt::Unchecked);
}

void TselectSimilarForm::BtnAddOrgClick() {
    const std::string name = Trim(FromQString(EdtName->text()));
    // The placeholder text counts as empty, as does a name of only spaces.
    if (name.empty() || name == InputPrompt(OrgNamePromptTag)) {
        InfoBox("机构名称不能为空", "机构名称不能为空，\r\n请正确输入！");
        return;
    }
    for (int i = 0; i < similarChkLstBx->count(); ++i) {
        // The trimmed name is compared exactly with each row's text, so an existing name is not
        // added twice.
        if (FromQString(similarChkLstBx->item(i)->text()) == name) {
            InfoBox("机构已存在", "机构已存在，\r\n无需再追加！");
            return;
        }
    }
    auto* item = new QListWidgetItem(ToQString(name), similarChkLstBx);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // An added name starts ticked; the "全选" box is left as it was.
    item->setCheckState(Qt::Checked);
}

void TselectSimilarForm::AutoOrgExtChkBxClick() {
    // Ticked ("don't show again") stores 0 and unticked 1, written at once, whether or not the
    // dialog is later accepted.
    AutoOrgExt = AutoOrgExtChkBx->isChecked() ? 0 : 1;
    WriteIniSetting(AppPath.Get() + "system.ini", "IsShow", "autoOrgExt",
                    std::to_string(AutoOrgExt.load()));
}

bool TselectSimilarForm::RzButtonClick() {
    std::vector<std::string> entries;
    std::vector<bool> ticked;
    for (int i = 0; i < similarChkLstBx->count(); ++i) {
        entries.push_back(FromQString(similarChkLstBx->item(i)->text()));
        ticked.push_back(similarChkLstBx->item(i)->checkState() == Qt::Checked);
    }
    // The ticked rows, in list order, make the result.
    SimilarResult = JoinTicked(entries, ticked);
    // Only organisation mode demands a choice; in person mode nothing ticked is accepted and means
    // no organisation limit.
    if (SimilarMode == SimilarModeOrg && SimilarResult.empty()) {
        ShowInfoBox("请选择机构名称！");
        return false;
    }
    return true;
}

std::optional<std::string> ChooseSimilarNames(QWidget* parent, int mode, const std::string& input,
                                              const SimilarSearch& search) {
    TselectSimilarForm form(parent);
    form.SimilarMode = mode;
    form.SimilarInput = input;
    form.ExpandOrgNames(search);
    // When no dialog is needed, the expansion's own result is returned without showing anything.
    if (!ShowSimilarDialog(mode, AutoOrgExt, form.CandidateCount))
        return form.SimilarResult;
    form.FormShow();
    // The close box cancels: the report is not started.
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    // Accepted: the result RzButtonClick built from the ticks.
    return form.SimilarResult;
}

} // namespace korim
