/*
 * Builds the feedback dialog in code: an explanation with a forum link, a two-column list of
 * common problems to tick, a description memo with reply mail and telephone, and send and quit
 * buttons. Input() gathers the ticked indices and the three texts, and SendBtnClick passes them to
 * CheckFeedback and, only when that returns an empty message, to SendFeedbackMail with the current
 * account, showing the outcome in an info box. The first show records that feedback was offered
 * and, in forgot-password mode, pre-fills the list and memo. The memo starts out holding a
 * placeholder as real text, which is cleared when the memo takes focus while still unchanged.
 */
#include "app/dialogs/FeedbackDialog.h"

#include "app/widgets/DialogWidgets.h"
#include "client/Chrome.h"
#include "common/settings/Settings.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/DesktopOpen.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace korim {

namespace {

// The fixed client size; setFixedSize at the end of the constructor overrides whatever size the
// layouts would ask for.
constexpr int ClientWidth = 489;
constexpr int ClientHeight = 384;

} // namespace

TfeedbackForm::TfeedbackForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("feedbackForm"));
    setWindowTitle(ToQString("问题反馈"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    auto* top = new QGroupBox(this);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->addWidget(
        Caption("把产品问题、建议或功能需求反馈给我们，我们将及时完善和升级产品。", top));
    topLayout->addWidget(
        Caption("勾选下方列表中问题，并尽量详细描述具体内容，点击【发送邮件】按钮，系统会", top));
    auto* lastLine = new QHBoxLayout;
    lastLine->addWidget(Caption("自动发送邮件给产品开发和技术支持邮箱，我们将及时给您回复。", top),
                        1);
    bbsLabel = NamedLink("bbsLabel", "在线反馈", top);
    bbsLabel->setToolTip(ToQString("点击访问在线支持论坛"));
    lastLine->addWidget(bbsLabel);
    topLayout->addLayout(lastLine);

    QGroupBox* common = Group("常见问题反馈", this);
    pChkLBx = new QListWidget(common);
    pChkLBx->setObjectName(QStringLiteral("pChkLBx"));
    pChkLBx->setFlow(QListView::TopToBottom);
    pChkLBx->setWrapping(true);
    pChkLBx->setResizeMode(QListView::Adjust);
    // Each caption becomes an unchecked item that can be ticked but, with no ItemIsSelectable
    // flag, never selected.
    for (const char* caption : FeedbackItems) {
        auto* item = new QListWidgetItem(ToQString(caption), pChkLBx);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Two columns: the list holds half its items in height, so that none is
    // pushed into a third column behind a scroll bar. A wrapping list lays
    // its columns out in its height less a horizontal scroll bar's, and
    // starts a new column when an item would reach its last pixel row.
    const int rows = (pChkLBx->count() + 1) / 2;
    // For example, with 9 items, rows is (9 + 1) / 2 = 5. With a row height of 20, a frame of 1
    // and a scroll bar extent of 17, the height is 100 + 2 + 17 + 1 = 120. The extra pixel keeps
    // the fifth item off the last pixel row, so it stays in the first column.
    pChkLBx->setFixedHeight(rows * pChkLBx->sizeHintForRow(0) + 2 * pChkLBx->frameWidth() +
                            pChkLBx->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 1);
    (new QVBoxLayout(common))->addWidget(pChkLBx);

    QGroupBox* details = Group("详细描述", this);
    // The placeholder is set as ordinary text, not as Qt's placeholder property, so it is part of
    // toPlainText(). The event filter installed below exists to remove it.
    feedbackMemo = new QPlainTextEdit(ToQString(FeedbackPlaceholder), details);
    feedbackMemo->setObjectName(QStringLiteral("feedbackMemo"));
    feedbackMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    feedbackMemo->installEventFilter(this);
    replayEdt = NamedEdit("replayEdt", details);
    TelEdt = NamedEdit("TelEdt", details);
    auto* contact = new QHBoxLayout;
    contact->addWidget(Caption("联系邮箱：", details));
    contact->addWidget(replayEdt, 1);
    contact->addWidget(Caption("联系电话：", details));
    contact->addWidget(TelEdt, 1);
    auto* detailsLayout = new QVBoxLayout(details);
    detailsLayout->addWidget(feedbackMemo, 1);
    detailsLayout->addLayout(contact);

    SendBtn = NamedButton("SendBtn", "发送邮件", this);
    QuitBtn = NamedButton("QuitBtn", "退出(&X)", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SendBtn);
    buttons->addWidget(QuitBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(common);
    layout->addWidget(details, 1);
    layout->addLayout(buttons);
    setFixedSize(ClientWidth, ClientHeight);

    connect(SendBtn, &QPushButton::clicked, this, SafeSlot("SendBtn", [this] { SendBtnClick(); }));
    connect(QuitBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Any click on a list item empties the memo, whether the item was ticked or unticked. This
    // also drops text the user typed or the forgot-password text.
    connect(pChkLBx, &QListWidget::itemClicked, this,
            SafeSlot("pChkLBx", [this] { feedbackMemo->clear(); }));
    connect(bbsLabel, &QLabel::linkActivated, this,
            SafeSlot("bbsLabel", [this] { bbsLabelClick(); }));
}

// Indices outside the list are ignored, so a caller may pass any int without a check.
void TfeedbackForm::TickItem(int item, bool ticked) {
    if (item >= 0 && item < pChkLBx->count())
        pChkLBx->item(item)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void TfeedbackForm::SetMemoText(const std::string& text) {
    feedbackMemo->setPlainText(ToQString(text));
}

// Ticked indices come in ascending list order. The texts are passed untrimmed, and a memo that
// never took focus still holds the placeholder.
FeedbackInput TfeedbackForm::Input() const {
    FeedbackInput input;
    for (int i = 0; i < pChkLBx->count(); ++i)
        if (pChkLBx->item(i)->checkState() == Qt::Checked)
            input.ticked.push_back(i);
    input.description = FromQString(feedbackMemo->toPlainText());
    input.replyMail = FromQString(replayEdt->text());
    input.telephone = FromQString(TelEdt->text());
    return input;
}

// Opening the dialog counts as the feedback offer made, now and later.
void TfeedbackForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only show events raised by the program centre the dialog. Events from the window system,
    // such as restoring from minimised, leave it where the user put it.
    if (!event->spontaneous())
        PlaceAtScreenCentre(this);
    // shown_ makes the rest run once per dialog object. Showing the same object again neither
    // records the offer again nor repeats the forgot-password pre-fill.
    if (shown_)
        return;
    shown_ = true;
    // A failed write only leaves a trace message; the dialog still opens.
    if (!RecordFeedbackOffered(AppPath.Get()))
        ReportStatus(StatusKind::Trace, "feedback: system.ini could not be written");
    // ForgotPasswordMode must be set before the first show to take effect. The programmatic tick
    // does not emit itemClicked, so it does not clear the memo text set next.
    if (ForgotPasswordMode) {
        TickItem(ForgotPasswordItem);
        SetMemoText(ForgotPasswordText);
        replayEdt->setFocus();
    }
}

bool TfeedbackForm::eventFilter(QObject* watched, QEvent* event) {
    // The memo text is trimmed before the comparison, so only text equal to the placeholder is
    // cleared; any other text, including the forgot-password text, is kept. The event is then
    // passed on so focus is delivered as usual.
    if (watched == feedbackMemo && event->type() == QEvent::FocusIn &&
        Trim(FromQString(feedbackMemo->toPlainText())) == FeedbackPlaceholder)
        feedbackMemo->clear();
    return QDialog::eventFilter(watched, event);
}

// The dialog stays open whatever happens. A failed check shows its message and sends nothing.
void TfeedbackForm::SendBtnClick() {
    const FeedbackInput input = Input();
    const std::string problem = CheckFeedback(input);
    if (!problem.empty()) {
        ShowInfoBox(problem);
        return;
    }
    if (SendFeedbackMail(input, SysUserInfoRec.Get()))
        ShowInfoBox("邮件发送成功，非常感谢您的反馈！");
    else
        ShowInfoBox("邮件发送失败！");
}

void TfeedbackForm::bbsLabelClick() {
    OpenWebAddress(SiteAddress("/bbs/showforum-3.aspx"));
}

} // namespace korim
