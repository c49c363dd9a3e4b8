/*
 * Provides the dialog that fills report-element fields of a ReportInputPanel, in one of two
 * layouts chosen by NaviMode. In the keyword modes a keyword is sent to the guidance request of
 * that mode, which lists up to NaviCount candidates as checkable rows, and the ticked rows become
 * an expression merged into the field. In the class mode a checkable tree is loaded from
 * CategoryResource.xml, and the ticked codes go to the discipline field. OpenElementPicker sets
 * NaviMode and the preset, places the dialog under the field and calls FormShow before exec, which
 * picks the panel and starts any preset search. WritePick is the path by which both modes change a
 * field.
 */
#include "app/reports/ElementPickers.h"

#include "app/reports/ReportInputPanel.h"
#include "app/widgets/DialogWidgets.h"
#include "client/GuidanceRequests.h"
#include "common/service/Replies.h"
#include "common/settings/Settings.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korim {

namespace {

// Candidates asked of the guidance service per navigation.
constexpr int NaviCount = 100;

// These are indexed by the clamped keyword mode 0 to 3, in the same order as the request table in
// NavigateByKeyword; for example, mode 2 writes the topic field.
constexpr ReportElement NaviElements[] = {ReportElement::Organisation, ReportElement::Person,
                                          ReportElement::Topic, ReportElement::Fund};

} // namespace

// Both panels are built here and neither is hidden; FormShow shows the one that NaviMode asks for.
TNavigateForm2::TNavigateForm2(ReportInputPanel& panel, int kindTab, QWidget* parent)
    : QDialog(parent), panel_(panel), kindTab_(kindTab) {
    setObjectName(QStringLiteral("TNavigateForm2"));
    setWindowTitle(ToQString("知识获取五要素导航"));
    resize(382, 354);
    auto* layout = new QVBoxLayout(this);

    NaviRzPanel = new QFrame(this);
    NaviRzPanel->setObjectName(QStringLiteral("NaviRzPanel"));
    auto* navi = new QVBoxLayout(NaviRzPanel);
    navi->setContentsMargins(0, 0, 0, 0);
    auto* searchRow = new QHBoxLayout;
    NaviEdt = new QLineEdit(NaviRzPanel);
    NaviEdt->setObjectName(QStringLiteral("NaviEdt"));
    NaviEdt->setPlaceholderText(ToQString("在此输入导航关键词"));
    NaviEdt->setToolTip(ToQString("输入完毕可以直接回车代替点击导航按钮"));
    SpeedButton1 = new QToolButton(NaviRzPanel);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(ToQString("导航"));
    searchRow->addWidget(NaviEdt, 1);
    searchRow->addWidget(SpeedButton1);
    RzCheckList = new QListWidget(NaviRzPanel);
    RzCheckList->setObjectName(QStringLiteral("RzCheckList"));
    auto* naviChecks = new QHBoxLayout;
    RzCheckBox = NamedCheckBox("RzCheckBox", "全选", NaviRzPanel);
    clearNaviRzChkBx = NamedCheckBox("clearNaviRzChkBx", "清空已有条件", NaviRzPanel);
    naviChecks->addWidget(RzCheckBox);
    naviChecks->addWidget(clearNaviRzChkBx);
    naviChecks->addStretch(1);
    auto* naviButtons = new QHBoxLayout;
    AddNaviBtn = NamedButton("AddNaviBtn", "添加(&A)", NaviRzPanel);
    Button1 = NamedButton("Button1", "关闭(&X)", NaviRzPanel);
    naviButtons->addStretch(1);
    naviButtons->addWidget(AddNaviBtn);
    naviButtons->addWidget(Button1);
    navi->addLayout(searchRow);
    navi->addWidget(RzCheckList, 1);
    navi->addLayout(naviChecks);
    navi->addLayout(naviButtons);

    XKRzPanel = new QFrame(this);
    XKRzPanel->setObjectName(QStringLiteral("XKRzPanel"));
    auto* xk = new QVBoxLayout(XKRzPanel);
    xk->setContentsMargins(0, 0, 0, 0);
    RzCheckTree = new QTreeWidget(XKRzPanel);
    RzCheckTree->setObjectName(QStringLiteral("RzCheckTree"));
    RzCheckTree->setHeaderHidden(true);
    clearRzChkBx = NamedCheckBox("clearRzChkBx", "清空已有条件", XKRzPanel);
    auto* xkButtons = new QHBoxLayout;
    AddXKBtn = NamedButton("AddXKBtn", "添加(&A)", XKRzPanel);
    Button3 = NamedButton("Button3", "关闭(&X)", XKRzPanel);
    xkButtons->addWidget(clearRzChkBx);
    xkButtons->addStretch(1);
    xkButtons->addWidget(AddXKBtn);
    xkButtons->addWidget(Button3);
    xk->addWidget(RzCheckTree, 1);
    xk->addLayout(xkButtons);

    layout->addWidget(NaviRzPanel);
    layout->addWidget(XKRzPanel);

    connect(SpeedButton1, &QToolButton::clicked, this,
            SafeSlot("SpeedButton1", [this] { NavigateByKeyword(); }));
    connect(NaviEdt, &QLineEdit::returnPressed, this,
            SafeSlot("NaviEdt", [this] { NavigateByKeyword(); }));
    connect(RzCheckBox, &QCheckBox::toggled, this,
            SafeSlot("RzCheckBox", [this](bool on) { CheckAll(on); }));
    connect(AddNaviBtn, &QPushButton::clicked, this,
            SafeSlot("AddNaviBtn", [this] { AddNaviBtnClick(); }));
    connect(AddXKBtn, &QPushButton::clicked, this,
            SafeSlot("AddXKBtn", [this] { AddXKBtnClick(); }));
    // Both close buttons reject the dialog, so exec in OpenElementPicker returns with no field
    // written.
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
}

// In the class mode the category id list is emptied before LoadCategoryTree refills it. In the
// other modes a non-empty preset is searched at once, so the list is filled when the dialog
// appears.
void TNavigateForm2::FormShow() {
    const bool classes = NaviMode == PickerModeClasses;
    XKRzPanel->setVisible(classes);
    NaviRzPanel->setVisible(!classes);
    if (classes) {
        CategoryIdList().Clear();
        LoadCategoryTree();
        return;
    }
    NaviEdt->setFocus();
    if (!PresetText.empty()) {
        NaviEdt->setText(ToQString(PresetText));
        NavigateByKeyword();
    }
}

// An empty or blank keyword is refused before any request, and focus returns to the edit.
void TNavigateForm2::NavigateByKeyword() {
    const std::string keyword = Trim(FromQString(NaviEdt->text()));
    if (keyword.empty()) {
        ShowInfoBox("请输入导航关键词！");
        NaviEdt->setFocus();
        return;
    }
    // The request of each picker mode: organisations, persons, topic words, funds.
    using NaviRequest = std::string (*)(const std::string&, int);
    static constexpr NaviRequest Requests[] = {RequestOrgRoot, RequestPersonRoot, RequestTopicRoot,
                                               RequestFundRoot};
    // A NaviMode outside 0 to 3 is clamped: 5 uses the fund request (3) and -1 uses the
    // organisation request (0).
    const int mode = std::clamp(NaviMode, 0, 3);
    // The keyword is first shaped by NaviQuery for the mode, and the reply is split into sections,
    // one row per section.
    const TStringList found = SplitSections(Requests[mode](NaviQuery(mode, keyword), NaviCount));
    // An empty person result keeps the candidates shown before.
    if (mode != 1 || found.Count() > 0) {
        RzCheckList->clear();
        for (const std::string& entry : found.Lines()) {
            auto* item = new QListWidgetItem(ToQString(Trim(entry)), RzCheckList);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
    // The empty-result message shows even when the earlier person candidates were kept.
    if (found.Count() == 0)
        ShowInfoBox(NaviEmptyMessage(mode));
}

// This follows the 全选 box both ways, so unticking it also unticks rows that were ticked by hand.
void TNavigateForm2::CheckAll(bool on) {
    for (int i = 0; i < RzCheckList->count(); ++i)
        RzCheckList->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Ticked rows are collected in list order. When CheckedNaviExpression yields nothing, the dialog
// stays open and shows the mode's message.
void TNavigateForm2::AddNaviBtnClick() {
    const int mode = std::clamp(NaviMode, 0, 3);
    std::vector<std::string> ticked;
    for (int i = 0; i < RzCheckList->count(); ++i)
        if (RzCheckList->item(i)->checkState() == Qt::Checked)
            ticked.push_back(FromQString(RzCheckList->item(i)->text()));
    const std::string picked = CheckedNaviExpression(ticked);
    if (picked.empty()) {
        ShowInfoBox(NaviUntickedMessage(mode));
        return;
    }
    // When PickerWritesOnTab refuses this mode on this tab, nothing is written but the dialog
    // still closes as accepted.
    if (PickerWritesOnTab(mode, kindTab_))
        WritePick(NaviElements[mode], picked, clearNaviRzChkBx->isChecked(), false);
    accept();
}

// Items are made in node order, and a child finds its parent in items_ by the parent's index. So a
// parent must come before its children, and items_[i] stays paired with nodes_[i] for
// AddXKBtnClick.
void TNavigateForm2::LoadCategoryTree() {
    RzCheckTree->clear();
    items_.clear();
    nodes_ = ReadCategoryTree(AppPath.Get() + "CategoryResource.xml");
    CategoryIdList() = CategoryLines(nodes_);
    for (const ClassNode& node : nodes_) {
        QTreeWidgetItem* item = node.Parent < 0
                                    ? new QTreeWidgetItem(RzCheckTree)
                                    : new QTreeWidgetItem(items_[static_cast<size_t>(node.Parent)]);
        item->setText(0, ToQString(node.Name));
        // With auto-tristate, a parent with only some children ticked turns partly checked, which
        // AddXKBtnClick passes on as TickState::Partly.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        item->setCheckState(0, Qt::Unchecked);
        items_.push_back(item);
    }
}

// One tick state is read per item in items_ order, so CheckedClassCodes can pair each state with
// nodes_ by index.
void TNavigateForm2::AddXKBtnClick() {
    std::vector<TickState> ticks;
    for (const QTreeWidgetItem* item : items_) {
        const Qt::CheckState state = item->checkState(0);
        ticks.push_back(state == Qt::Checked            ? TickState::On
                        : state == Qt::PartiallyChecked ? TickState::Partly
                                                        : TickState::Off);
    }
    const std::string codes = CheckedClassCodes(nodes_, ticks);
    if (codes.empty()) {
        ShowInfoBox("请选择学科分类！");
        return;
    }
    // The last argument (bare) is true only on the fund tab.
    WritePick(ReportElement::Discipline, codes, clearRzChkBx->isChecked(), kindTab_ == KindTabFund);
    accept();
}

// A tab without this element's field is left alone. The current text is read through EffectiveText
// with the element's prompt tag, and clearOld lets MergePicked drop it.
void TNavigateForm2::WritePick(ReportElement element, const std::string& picked, bool clearOld,
                               bool bare) {
    QLineEdit* field = panel_.Field(kindTab_, element);
    if (!field)
        return;
    const std::string old = EffectiveText(FromQString(field->text()), PromptTagOf(element));
    panel_.SetFieldText(field, MergePicked(old, picked, clearOld, bare));
}

// This does nothing when the tab has no field for the element. The dialog's right edge sits 4
// pixels left of the field's right edge, just below the field: a 300-wide field and the 382-wide
// form give x = 300 - 382 - 4 = -86 in field coordinates.
void OpenElementPicker(ReportInputPanel& panel, int kindTab, ReportElement element) {
    QLineEdit* field = panel.Field(kindTab, element);
    if (!field)
        return;
    TNavigateForm2 form(panel, kindTab, panel.window());
    form.NaviMode = PickerModeOf(element);
    // The class mode gets no preset. Other modes start from the field's effective text shaped by
    // NaviPreset, which FormShow searches at once when it is non-empty.
    if (form.NaviMode != PickerModeClasses)
        form.PresetText =
            NaviPreset(EffectiveText(FromQString(field->text()), PromptTagOf(element)));
    const QPoint below =
        field->mapToGlobal(QPoint(field->width() - form.width() - 4, field->height()));
    form.move(below);
    form.FormShow();
    form.exec();
}

} // namespace korim
