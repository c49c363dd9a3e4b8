// The main window's chrome: page switch, window buttons, title drag, edge
// sizing, menu and links, the lower pane and the status glyph.
#include "app/dialogs/SettingsDialog.h"
#include "app/home/HomePanels.h"
#include "app/home/ReportHistory.h"
#include "app/novelty/NoveltyWizardPage.h"
#include "app/widgets/Artwork.h"
#include "app/widgets/CompletionBar.h"
#include "app/widgets/StatusPane.h"
#include "app/window/MainForm.h"
#include "client/Chrome.h"
#include "client/MainFrame.h"
#include "common/files/FileVersion.h"
#include "common/settings/Settings.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/Browser.h"
#include "platform/gui/DesktopOpen.h"
#include "platform/gui/QtText.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTextBlock>
#include <QToolButton>
#include <QWindow>

namespace korim {

namespace {

// Room the splitter hands out; it shares it in the given proportion.
constexpr int SplitterRoom = 100000;
// The pages' share when the glyph opens the lower information pane.
constexpr int InfoPanePagesPercent = 80;

} // namespace

// --- pages ---

int TMainForm::CurrentPage() const {
    return RzPageControl->currentIndex();
}

void TMainForm::SelectPageButton(int page) {
    const char* name = MainPageAt(SelectedButtonPage(page)).button;
    for (QToolButton* button :
         {HomeTBtn, ChuangxinTBtn, lunwenTBtn, NewsTBtn, ChaxinTBtn, SouSuoTBtn, GuanZhuTbtn}) {
        const bool selected = name && button->objectName() == QLatin1String(name);
        button->setChecked(selected);
        if (selected)
            button->setFocus(Qt::OtherFocusReason);
    }
}

void TMainForm::SwitchMainPage(int page) {
    page = std::clamp(page, 0, MainPageCount - 1);
    RzPageControl->setCurrentIndex(page);
    SelectPageButton(page);
    const PageSwitchRule rule = PageSwitchRuleFor(page);
    BannerRzPanel->setFixedHeight(rule.bannerHeight);
    BmpBTN_Cross->setVisible(page == PageReports);
    if (RZB_Now_Report)
        RZB_Now_Report->setVisible(page == PageReports);
    switch (rule.lowerPane) {
    case LowerPaneRule::Close:
        hideBtnClick();
        break;
    case LowerPaneRule::Keep:
        break;
    case LowerPaneRule::CloseWhenShown:
        if (LowerPaneShown())
            SetLowerPaneShown(false);
        break;
    case LowerPaneRule::KeepMarkShown:
        // The pane stays as it is, whatever it shows, and counts as shown,
        // so the report page's cross button closes it at its first press.
        PreviewPaneShown = true;
        break;
    case LowerPaneRule::PagesOnly:
        SetLowerPaneShown(false);
        break;
    }
    if (page == PageReports) {
        ShowKindTipPage(CXClassTab->currentIndex());
        // Only a shown bar tells of a running report: the novelty result
        // browsers move it too and hide it with their last percent left. A
        // report without sections in the grid grows in its page, which an
        // empty grid would cover.
        if (!RzProgressStatus->isHidden() && RzProgressStatus->value() > 0 &&
            core_->AdvStringGrid1.PreviewRowCount() > 0) {
            PreviewPaneShown = false;
            BmpBTN_CrossClick();
        } else if (!LowerPaneShown()) {
            ShowHintBar();
        }
    }
}

void TMainForm::ShowKindTipPage(int kindTab) {
    if (CurrentPage() != PageReports)
        return;
    const char* tipPage = KindTipPage(kindTab);
    const std::string tag = CurrentTabTag();
    if (!tipPage || StrToIntDef(tag, 0) <= 0 || core_->TabStateList.Values(tag) != TabStateEmpty)
        return;
    wbMain_->ShowHtml(
        "<html><head><meta charset=\"utf-8\"></head><body>正在更新信息…</body></html>");
    wbMain_->Navigate(SiteAddress(tipPage));
}

void TMainForm::LayoutMainWindow() {
    RzStatusPane->setFixedWidth(500);
    if (maxBtn->isHidden())
        return;
    // Maximised: the grid's title column takes what the others leave.
    FitProcessGridTitleColumn();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutMainWindow();
}

void TMainForm::HomeTBtnClick() {
    SwitchMainPage(PageHome);
    Repor_list->ShowReportHistory();
    // The entries that start with no kind digit leave once the list is in.
    HomePanelsBox->LoadWatchKeywords([this] { HomePanelsBox->RemoveEmptyWatchRows(); });
    RemoveBlankRows(Repor_list);
}

void TMainForm::ChuangxinTBtnClick() {
    SwitchMainPage(PageReports);
}

void TMainForm::lunwenTBtnClick() {
    SwitchMainPage(PageSimilarPapers);
}

void TMainForm::ChaxinTBtnClick() {
    Novelty->ChaxinTBtnClick();
    SwitchMainPage(PageNoveltyReport);
}

void TMainForm::NewsTBtnClick() {
    RzPageControl->setCurrentIndex(PageNews);
    kjdtWebBrowser->Navigate(NewsAddress());
    SwitchMainPage(PageNews);
}

void TMainForm::act_academicExecute() {
    RzPageControl->setCurrentIndex(PageAcademic);
    wb_academic->Navigate(AcademicAddress());
    SwitchMainPage(PageAcademic);
}

// --- window buttons, title and edges ---

void TMainForm::minBtnClick() {
    showMinimized();
}

void TMainForm::closeBtnClick() {
    close();
}

void TMainForm::nomalBtnClick() {
    nomalBtn->hide();
    maxBtn->show();
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect whole = screen->geometry();
    const QRect work = screen->availableGeometry();
    FitProcessGridTitleColumn();
    InputLayoutSuspended = true;
    setGeometry(0, 0, whole.width(), work.height());
    InputLayoutSuspended = false;
    PlaceReportButtons();
}

void TMainForm::maxBtnClick() {
    maxBtn->hide();
    nomalBtn->show();
    InputLayoutSuspended = true;
    FitProcessGridTitleColumn();
    setGeometry(RestoredBounds.left, RestoredBounds.top, RestoredBounds.Width(),
                RestoredBounds.bottom - RestoredBounds.top);
    InputLayoutSuspended = false;
    PlaceReportButtons();
}

void TMainForm::ToggleMaximised() {
    if (!maxBtn->isHidden())
        maxBtnClick();
    else
        nomalBtnClick();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == PgCtrMain || watched == HintRzPanel) {
        if (event->type() == QEvent::Resize)
            PlaceReportButtons();
        return false;
    }
    if (watched == RzGlyphStatus) {
        if (event->type() == QEvent::Enter) {
            if (glyphPicture_ == 1)
                ShowGlyphPicture(2);
            else if (glyphPicture_ == 4)
                ShowGlyphPicture(3);
        } else if (event->type() == QEvent::Leave) {
            if (glyphPicture_ == 2)
                ShowGlyphPicture(1);
            else if (glyphPicture_ == 3)
                ShowGlyphPicture(4);
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            RzGlyphStatusDblClick();
            return true;
        }
        return false;
    }
    // The title area: a drag from a left-button press moves the window while
    // the button is held, a double click maximises or restores it.
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            ToggleMaximised();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            StartDrag(static_cast<QMouseEvent*>(event));
            return true;
        }
        break;
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (drag_ == Drag::Move) {
            if (event->type() == QEvent::MouseMove)
                mouseMoveEvent(static_cast<QMouseEvent*>(event));
            else
                mouseReleaseEvent(static_cast<QMouseEvent*>(event));
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TMainForm::StartDrag(QMouseEvent* event) {
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    // A window system that cannot move the window itself: follow the mouse.
    drag_ = Drag::Move;
    dragStart_ = event->globalPosition().toPoint();
    dragGeometry_ = geometry();
}

void TMainForm::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int x = event->position().toPoint().x();
    if (x < EdgeGrip || x >= width() - EdgeGrip) {
        drag_ = Drag::Edge;
        dragEdge_ = x < EdgeGrip ? DragEdge::Left : DragEdge::Right;
        dragStart_ = event->globalPosition().toPoint();
        dragGeometry_ = geometry();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TMainForm::mouseMoveEvent(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    const int dx = global.x() - dragStart_.x();
    // A drag lasts only while the left button that started it is held: a
    // release the window did not see ends it at the next move.
    if (drag_ != Drag::None && !(event->buttons() & Qt::LeftButton))
        drag_ = Drag::None;
    switch (drag_) {
    case Drag::Move:
        move(dragGeometry_.topLeft() + (global - dragStart_));
        return;
    case Drag::Edge: {
        QRect dragged = dragGeometry_;
        if (dragEdge_ == DragEdge::Left)
            dragged.setLeft(dragged.left() + dx);
        else
            dragged.setRight(dragged.right() + dx);
        DragEdgeTo(dragEdge_, dragged);
        return;
    }
    case Drag::None: {
        const int x = event->position().toPoint().x();
        setCursor(x < EdgeGrip || x >= width() - EdgeGrip ? Qt::SizeHorCursor : Qt::ArrowCursor);
        break;
    }
    }
    QWidget::mouseMoveEvent(event);
}

void TMainForm::mouseReleaseEvent(QMouseEvent* event) {
    drag_ = Drag::None;
    QWidget::mouseReleaseEvent(event);
}

void TMainForm::DragEdgeTo(DragEdge edge, const QRect& dragged) {
    const QRect now = geometry();
    const WindowRect current{now.left(), now.top(), now.left() + now.width(),
                             now.top() + now.height()};
    const WindowRect wanted{dragged.left(), dragged.top(), dragged.left() + dragged.width(),
                            dragged.top() + dragged.height()};
    const WindowRect result = ClampDraggedRect(wanted, edge, current, DragMinWidth(StartWidth));
    setGeometry(result.left, result.top, result.Width(), result.bottom - result.top);
}

// --- menu and links ---

void TMainForm::menuBtnClick() {
    OpPopupMenu->popup(menuBtn->mapToGlobal(QPoint(0, menuBtn->height())));
}

void TMainForm::N7Click() {
    OpenWebAddress(SiteAddress("/help/"));
}

void TMainForm::U1Click() {
    OpenWebAddress(SiteAddress("/bbs/"));
}

void TMainForm::KORIMW1Click() {
    OpenWebAddress(SiteAddress("/index.htm"));
}

// The updater runs beside the client, which keeps running.
void TMainForm::C1Click() {
    const std::string updater = AppPath.Get() + UpdaterFileName;
    if (!FileExists(updater)) {
        ShowInfoBox("没有找到升级程序！");
        return;
    }
    QProcess::startDetached(QString::fromStdString(ToSystemPath(updater)),
                            {QStringLiteral("0"), QStringLiteral("0")});
}

// --- lower pane ---

bool TMainForm::LowerPaneShown() const {
    if (LowerPane->isHidden())
        return false;
    const QList<int> sizes = RzSplitter->sizes();
    return sizes.size() < 2 || sizes[1] > 0;
}

void TMainForm::SetLowerPaneShown(bool shown) {
    LowerPane->setVisible(shown);
    if (shown)
        InfoPane->setVisible(true);
    RzSplitter->setSizes(shown ? QList<int>{0, SplitterRoom} : QList<int>{SplitterRoom, 0});
}

void TMainForm::ShowHintBar() {
    if (CurrentPage() != PageReports || CompletionHint->isHidden())
        return;
    InfoPane->hide();
    LowerPane->setVisible(true);
    RzSplitter->setSizes({SplitterRoom, pnl1->sizeHint().height()});
    PreviewPaneShown = false;
}

bool TMainForm::HintBarOnly() const {
    return LowerPaneShown() && InfoPane->isHidden();
}

void TMainForm::SetPreviewPaneShown(bool shown) {
    SetLowerPaneShown(shown);
    PreviewPaneShown = shown;
}

void TMainForm::ShowLowerPaneBesidePages() {
    if (!LowerPaneShown()) {
        LowerPane->setVisible(true);
        RzSplitter->setSizes({SplitterRoom / 2, SplitterRoom / 2});
    }
    ShowProcessPane();
}

void TMainForm::ShowProcessPane() {
    LowerStack->setCurrentWidget(ScrollB_Process);
}

void TMainForm::ShowMemoTab(MemoTab tab) {
    InfoTabControl->setCurrentIndex(static_cast<int>(tab));
    LowerStack->setCurrentWidget(tab == MemoTab::Info ? InfoMemo : ExpressMemo);
}

void TMainForm::BmpBTN_CrossClick() {
    if (PreviewPaneShown) {
        SetLowerPaneShown(false);
        PreviewPaneShown = false;
        return;
    }
    SetLowerPaneShown(true);
    PreviewPaneShown = true;
    ShowProcessPane();
}

void TMainForm::hideBtnClick() {
    glyphHint_.clear();
    ShowGlyphPicture(0);
    SetLowerPaneShown(false);
    InfoMemoChange();
}

void TMainForm::InfoMemoChange() {
    if (!serviceTrouble_.empty()) {
        glyphHint_ = serviceTrouble_;
        ShowGlyphPicture(ServiceTroubleGlyph);
        RzStatusPane->setText(ToQString(serviceTrouble_));
        return;
    }
    if (LowerPaneShown() || !core_->IsReportBusy()) {
        ShowGlyphPicture(0);
        RzStatusPane->setText(ToQString(VersionStatusText()));
        return;
    }
    glyphHint_ = "双击显示详细报告进程";
    ShowGlyphPicture(1);
    RzStatusPane->setText(InfoMemo->document()->lastBlock().text());
    RzProgressStatus->show();
}

// The glyph's hint says what a double click does: a running report's lines
// in the lower pane, or the extension settings.
void TMainForm::RzGlyphStatusDblClick() {
    switch (glyphPicture_) {
    case 1:
    case 2:
        if (CurrentPage() != PageReports && CurrentPage() != PageNoveltyReport)
            return;
        // The whole pane: a completion hint may have left only its bar.
        LowerPane->setVisible(true);
        InfoPane->setVisible(true);
        // On the report page the running report's sections are what the
        // glyph offers; the novelty page keeps its own lines in front.
        if (CurrentPage() == PageReports)
            ShowProcessPane();
        RzSplitter->setSizes({SplitterRoom * InfoPanePagesPercent / 100,
                              SplitterRoom * (100 - InfoPanePagesPercent) / 100});
        SetStatusMode(0);
        break;
    case 3:
    case 4:
        OpenSettingsDialog(PageOrgExtension);
        break;
    default:
        break;
    }
}

// Picture 0 offers nothing to double-click, so it shows no hint: a hint left
// from a run that ended would promise what the double click no longer does.
void TMainForm::ShowGlyphPicture(int picture) {
    glyphPicture_ = picture;
    RzGlyphStatus->setPixmap(StatusGlyph(picture));
    RzGlyphStatus->setToolTip(picture == 0 ? QString() : ToQString(glyphHint_));
}

void TMainForm::RzURLLabel3Click() {
    CompletionHint->OpenClick();
}

void TMainForm::RzURLLabel4Click() {
    CompletionHint->FolderClick();
}

void TMainForm::RzURLLabel5Click() {
    CompletionHint->DismissClick();
}

} // namespace korim
