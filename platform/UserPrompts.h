#pragma once
// Every question the program puts to the person at the screen: message boxes,
// file and folder dialogs. Code below the windows asks through here and never opens
// a box itself. The programs install the real boxes (which run them on the
// user-interface thread and block the caller until answered); batch mode and
// tests install answers of their own (PromptScript).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

enum class PromptIcon { Information, Question, Warning, Error };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No };

// A modal message box. Texts are program text.
struct MessagePrompt {
    PromptIcon Icon = PromptIcon::Information;
    PromptButtons Buttons = PromptButtons::Ok;
    std::string Title; // "" : the application's title
    std::string Text;
    // The button Return presses; nothing: the first (OK or Yes). A question
    // whose agreement loses work (an overwrite, a stop) names Cancel here.
    std::optional<PromptAnswer> DefaultButton = std::nullopt;
    bool operator==(const MessagePrompt&) const = default;
};

// The button Return presses in the box: its DefaultButton, else the first.
PromptAnswer DefaultAnswer(const MessagePrompt& prompt);

// A file dialog that asks for one file name, or for several (AskFileNames);
// names are program text.
struct FilePrompt {
    bool Save = true; // a save dialog; false: an open dialog
    std::string Title;
    std::string Folder;   // where the dialog starts; "" : where it last was
    std::string FileName; // the name it proposes
    std::string Filter;   // "Word 文档 (*.doc)|*.doc", pairs joined by "|"
    bool operator==(const FilePrompt&) const = default;
};

// One type of a dialog's filter: "档案文件 (*.mht)" and "*.mht".
struct FileType {
    std::string Description;
    std::string Patterns; // ";" between patterns
    bool operator==(const FileType&) const = default;
};

// The types of a filter, in its order; an unpaired last part is dropped.
std::vector<FileType> FilterTypes(const std::string& filter);

// What a file dialog answered: the name as the person left it, and the type
// chosen in its list of types, by its description in the prompt's filter
// ("" : the first type, which the dialog opens with).
struct ChosenFile {
    std::string Name;
    std::string Type;
    bool operator==(const ChosenFile&) const = default;
};

// The name a save dialog gives for its answer: a name without an extension
// takes that of the chosen type's first pattern ("*.mht" gives ".mht"); an
// extension the person typed stands, and so does a name whose type has no
// plain extension ("*.*") or is not in the filter.
std::string NameWithChosenType(const ChosenFile& chosen, const std::string& filter);

// A dialog that asks for a folder; names are program text.
struct FolderPrompt {
    std::string Title;
    std::string Folder; // where the dialog starts; "" : where it last was
    bool operator==(const FolderPrompt&) const = default;
};

class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    virtual PromptAnswer AskMessage(const MessagePrompt& prompt) = 0;
    // The chosen file and type, or nothing when the person cancelled.
    virtual std::optional<ChosenFile> AskFileName(const FilePrompt& prompt) = 0;
    // An open dialog in which several files can be chosen at once; the chosen
    // files in the dialog's order, none when the person cancelled.
    virtual std::vector<std::string> AskFileNames(const FilePrompt& prompt) = 0;
    // The chosen folder, or nothing when the person cancelled.
    virtual std::optional<std::string> AskFolder(const FolderPrompt& prompt) = 0;
};

// Installs the process's prompts (nullptr: none); returns the ones before.
// Thread-safe.
std::shared_ptr<UserPrompts> SetUserPrompts(std::shared_ptr<UserPrompts> prompts);

// The answer that changes nothing: Ok for a box with OK alone, otherwise No
// for Yes/No and Cancel for the rest. It is the answer of a box closed by the
// window's own button and of every box nobody watches (batch mode), whatever
// the box's default button.
PromptAnswer CautiousAnswer(PromptButtons buttons);

// Asks the installed prompts. Without any, the text goes to standard error and
// the answer is CautiousAnswer: nobody is there to agree to anything.
PromptAnswer ShowMessage(const MessagePrompt& prompt);
// The chosen file; a save dialog's name as NameWithChosenType gives it.
// Without prompts installed: nothing, as if cancelled.
std::optional<std::string> AskFileName(const FilePrompt& prompt);
// An open dialog for several files (prompt.Save is not looked at). Without
// prompts installed: none, as if cancelled.
std::vector<std::string> AskFileNames(const FilePrompt& prompt);
// Without prompts installed: nothing, as if cancelled.
std::optional<std::string> AskFolder(const FolderPrompt& prompt);

// The information box: the application's title, an OK button and the
// information icon; returns when it is closed.
void ShowInfoBox(std::string_view text);

// The prompts of a run nobody watches (batch mode): no box is shown and none
// waits. Each box's title and text go to standard error as one line and to
// the trace, and the answer is CautiousAnswer; a file or folder dialog is said
// the same way and cancelled.
class ConsolePrompts : public UserPrompts {
public:
    PromptAnswer AskMessage(const MessagePrompt& prompt) override;
    std::optional<ChosenFile> AskFileName(const FilePrompt& prompt) override;
    std::vector<std::string> AskFileNames(const FilePrompt& prompt) override;
    std::optional<std::string> AskFolder(const FolderPrompt& prompt) override;
};

// A question a page's script put that the program answered itself: the line
// goes to standard error and the trace, in batch mode and in the window alike.
void SayScriptDialog(std::string_view line);

// The line ConsolePrompts writes for a box (program text): the title and ": "
// when it has one, then the text with its line breaks as blanks.
std::string ConsolePromptLine(const MessagePrompt& prompt);

// Installs ConsolePrompts while it lives; the prompts before come back after.
class ScopedConsolePrompts {
public:
    ScopedConsolePrompts();
    ~ScopedConsolePrompts();
    ScopedConsolePrompts(const ScopedConsolePrompts&) = delete;
    ScopedConsolePrompts& operator=(const ScopedConsolePrompts&) = delete;

private:
    std::shared_ptr<UserPrompts> previous_;
};

// Answers every box and dialog while it lives, from answers queued in advance,
// and records what was asked; the prompts installed before come back when it
// dies. A box without a queued answer gets CautiousAnswer, a file or folder
// dialog nothing. For tests and for runs without a person.
class PromptScript {
public:
    PromptScript();
    ~PromptScript();
    PromptScript(const PromptScript&) = delete;
    PromptScript& operator=(const PromptScript&) = delete;

    // The answer of the next message box.
    void QueueAnswer(PromptAnswer answer);
    // The answer of the next file dialog (nothing: cancelled), with the type
    // chosen in it by its description ("" : the first, left as it opened).
    void QueueFileName(std::optional<std::string> fileName, std::string type = {});
    // The answer of the next file dialog, when it lets several files be
    // chosen (none: cancelled). Single and several answers share one queue,
    // in the order the dialogs come up.
    void QueueFileNames(std::vector<std::string> fileNames);
    // The answer of the next folder dialog (nothing: cancelled).
    void QueueFolder(std::optional<std::string> folder);

    std::vector<MessagePrompt> Messages() const;
    // Every file dialog asked, of either kind, in order.
    std::vector<FilePrompt> FileDialogs() const;
    // Every folder dialog asked, in order.
    std::vector<FolderPrompt> FolderDialogs() const;

private:
    struct Script;
    std::shared_ptr<Script> script_;
    std::shared_ptr<UserPrompts> previous_;
};

} // namespace korim
