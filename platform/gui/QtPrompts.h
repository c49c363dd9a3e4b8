#pragma once
// The real message boxes, file and folder dialogs behind the prompts hook
// (platform/UserPrompts.h), and the corner pop-up. A question from another
// thread is put on the UI thread and its caller waits for the answer.
#include "platform/UserPrompts.h"

#include <QWidget>

#include <memory>
#include <string>

class QLabel;

namespace korim {

class TTimer;

class QtUserPrompts : public UserPrompts {
public:
    PromptAnswer AskMessage(const MessagePrompt& prompt) override;
    std::optional<ChosenFile> AskFileName(const FilePrompt& prompt) override;
    std::vector<std::string> AskFileNames(const FilePrompt& prompt) override;
    std::optional<std::string> AskFolder(const FolderPrompt& prompt) override;
};

// Installs QtUserPrompts while it lives; the prompts before come back after.
class ScopedQtPrompts {
public:
    ScopedQtPrompts();
    ~ScopedQtPrompts();
    ScopedQtPrompts(const ScopedQtPrompts&) = delete;
    ScopedQtPrompts& operator=(const ScopedQtPrompts&) = delete;

private:
    std::shared_ptr<UserPrompts> previous_;
};

// "Word 文档 (*.doc)|*.doc" as a Qt filter: "Word 文档 (*.doc)".
QString QtFileFilter(const std::string& filter);

// A small window titled "提示" in the bottom-right corner of the screen that
// closes itself after its timer `tmrMessage` (4000 ms of clock time) from the
// first text it showed: a text shown while the timer runs does not restart it.
// It is Width x Height, taller only for a text that needs more lines (a path
// breaks after any of its folders).
class CornerPopup : public QWidget {
public:
    static constexpr int ShowMs = 4000;
    static constexpr int Width = 200;
    static constexpr int Height = 100;
    explicit CornerPopup(QWidget* parent = nullptr);
    void ShowText(const std::string& text);
    std::string Text() const;
    TTimer& Timer() { return *tmrMessage_; }

private:
    QLabel* title_;
    QLabel* text_;
    std::string shown_;
    TTimer* tmrMessage_;
};

} // namespace korim
