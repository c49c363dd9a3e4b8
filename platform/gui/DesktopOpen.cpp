#include "platform/gui/DesktopOpen.h"

#include "platform/Files.h"
#include "platform/Guarded.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include <array>
#include <string_view>
#include <utility>

namespace korim {

namespace {

constexpr std::array<std::string_view, 12> DocumentExtensions = {".htm", ".html", ".mht", ".mhtml",
                                                                 ".doc", ".docx", ".xls", ".xlsx",
                                                                 ".pdf", ".txt",  ".csv", ".rtf"};

QString SystemPath(const std::string& target) {
    return QString::fromUtf8(target.data(), static_cast<qsizetype>(target.size()));
}

// xdg-open's status when it found no program it could start for the file. A
// program it did start hands its own status on as 4 ("the action failed"):
// without a desktop environment xdg-open waits for that program, so a viewer
// that showed the file and later ends with a failure is told that way.
constexpr int OpenerFoundNoProgram = 3;

// The desktop's opener, watched to its end; `failed` runs on the UI thread
// when it found no program for the file. Any other failure was the started
// program's own, after the file was handed to it: the trace keeps it. False
// when there is no opener (the caller then asks Qt's own way) or it cannot
// be started.
bool RunOpener(const QString& target, const std::function<void()>& failed) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty() || QCoreApplication::instance() == nullptr)
        return false;
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({target});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(
        process, &QProcess::finished, process,
        SafeSlot("DesktopOpen", [process, failed](int code, QProcess::ExitStatus how) {
            process->deleteLater();
            if (how == QProcess::NormalExit && code == 0)
                return;
            if (how == QProcess::NormalExit && code == OpenerFoundNoProgram) {
                if (failed)
                    failed();
                return;
            }
            ReportStatus(StatusKind::Trace,
                         "xdg-open " + FromQString(process->arguments().join(QLatin1Char(' '))) +
                             (how == QProcess::NormalExit ? " ended with status " + IntToStr(code)
                                                          : std::string(" crashed")));
        }));
    process->start();
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return false;
    }
    return true;
}

bool OpenWithDesktop(const QUrl& url, const std::function<void()>& failed) {
    if (url.isLocalFile() && RunOpener(url.toLocalFile(), failed))
        return true;
    return QDesktopServices::openUrl(url);
}

// The freedesktop file manager interface selects the file; without it the
// folder opens as a document of its own.
bool ShowInFileManager(const QString& file, const std::function<void()>& failed) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(file).toString()} << QString();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    return OpenWithDesktop(QUrl::fromLocalFile(QFileInfo(file).absolutePath()), failed);
}

bool DesktopOpen(const OpenRequest& request) {
    const QString target = SystemPath(request.target);
    switch (request.kind) {
    case OpenRequest::Kind::Document:
        return OpenWithDesktop(QUrl::fromLocalFile(target), request.failed);
    case OpenRequest::Kind::ShowInFolder:
        return ShowInFileManager(target, request.failed);
    case OpenRequest::Kind::WebAddress:
        return QDesktopServices::openUrl(QUrl(target, QUrl::StrictMode));
    }
    return false;
}

void Tell(const std::string& text) {
    MessagePrompt box;
    box.Text = text;
    ShowMessage(box);
}

Guarded<OpenHook> installedHook;

bool Carry(OpenRequest request) {
    const OpenHook hook = installedHook.Get();
    return hook ? hook(request) : DesktopOpen(request);
}

} // namespace

OpenHook SetOpenHook(OpenHook hook) {
    return installedHook.Exchange(std::move(hook));
}

bool IsDocumentFile(const std::string& path) {
    if (!FileExists(path))
        return false;
    const std::string ext = ExtractFileExt(path);
    for (std::string_view documentExt : DocumentExtensions) {
        if (SameText(ext, documentExt))
            return true;
    }
    return false;
}

bool OpenDocument(const std::string& path, std::function<void()> failed) {
    if (!IsDocumentFile(path))
        return false;
    return Carry({OpenRequest::Kind::Document, ToSystemPath(path), std::move(failed)});
}

std::string NoProgramText(const std::string& path) {
    static constexpr std::pair<std::string_view, const char*> Programs[] = {
        {".doc", "Word"},   {".docx", "Word"},    {".rtf", "Word"},    {".xls", "Excel"},
        {".xlsx", "Excel"}, {".csv", "Excel"},    {".htm", "浏览器"},  {".html", "浏览器"},
        {".mht", "浏览器"}, {".mhtml", "浏览器"}, {".pdf", "PDF阅读"}, {".txt", "文本编辑"},
    };
    const std::string ext = ExtractFileExt(path);
    const char* program = "打开此文件的";
    for (const auto& [programExt, name] : Programs)
        if (SameText(ext, programExt))
            program = name;
    return std::string("系统没有安装") + program + "程序，请手动选择打开.";
}

bool OpenDocumentOrTell(const std::string& path, const std::function<void()>& tell) {
    if (OpenDocument(path, tell))
        return true;
    tell();
    return false;
}

namespace {

bool OpenOrSay(const std::string& path, const std::string& text) {
    return OpenDocumentOrTell(path, [text] { Tell(text); });
}

} // namespace

bool OpenDocumentOrTell(const std::string& path) {
    return FileExists(path) && OpenOrSay(path, NoProgramText(path));
}

bool OpenKeptDocumentOrTell(const std::string& path) {
    return FileExists(path) && OpenOrSay(path, NoProgramText(path) + "\r\n文档已保存至" + path);
}

bool ShowFileInFolder(const std::string& path, std::function<void()> failed) {
    if (!FileExists(path))
        return false;
    return Carry({OpenRequest::Kind::ShowInFolder, ToSystemPath(path), std::move(failed)});
}

std::string FolderNotShownText(const std::string& path) {
    return "无法打开文件所在的文件夹，请手动打开：" + ExtractFilePath(path);
}

bool ShowFileInFolderOrTell(const std::string& path) {
    if (!FileExists(path))
        return false;
    const std::string text = FolderNotShownText(path);
    if (ShowFileInFolder(path, [text] { Tell(text); }))
        return true;
    Tell(text);
    return false;
}

bool OpenWebAddress(const std::string& address) {
    const std::string trimmed = Trim(address);
    if (!StartsText("http://", trimmed) && !StartsText("https://", trimmed))
        return false;
    for (unsigned char c : trimmed) {
        if (c <= ' ' || c >= 0x7F)
            return false; // an address is plain ASCII with its bytes percent-encoded
    }
    const QUrl url(QString::fromLatin1(trimmed.data(), static_cast<qsizetype>(trimmed.size())),
                   QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    return Carry({OpenRequest::Kind::WebAddress, trimmed, {}});
}

} // namespace korim
