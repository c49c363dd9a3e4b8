/*
 * Builds the report input area. Each kind tab gets a row holding its main field, an extension
 * toggle (only for kinds before KindTabDiscipline) and a make button; these rows are pages of
 * kindStack_. The kind's remaining fields form a grid in extStack_ under the "以下选填" label. Both
 * stacks are filled in kind order, so a kind tab index is also the page index in each, and
 * ShowReportInputPanel switches them together. Fields are kept in kinds_ by kind and element.
 * Picker actions, make buttons and menu entries report only through the OnPicker and OnMake
 * callbacks, which may be unset, and subject-class fields refuse typing through eventFilter.
 */
#include "app/reports/ReportInputPanel.h"

#include "common/settings/InputPrompts.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace korim {

namespace {

// The selectors match the object names CXInputs and ExtLabel and the dynamic properties
// "reportField", "largeText" and "makeButton" that the fields and make buttons set.
constexpr const char* PanelStyle = R"(
#CXInputs { background: #f4f8fc; border-bottom: 1px solid #c9d8ea; }
QLineEdit[reportField="true"] { min-height: 24px; font-size: 13px; padding: 0 4px;
                                border: 1px solid #9db8d8; border-radius: 3px; background: white; }
QLineEdit[reportField="true"][largeText="true"] { font-size: 12pt; }
QToolButton[makeButton="true"] { background: #2e74bd; color: white; font-weight: bold;
                                 border-radius: 3px; padding: 4px 10px; }
QToolButton[makeButton="true"]:disabled { background: #9fb6cf; }
#ExtLabel { color: #6b7f95; }
)";

// The fields' height once the window was first shown.
constexpr int LargeFieldHeight = 30;

constexpr const char* ShowExtHint = "显示报告生成要素扩展选项";
constexpr const char* HideExtHint = "隐藏报告生成要素扩展选项";

// The name has the form "<kind prefix>_<element prefix>_BtnEdt"; the field's picker action gets
// the same name with "Button" added.
std::string FieldName(int kindTab, ReportElement element) {
    return std::string(KindTab(kindTab).prefix) + "_" + ElementPrefix(element) + "_BtnEdt";
}

} // namespace

ReportInputPanel::ReportInputPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CXInputs"));
    // A plain QWidget paints a style-sheet background only with this attribute, so the #CXInputs
    // background depends on it.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QLatin1String(PanelStyle));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);
    kindStack_ = new QStackedWidget(this);
    extArea_ = new QWidget(this);
    extArea_->setObjectName(QStringLiteral("CXExtPanel"));
    auto* extLayout = new QVBoxLayout(extArea_);
    extLayout->setContentsMargins(0, 0, 0, 0);
    extLayout->setSpacing(2);
    extLabel_ = new QLabel(ToQString("以下选填"), extArea_);
    extLabel_->setObjectName(QStringLiteral("ExtLabel"));
    extStack_ = new QStackedWidget(extArea_);
    extLayout->addWidget(extLabel_);
    extLayout->addWidget(extStack_);
    // Kinds are built in index order, so each stack's page index equals the kind tab.
    for (int tab = 0; tab < KindTabCount; ++tab)
        BuildKind(tab);
    // The combined kind's fields are filled from the organisation through
    // the person and the topic to the classes and the fund; its make button
    // comes after them.
    const ReportElement combinedOrder[] = {ReportElement::Organisation, ReportElement::Person,
                                           ReportElement::Topic, ReportElement::Discipline,
                                           ReportElement::Fund};
    // Consecutive pairs are linked, giving four calls: organisation to person, person to topic,
    // topic to discipline and discipline to fund.
    for (size_t i = 1; i < std::size(combinedOrder); ++i)
        setTabOrder(Field(KindTabCombined, combinedOrder[i - 1]),
                    Field(KindTabCombined, combinedOrder[i]));
    // The settings button asks for the options of the kind currently shown.
    RzBmpButton1 = new QToolButton(this);
    RzBmpButton1->setObjectName(QStringLiteral("RzBmpButton1"));
    RzBmpButton1->setText(ToQString("设置"));
    RzBmpButton1->setToolTip(ToQString("设置"));
    connect(RzBmpButton1, &QToolButton::clicked, this, SafeSlot("RzBmpButton1", [this] {
                if (OnMake)
                    OnMake(CurrentKind(), MakeRequest::Options);
            }));
    FeedbackBtn = new QToolButton(this);
    FeedbackBtn->setObjectName(QStringLiteral("FeedbackBtn"));
    FeedbackBtn->setText(ToQString("提交问题反馈"));
    connect(FeedbackBtn, &QToolButton::clicked, this, SafeSlot("FeedbackBtn", [this] {
                if (OnFeedback)
                    OnFeedback();
            }));
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(kindStack_, 1);
    top->addWidget(RzBmpButton1);
    top->addWidget(FeedbackBtn);
    layout->addLayout(top);
    layout->addWidget(extArea_);
    // The panel starts on the topic kind; this also sets the visibility of the extension area.
    ShowReportInputPanel(KindTabTopic);
}

int ReportInputPanel::Clip(int kindTab) {
    // An out-of-range kind goes to the nearest end: -1 gives 0, and KindTabCount gives the last
    // kind.
    return std::clamp(kindTab, 0, KindTabCount - 1);
}

QLineEdit* ReportInputPanel::NewField(int kindTab, ReportElement element, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(ToQString(FieldName(kindTab, element)));
    field->setProperty("reportField", true);
    const int tag = PromptTagOf(element);
    // The prompt tag is kept on the field; EffectiveInputs passes the same tag to EffectiveText.
    field->setProperty("Tag", tag);
    // The prompt is drawn grey while the field is empty and is never its text.
    field->setPlaceholderText(ToQString(InputPrompt(tag)));
    field->setToolTip(ToQString(InputPrompt(tag)));
    // The trailing action is the field's picker button; it reports the kind and element to
    // OnPicker.
    QAction* pick = field->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                     QLineEdit::TrailingPosition);
    pick->setObjectName(ToQString(FieldName(kindTab, element) + "Button"));
    pick->setToolTip(ToQString("导航"));
    connect(pick, &QAction::triggered, this, SafeSlot("picker button", [this, kindTab, element] {
                if (OnPicker)
                    OnPicker(kindTab, element);
            }));
    // Subject-class fields also refuse drops and have no context menu, so text cannot arrive by
    // dragging or by the menu's paste.
    if (element == ReportElement::Discipline) {
        field->installEventFilter(this);
        field->setAcceptDrops(false);
        field->setContextMenuPolicy(Qt::NoContextMenu);
    }
    // Fields are stored by kind and element. EffectiveInputs and EnlargeInputFields skip null
    // entries.
    kinds_[kindTab].fields[static_cast<size_t>(element)] = field;
    return field;
}

QToolButton* ReportInputPanel::NewMakeButton(int kindTab, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(ToQString(std::string(KindTab(kindTab).prefix) + "_MakeBtn"));
    button->setProperty("makeButton", true);
    button->setText(ToQString("生成报告"));
    // A click on the button itself sends MakeRequest::Button; the arrow opens the menu.
    button->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(button);
    // The helper captures the menu by reference and is used only inside this call. Each entry
    // reports the kind and its own request.
    auto entry = [&](const char* name, const char* caption, MakeRequest request) {
        QAction* action = menu->addAction(ToQString(caption));
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, SafeSlot(name, [this, kindTab, request] {
                    if (OnMake)
                        OnMake(kindTab, request);
                }));
    };
    // The classic formats belong to the fund and combined kinds; the others
    // make analysis reports.
    if (!MakesAnalysisReports(kindTab)) {
        menu->setObjectName(QStringLiteral("PmBtn"));
        entry("NbtnSimple", "简单报告", MakeRequest::Simple);
        entry("NbtnComplex", "详细报告", MakeRequest::Detailed);
    } else {
        menu->setObjectName(QStringLiteral("PmBtnZT"));
        entry("NbtnAnalyse", "分析报告", MakeRequest::Analysis);
    }
    // Every kind's menu ends with the options entry, whatever formats come before it.
    entry("N17", "扩展选项", MakeRequest::Options);
    button->setMenu(menu);
    connect(button, &QToolButton::clicked, this, SafeSlot("make button", [this, kindTab] {
                if (OnMake)
                    OnMake(kindTab, MakeRequest::Button);
            }));
    return button;
}

void ReportInputPanel::BuildKind(int kindTab) {
    const KindTabInfo& info = KindTab(kindTab);
    KindWidgets& kind = kinds_[kindTab];
    kind.panel = new QWidget(kindStack_);
    kind.panel->setObjectName(ToQString(std::string("CX_") + info.prefix + "_Panel"));
    auto* row = new QHBoxLayout(kind.panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(NewField(kindTab, info.main, kind.panel), 1);
    // Only kinds before KindTabDiscipline get an extension toggle; for the others kind.ext stays
    // unset, and ShowReportInputPanel and EnlargeInputFields check it before use.
    if (kindTab < KindTabDiscipline) {
        kind.ext = new QToolButton(kind.panel);
        kind.ext->setObjectName(ToQString(std::string(info.prefix) + "ExtBtn"));
        kind.ext->setArrowType(Qt::DownArrow);
        kind.ext->setToolTip(ToQString(ShowExtHint));
        connect(kind.ext, &QToolButton::clicked, this,
                SafeSlot("extension button", [this, kindTab] { ExtBtnClick(kindTab); }));
        row->addWidget(kind.ext);
    }
    kind.make = NewMakeButton(kindTab, kind.panel);
    row->addWidget(kind.make);
    kindStack_->addWidget(kind.panel);

    kind.extPanel = new QFrame(extStack_);
    kind.extPanel->setObjectName(ToQString(std::string(info.prefix) + "ExtPanel"));
    auto* grid = new QGridLayout(kind.extPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(3);
    // The first entry of info.fields is skipped. The rest fill two columns row by row: i=1 goes to
    // (0,0), i=2 to (0,1) and i=3 to (1,0).
    for (size_t i = 1; i < info.fields.size(); ++i) {
        const int at = static_cast<int>(i - 1);
        grid->addWidget(NewField(kindTab, info.fields[i], kind.extPanel), at / 2, at % 2);
    }
    extStack_->addWidget(kind.extPanel);
}

QLineEdit* ReportInputPanel::Field(int kindTab, ReportElement element) const {
    // A kind out of range yields null rather than an index past kinds_.
    if (kindTab < 0 || kindTab >= KindTabCount)
        return nullptr;
    return kinds_[kindTab].fields[static_cast<size_t>(element)];
}

QLineEdit* ReportInputPanel::MainField(int kindTab) const {
    return Field(Clip(kindTab), KindTab(kindTab).main);
}

ReportInputs ReportInputPanel::EffectiveInputs(int kindTab) const {
    ReportInputs inputs;
    // Each element with a field gives its effective text, judged against the field's prompt tag;
    // elements without a field are left as a default ReportInputs has them.
    for (int e = 0; e < ReportElementCount; ++e) {
        const auto element = static_cast<ReportElement>(e);
        if (const QLineEdit* field = Field(kindTab, element))
            inputs[element] = EffectiveText(FromQString(field->text()), PromptTagOf(element));
    }
    return inputs;
}

void ReportInputPanel::SetFieldText(QLineEdit* field, const std::string& text) {
    if (field)
        field->setText(ToQString(text));
}

void ReportInputPanel::EnableMakeButtons(bool on) {
    // Every kind's make button changes, including the buttons of kinds not shown.
    for (const KindWidgets& kind : kinds_)
        kind.make->setEnabled(on);
}

void ReportInputPanel::ExtBtnClick(int kindTab) {
    // A kind outside ExtInputsShown is ignored; otherwise its flag flips, the tooltip follows it,
    // and the panel is shown again for that kind.
    if (kindTab < 0 || kindTab >= static_cast<int>(ExtInputsShown.size()))
        return;
    bool& shown = ExtInputsShown[static_cast<size_t>(kindTab)];
    shown = !shown;
    kinds_[kindTab].ext->setToolTip(ToQString(shown ? HideExtHint : ShowExtHint));
    ShowReportInputPanel(kindTab);
}

void ReportInputPanel::EnlargeInputFields() {
    for (int tab = 0; tab < KindTabCount; ++tab) {
        const KindWidgets& kind = kinds_[tab];
        for (QLineEdit* field : kind.fields) {
            if (!field)
                continue;
            const bool main = field == MainField(tab);
            // The combined kind's secondary fields keep their height, the
            // discipline kind's field its text size.
            if (tab != KindTabCombined || main)
                field->setFixedHeight(LargeFieldHeight);
            if (tab != KindTabDiscipline) {
                field->setProperty("largeText", true);
                // Qt re-reads a dynamic property in style-sheet selectors only when the widget is
                // re-polished, so the "largeText" rule needs both calls.
                field->style()->unpolish(field);
                field->style()->polish(field);
            }
        }
        if (kind.ext)
            kind.ext->setFixedHeight(LargeFieldHeight);
    }
}

int ReportInputPanel::CurrentKind() const {
    return kindStack_->currentIndex();
}

void ReportInputPanel::ShowReportInputPanel(int kindTab) {
    const int tab = Clip(kindTab);
    kindStack_->setCurrentIndex(tab);
    // The combined kind always shows its optional fields, and kinds before the discipline kind
    // show them only while their toggle is on. No other kind shows them.
    const bool extShown = tab == KindTabCombined ||
                          (tab < KindTabDiscipline && ExtInputsShown[static_cast<size_t>(tab)]);
    extArea_->setVisible(extShown);
    if (extShown)
        extStack_->setCurrentIndex(tab);
    if (QToolButton* ext = kinds_[tab].ext)
        ext->setArrowType(extShown ? Qt::UpArrow : Qt::DownArrow);
}

// Subject-class fields are filled by their picker: typing is refused, only
// Backspace empties them.
bool ReportInputPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Any key that carries text, the paste shortcut or Delete counts as editing; arrows and
        // other keys without text pass through.
        const bool editing = !key->text().isEmpty() || key->matches(QKeySequence::Paste) ||
                             key->key() == Qt::Key_Delete;
        // Backspace is let through by name, since its key event can carry text.
        if (editing && key->key() != Qt::Key_Backspace)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace korim
