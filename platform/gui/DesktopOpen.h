#pragma once
// The one way the programs hand something to the desktop: a document to the
// program the desktop opens it with, a file shown in the file manager, a web
// address in the default browser. Never a program: what is not a document
// (by its extension) or not an http(s) address is refused before the desktop
// sees it. Paths are program text.
#include <functional>
#include <string>

namespace korim {

struct OpenRequest {
    enum class Kind { Document, ShowInFolder, WebAddress };
    Kind kind;
    std::string target; // a UTF-8 file path of the system, or the address
    // Runs on the UI thread when the desktop took the request but its opener
    // then found no program to start for it; may be empty. A program that was
    // started and later ended with a failure does not count: it had the file.
    std::function<void()> failed;
};

// Carries an approved request out; true when the desktop took it. Tests
// install one that records the requests.
using OpenHook = std::function<bool(const OpenRequest&)>;
// An empty hook puts the desktop's back; returns the hook before.
OpenHook SetOpenHook(OpenHook hook);

// An existing plain file whose extension names a document the client writes
// or shows (web pages, Word and spreadsheet files, PDF, text).
bool IsDocumentFile(const std::string& path);

// False, without asking the desktop, when the request is refused; `failed`
// as in OpenRequest.
bool OpenDocument(const std::string& path, std::function<void()> failed = {});
// What the user is told when no program of the desktop opens the document:
// "系统没有安装Word程序，请手动选择打开." for a Word file, the program kind
// named by the file's extension for the others.
std::string NoProgramText(const std::string& path);
// OpenDocument of an existing file; when the desktop opens nothing, at once
// or when its opener gives up, a box with NoProgramText. False when the file
// was not opened.
bool OpenDocumentOrTell(const std::string& path);
// OpenDocumentOrTell of a document the program wrote where the user would
// not look for it (the cache folder): the box says where it lies too, so that
// it can be opened by hand.
bool OpenKeptDocumentOrTell(const std::string& path);
// OpenDocument; `tell` runs when the desktop opens nothing, at once or when
// its opener gives up. False when the file was not opened.
bool OpenDocumentOrTell(const std::string& path, const std::function<void()>& tell);
// The file manager shows the folder of an existing file with the file chosen
// (the path goes to it as one argument).
bool ShowFileInFolder(const std::string& path, std::function<void()> failed = {});
// What the user is told when the file manager does not show the file's folder.
std::string FolderNotShownText(const std::string& path);
// ShowFileInFolder of an existing file; a box with FolderNotShownText when
// the desktop does not show it, at once or later.
bool ShowFileInFolderOrTell(const std::string& path);
// "http://" and "https://" addresses only.
bool OpenWebAddress(const std::string& address);

} // namespace korim
