/*
 * Routes message boxes and file and folder dialogs through one process-wide UserPrompts, swapped
 * in atomically through a Guarded slot. When none is installed, a message goes to stderr and gets
 * the cautious answer, and file and folder questions get no answer. ScopedConsolePrompts and
 * PromptScript install theirs in the constructor and put the previous one back in the destructor,
 * so their lifetimes must nest. ConsolePrompts reports each prompt as a trace status and on
 * stderr, then answers cautiously. PromptScript's Script hands out queued answers in order and
 * records every prompt under one mutex, so workers can ask while a test queues answers and reads
 * the records.
 */
#include "platform/UserPrompts.h"

#include "platform/Files.h"
#include "platform/Guarded.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"

#include <cstdio>
#include <deque>
#include <mutex>
#include <utility>

namespace korim {

namespace {

Guarded<std::shared_ptr<UserPrompts>>& InstalledPrompts() {
    static Guarded<std::shared_ptr<UserPrompts>> installed;
    return installed;
}

std::shared_ptr<UserPrompts> CurrentPrompts() {
    return InstalledPrompts().Get();
}

} // namespace

std::shared_ptr<UserPrompts> SetUserPrompts(std::shared_ptr<UserPrompts> prompts) {
    return InstalledPrompts().Exchange(std::move(prompts));
}

// The answer that commits to nothing: Ok for a lone Ok button, No for Yes/No, and Cancel wherever
// a Cancel button exists.
PromptAnswer CautiousAnswer(PromptButtons buttons) {
    switch (buttons) {
    case PromptButtons::Ok:
        return PromptAnswer::Ok;
    case PromptButtons::YesNo:
        return PromptAnswer::No;
    case PromptButtons::OkCancel:
    case PromptButtons::YesNoCancel:
        break;
    }
    return PromptAnswer::Cancel;
}

// An explicit DefaultButton wins. Otherwise the yes/no button sets give Yes and the others give
// Ok.
PromptAnswer DefaultAnswer(const MessagePrompt& prompt) {
    if (prompt.DefaultButton)
        return *prompt.DefaultButton;
    switch (prompt.Buttons) {
    case PromptButtons::YesNo:
    case PromptButtons::YesNoCancel:
        return PromptAnswer::Yes;
    case PromptButtons::Ok:
    case PromptButtons::OkCancel:
        break;
    }
    return PromptAnswer::Ok;
}

PromptAnswer ShowMessage(const MessagePrompt& prompt) {
    if (const std::shared_ptr<UserPrompts> prompts = CurrentPrompts())
        return prompts->AskMessage(prompt);
    // Unlike ConsolePromptLine, line breaks in Text are kept here. The GBK text is converted to
    // UTF-8 for stderr.
    const std::string line =
        Utf8Encode(prompt.Title.empty() ? prompt.Text : prompt.Title + ": " + prompt.Text);
    std::fprintf(stderr, "%s\n", line.c_str());
    return CautiousAnswer(prompt.Buttons);
}

// The filter alternates description and patterns, e.g. "Web page|*.htm;*.html|All|*.*" gives two
// types. A trailing odd piece is ignored, and an empty filter gives no types.
std::vector<FileType> FilterTypes(const std::string& filter) {
    const std::vector<std::string> parts = Split(filter, "|");
    std::vector<FileType> types;
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        types.push_back({parts[i], parts[i + 1]});
    return types;
}

// A name that is empty or already has an extension comes back unchanged. Otherwise the type is
// matched by description, and an empty chosen type takes the first type of the filter.
std::string NameWithChosenType(const ChosenFile& chosen, const std::string& filter) {
    if (chosen.Name.empty() || !ExtractFileExt(chosen.Name).empty())
        return chosen.Name;
    const std::vector<FileType> types = FilterTypes(filter);
    const FileType* type = nullptr;
    for (const FileType& candidate : types) {
        if (chosen.Type.empty() || candidate.Description == chosen.Type) {
            type = &candidate;
            break;
        }
    }
    if (!type)
        return chosen.Name;
    // Split always yields at least one piece, so front() exists. For example, "*.htm;*.html" gives
    // "*.htm", and "page" becomes "page.htm". "*." alone is refused by the size check.
    const std::string pattern = Trim(Split(type->Patterns, ";").front());
    // Only a plain extension is added: "*.*" or "*.htm*" names none.
    if (!StartsText("*.", pattern) || pattern.size() == 2 ||
        pattern.find_first_of("*?", 1) != std::string::npos)
        return chosen.Name;
    return chosen.Name + pattern.substr(1);
}

// Without installed prompts this returns nothing and writes nothing to the console, unlike
// ShowMessage. Open dialogs return the name as chosen; only save dialogs get an extension added.
std::optional<std::string> AskFileName(const FilePrompt& prompt) {
    const std::shared_ptr<UserPrompts> prompts = CurrentPrompts();
    if (!prompts)
        return std::nullopt;
    std::optional<ChosenFile> chosen = prompts->AskFileName(prompt);
    if (!chosen)
        return std::nullopt;
    if (!prompt.Save)
        return std::move(chosen->Name);
    return NameWithChosenType(*chosen, prompt.Filter);
}

std::vector<std::string> AskFileNames(const FilePrompt& prompt) {
    if (const std::shared_ptr<UserPrompts> prompts = CurrentPrompts())
        return prompts->AskFileNames(prompt);
    return {};
}

std::optional<std::string> AskFolder(const FolderPrompt& prompt) {
    if (const std::shared_ptr<UserPrompts> prompts = CurrentPrompts())
        return prompts->AskFolder(prompt);
    return std::nullopt;
}

void ShowInfoBox(std::string_view text) {
    ShowMessage({PromptIcon::Information, PromptButtons::Ok, "", std::string(text)});
}

std::string ConsolePromptLine(const MessagePrompt& prompt) {
    std::string text = prompt.Text;
    for (char& c : text) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return prompt.Title.empty() ? text : prompt.Title + ": " + text;
}

namespace {

// Records the line as a trace status with traceHead before it, then writes it as UTF-8 to stderr.
// The flush makes the line appear at once even if stderr is buffered.
void SayOnConsole(const std::string& line, std::string_view traceHead = "提示框（无人应答）：") {
    ReportStatus(StatusKind::Trace, std::string(traceHead) + line);
    std::fprintf(stderr, "%s\n", Utf8Encode(line).c_str());
    std::fflush(stderr);
}

} // namespace

// An empty head makes the trace carry the line alone.
void SayScriptDialog(std::string_view line) {
    SayOnConsole(std::string(line), "");
}

PromptAnswer ConsolePrompts::AskMessage(const MessagePrompt& prompt) {
    SayOnConsole(ConsolePromptLine(prompt));
    return CautiousAnswer(prompt.Buttons);
}

std::optional<ChosenFile> ConsolePrompts::AskFileName(const FilePrompt& prompt) {
    SayOnConsole((prompt.Title.empty() ? std::string("选择文件") : prompt.Title) + ": " +
                 prompt.FileName);
    return std::nullopt;
}

std::vector<std::string> ConsolePrompts::AskFileNames(const FilePrompt& prompt) {
    // Reports the prompt as the single-file dialog does and returns no names, which reads as
    // cancelled.
    ConsolePrompts::AskFileName(prompt);
    return {};
}

std::optional<std::string> ConsolePrompts::AskFolder(const FolderPrompt& prompt) {
    SayOnConsole((prompt.Title.empty() ? std::string("选择文件夹") : prompt.Title) + ": " +
                 prompt.Folder);
    return std::nullopt;
}

// The previous prompts are kept so that the destructor can reinstall them, including none.
ScopedConsolePrompts::ScopedConsolePrompts()
    : previous_(SetUserPrompts(std::make_shared<ConsolePrompts>())) {}

ScopedConsolePrompts::~ScopedConsolePrompts() {
    SetUserPrompts(previous_);
}

// A replaying UserPrompts: each ask records the prompt and consumes the next queued answer of its
// kind. An empty queue gives the same result as the console.
struct PromptScript::Script : UserPrompts {
    PromptAnswer AskMessage(const MessagePrompt& prompt) override {
        std::lock_guard lock(mutex);
        messages.push_back(prompt);
        if (answers.empty())
            return CautiousAnswer(prompt.Buttons);
        const PromptAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<ChosenFile> AskFileName(const FilePrompt& prompt) override {
        // Takes the first queued name together with its type; an entry with no names reads as a
        // cancelled dialog.
        FileAnswer answer = NextFileAnswer(prompt);
        if (answer.names.empty())
            return std::nullopt;
        return ChosenFile{std::move(answer.names.front()), std::move(answer.type)};
    }
    std::vector<std::string> AskFileNames(const FilePrompt& prompt) override {
        // Single- and multi-file dialogs draw from one queue, so answers must be queued in the
        // order the two kinds of dialog are opened.
        return NextFileAnswer(prompt).names;
    }
    // One entry per dialog; no names: cancelled.
    struct FileAnswer {
        std::vector<std::string> names;
        std::string type;
    };
    FileAnswer NextFileAnswer(const FilePrompt& prompt) {
        std::lock_guard lock(mutex);
        fileDialogs.push_back(prompt);
        if (fileAnswers.empty())
            return {};
        FileAnswer answer = std::move(fileAnswers.front());
        fileAnswers.pop_front();
        return answer;
    }
    std::optional<std::string> AskFolder(const FolderPrompt& prompt) override {
        std::lock_guard lock(mutex);
        folderDialogs.push_back(prompt);
        if (folders.empty())
            return std::nullopt;
        std::optional<std::string> folder = std::move(folders.front());
        folders.pop_front();
        return folder;
    }

    mutable std::mutex mutex;
    std::deque<PromptAnswer> answers;
    std::deque<FileAnswer> fileAnswers;
    std::deque<std::optional<std::string>> folders;
    std::vector<MessagePrompt> messages;
    std::vector<FilePrompt> fileDialogs;
    std::vector<FolderPrompt> folderDialogs;
};

PromptScript::PromptScript()
    : script_(std::make_shared<Script>()), previous_(SetUserPrompts(script_)) {}

PromptScript::~PromptScript() {
    SetUserPrompts(previous_);
}

void PromptScript::QueueAnswer(PromptAnswer answer) {
    std::lock_guard lock(script_->mutex);
    script_->answers.push_back(answer);
}

// A missing name still queues an entry, so one dialog is cancelled rather than the next answer
// being shifted forward.
void PromptScript::QueueFileName(std::optional<std::string> fileName, std::string type) {
    Script::FileAnswer answer;
    if (fileName)
        answer.names.push_back(std::move(*fileName));
    answer.type = std::move(type);
    std::lock_guard lock(script_->mutex);
    script_->fileAnswers.push_back(std::move(answer));
}

void PromptScript::QueueFileNames(std::vector<std::string> fileNames) {
    std::lock_guard lock(script_->mutex);
    script_->fileAnswers.push_back({std::move(fileNames), {}});
}

// A queued nullopt cancels exactly one folder dialog, while later entries stay for the dialogs
// after it.
void PromptScript::QueueFolder(std::optional<std::string> folder) {
    std::lock_guard lock(script_->mutex);
    script_->folders.push_back(std::move(folder));
}

// Returns a copy taken under the lock, so the caller holds a snapshot while workers go on asking.
std::vector<MessagePrompt> PromptScript::Messages() const {
    std::lock_guard lock(script_->mutex);
    return script_->messages;
}

std::vector<FilePrompt> PromptScript::FileDialogs() const {
    std::lock_guard lock(script_->mutex);
    return script_->fileDialogs;
}

std::vector<FolderPrompt> PromptScript::FolderDialogs() const {
    std::lock_guard lock(script_->mutex);
    return script_->folderDialogs;
}

} // namespace korim
