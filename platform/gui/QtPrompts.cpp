/*
 * Puts the UserPrompts questions before the user with QMessageBox and QFileDialog, always on the
 * UI thread. When already there, a question runs directly; otherwise it goes through UiSynchronize
 * while the caller waits, and a refusal value is returned if no UI thread takes it. File dialogs
 * get a Chinese folder type and Chinese dates through an icon provider and a proxy model.
 * QtFileFilter turns the program's filters into Qt's ";;" list, and RunDialog maps the chosen
 * entry back to its description by position. CornerPopup is a frameless, stay-on-top tool window
 * in the bottom-right corner that hides itself when its timer fires.
 */
#include "platform/gui/QtPrompts.h"
#include "platform/gui/QtTranslations.h"

#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/Thread.h"
#include "platform/gui/ClockTimer.h"
#include "platform/gui/QtText.h"

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace korim {

namespace {

// Information, and any value outside the listed cases, falls through to the information icon.
QMessageBox::Icon BoxIcon(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::Question:
        return QMessageBox::Question;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Error:
        return QMessageBox::Critical;
    case PromptIcon::Information:
        break;
    }
    return QMessageBox::Information;
}

// The fallback Ok keeps an out-of-range answer from leaving the box without a default button.
QMessageBox::StandardButton BoxButton(PromptAnswer answer) {
    switch (answer) {
    case PromptAnswer::Ok:
        return QMessageBox::Ok;
    case PromptAnswer::Cancel:
        return QMessageBox::Cancel;
    case PromptAnswer::Yes:
        return QMessageBox::Yes;
    case PromptAnswer::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButtons BoxButtons(PromptButtons buttons) {
    switch (buttons) {
    case PromptButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case PromptButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// `clicked` is the standard-button value that QMessageBox::exec returns; only the four buttons the
// prompts use are mapped by name.
PromptAnswer AnswerOf(int clicked, PromptButtons buttons) {
    switch (clicked) {
    case QMessageBox::Ok:
        return PromptAnswer::Ok;
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    case QMessageBox::Cancel:
        return PromptAnswer::Cancel;
    default:
        return CautiousAnswer(buttons); // closed by the window's own button
    }
}

// An empty prompt title falls back to the application's display name, so no dialog is left
// untitled.
QString Title(const std::string& title) {
    return title.empty() ? QGuiApplication::applicationDisplayName() : ToQString(title);
}

// The box is parented to the active window, so exec shows it modal over that window and blocks
// until it is answered.
PromptAnswer RunMessageBox(const MessagePrompt& prompt) {
    QMessageBox box(BoxIcon(prompt.Icon), Title(prompt.Title), ToQString(prompt.Text),
                    BoxButtons(prompt.Buttons), QApplication::activeWindow());
    box.setDefaultButton(BoxButton(DefaultAnswer(prompt)));
    // The window's own close button answers as Cancel or No would.
    box.setEscapeButton(BoxButton(CautiousAnswer(prompt.Buttons)));
    return AnswerOf(box.exec(), prompt.Buttons);
}

// Where the dialog starts: the folder and the proposed name.
QString StartPath(const FilePrompt& prompt) {
    // The folder, ending in a path delimiter, followed by the proposed name; with no folder, the
    // start is the name alone.
    QString start;
    if (!prompt.Folder.empty())
        start = QString::fromStdString(ToSystemPath(IncludeTrailingPathDelimiter(prompt.Folder)));
    return start + ToQString(prompt.FileName);
}

// The type column of Qt's own file dialog: Qt's catalogs leave a folder's
// type English ("Folder").
class FileTypes : public QFileIconProvider {
public:
    // Only folders get the fixed text; files keep the type Qt's provider gives them.
    QString type(const QFileInfo& info) const override {
        if (info.isDir())
            return ToQString("文件夹");
        return QFileIconProvider::type(info);
    }
};

// The date column of Qt's own file dialog: its file model writes dates in
// the machine's locale (English month names on most systems), while the
// dialog and the window around it speak Chinese.
class ChineseDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // QFileSystemModel's columns are name, size, type and date modified, so index 3 is the date.
    static constexpr int DateColumn = 3;

    // Only the displayed date is rewritten. Any other role or column, a source that is not a
    // QFileSystemModel, or an invalid time falls back to the source model's text.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole && index.column() == DateColumn) {
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
                const QDateTime time = files->lastModified(mapToSource(index));
                if (time.isValid())
                    return QLocale(QString::fromLatin1(QtTextLocale))
                        .toString(time, QLocale::ShortFormat);
            }
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Qt's own dialog, in Chinese down to its dates and the type of a folder.
void SpeakChinese(QFileDialog& dialog, FileTypes& types) {
    // The dialog receives the provider only by pointer, so the caller keeps `types` alive around
    // exec. The proxy model is parented to the dialog and is deleted with it.
    dialog.setIconProvider(&types);
    dialog.setProxyModel(new ChineseDates(&dialog));
}

// What the dialog of a prompt answered: the files (none: cancelled) and the
// type chosen, by its description in the prompt's filter.
struct DialogAnswer {
    QStringList files;
    std::string type;
};

// Shared by the single- and multi-file questions; the mode decides whether the file must exist and
// how many may be chosen.
DialogAnswer RunDialog(const FilePrompt& prompt, QFileDialog::FileMode mode) {
    const QString filter = QtFileFilter(prompt.Filter);
    QFileDialog dialog(QApplication::activeWindow(), Title(prompt.Title), StartPath(prompt),
                       filter);
    dialog.setAcceptMode(prompt.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(mode);
    FileTypes types;
    SpeakChinese(dialog, types);
    // On cancel, the answer has no files and an empty type.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    DialogAnswer answer{dialog.selectedFiles(), {}};
    // QtFileFilter writes one entry per FilterTypes entry, in the same order. So with "A (*.a);;B
    // (*.b)" and B chosen, the index is 1, and the second type's description is used. A filter Qt
    // does not find gives -1, and the type stays empty.
    const qsizetype chosenType =
        filter.split(QStringLiteral(";;")).indexOf(dialog.selectedNameFilter());
    const std::vector<FileType> promptTypes = FilterTypes(prompt.Filter);
    if (chosenType >= 0 && static_cast<size_t>(chosenType) < promptTypes.size())
        answer.type = promptTypes[static_cast<size_t>(chosenType)].Description;
    return answer;
}

// Saving uses AnyFile so that a new name can be typed; opening needs an existing file. An empty
// first path counts as cancelled.
std::optional<ChosenFile> RunFileDialog(const FilePrompt& prompt) {
    DialogAnswer answer =
        RunDialog(prompt, prompt.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (answer.files.isEmpty() || answer.files.front().isEmpty())
        return std::nullopt;
    return ChosenFile{FromSystemPath(answer.files.front().toUtf8().toStdString()),
                      std::move(answer.type)};
}

// Unlike StartPath, the start here is the folder alone, with no delimiter added and no name.
std::optional<std::string> RunFolderDialog(const FolderPrompt& prompt) {
    QString start;
    if (!prompt.Folder.empty())
        start = QString::fromStdString(ToSystemPath(prompt.Folder));
    QFileDialog dialog(QApplication::activeWindow(), Title(prompt.Title), start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    FileTypes types;
    SpeakChinese(dialog, types);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty())
        return std::nullopt;
    return FromSystemPath(chosen.front().toUtf8().toStdString());
}

// Cancelling gives an empty list; each chosen path is converted from the system form.
std::vector<std::string> RunMultiFileDialog(const FilePrompt& prompt) {
    std::vector<std::string> files;
    for (const QString& file : RunDialog(prompt, QFileDialog::ExistingFiles).files)
        files.push_back(FromSystemPath(file.toUtf8().toStdString()));
    return files;
}

// On the UI thread at once; from elsewhere through it, the caller waiting.
// `refused` is the answer when no UI thread takes the question.
template <typename Result, typename Fn> Result OnUiThread(Fn fn, Result refused) {
    // On the UI thread the call runs directly, without going through the queue.
    if (IsUiThread())
        return fn();
    // The lambda writes `result` by reference while the caller waits. If UiSynchronize reports
    // failure, `refused` is returned whatever `result` holds.
    Result result = refused;
    if (!UiSynchronize([&] { result = fn(); }))
        return refused;
    return result;
}

} // namespace

// With no UI thread, the answer is the cautious one for the prompt's buttons, the same as closing
// the box.
PromptAnswer QtUserPrompts::AskMessage(const MessagePrompt& prompt) {
    return OnUiThread<PromptAnswer>([&] { return RunMessageBox(prompt); },
                                    CautiousAnswer(prompt.Buttons));
}

std::optional<ChosenFile> QtUserPrompts::AskFileName(const FilePrompt& prompt) {
    return OnUiThread<std::optional<ChosenFile>>([&] { return RunFileDialog(prompt); },
                                                 std::nullopt);
}

std::vector<std::string> QtUserPrompts::AskFileNames(const FilePrompt& prompt) {
    // With no UI thread, the caller gets an empty list, the same as a cancelled dialog.
    return OnUiThread<std::vector<std::string>>([&] { return RunMultiFileDialog(prompt); }, {});
}

std::optional<std::string> QtUserPrompts::AskFolder(const FolderPrompt& prompt) {
    return OnUiThread<std::optional<std::string>>([&] { return RunFolderDialog(prompt); },
                                                  std::nullopt);
}

// Keeps the prompts that were installed before, so the destructor can put them back.
ScopedQtPrompts::ScopedQtPrompts() : previous_(SetUserPrompts(std::make_shared<QtUserPrompts>())) {}

ScopedQtPrompts::~ScopedQtPrompts() {
    SetUserPrompts(previous_);
}

// Semicolons between patterns become spaces, and a description without '(' gets the patterns
// appended. For example, "Word" with "*.doc;*.docx" becomes "Word (*.doc *.docx)". A description
// that already has a parenthesis is kept as it is.
QString QtFileFilter(const std::string& filter) {
    QStringList filters;
    for (const FileType& type : FilterTypes(filter)) {
        QString description = ToQString(type.Description);
        QString patterns = ToQString(type.Patterns).replace(QLatin1Char(';'), QLatin1Char(' '));
        if (!description.contains(QLatin1Char('(')))
            description += QStringLiteral(" (") + patterns + QLatin1Char(')');
        filters << description;
    }
    return filters.join(QStringLiteral(";;"));
}

// The window is a frameless tool window that stays on top. With WA_ShowWithoutActivating, showing
// it does not take the focus from the window in use.
CornerPopup::CornerPopup(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      title_(new QLabel(ToQString("提示"), this)), text_(new QLabel(this)),
      tmrMessage_(new TTimer("tmrMessage", ShowMs, this)) {
    setObjectName(QStringLiteral("CornerPopup"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setStyleSheet(QStringLiteral("#CornerPopup { background: #f4f8fc; border: 1px solid #5b8cc0; }"
                                 "QLabel#PopupTitle { background: #2f6aa8; color: white;"
                                 " padding: 4px 8px; font-weight: bold; }"
                                 "QLabel#PopupText { padding: 10px; }"));
    title_->setObjectName(QStringLiteral("PopupTitle"));
    text_->setObjectName(QStringLiteral("PopupText"));
    text_->setWordWrap(true);
    // Plain text format keeps a message that contains markup from being rendered as rich text.
    text_->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(title_);
    layout->addWidget(text_, 1);
    // This is the smallest size; ShowText may make it taller.
    setFixedSize(Width, Height);
    // The timer disables itself on firing, so each run hides the popup once and stops until
    // ShowText enables it again.
    tmrMessage_->OnTimer = [this](TTimer& timer) {
        timer.SetEnabled(false);
        hide();
    };
}

void CornerPopup::ShowText(const std::string& text) {
    // Text() returns the program text as given, not the QString with break marks.
    shown_ = text;
    QString lines = ToQString(text);
    // A zero-width space after each '/' gives word wrap a place to break a long path that has no
    // spaces.
    lines.replace(QLatin1Char('/'), QStringLiteral("/") + QChar(0x200B));
    text_->setText(lines);
    // The height is at least Height. For example, a title hint of 24 px and wrapped text of 120 px
    // give 144 px.
    setFixedSize(Width,
                 std::max(Height, title_->sizeHint().height() + text_->heightForWidth(Width)));
    // The popup is placed 8 px from the corner of the available area, which leaves out taskbars.
    // Without a primary screen it keeps its position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.right() - width() - 8, area.bottom() - height() - 8);
    }
    show();
    // A text shown while the timer runs closes with the one before it.
    tmrMessage_->SetEnabled(true);
}

std::string CornerPopup::Text() const {
    return shown_;
}

} // namespace korim
