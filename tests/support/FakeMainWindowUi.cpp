/*
 * Implements the recording display side: each override first passes through Called, which counts a
 * call made off the UI thread, then appends its argument to a list or raises a counter that the
 * test reads afterwards. ProgressChanged also runs the test's optional hook.
 */
#include "tests/support/FakeMainWindowUi.h"

#include "platform/StringList.h"
#include "platform/Thread.h"

namespace korim::test {

// Every override starts here; offUiThreadCalls is atomic because this increment can come from a
// builder thread.
void FakeMainWindowUi::Called() {
    if (!IsUiThread())
        ++offUiThreadCalls;
}

bool FakeMainWindowUi::IsReportTabActive(const std::string& tabTag) {
    Called();
    ++tabQuestions;
    return tabTag == activeTab;
}

void FakeMainWindowUi::LoadReportFile(const std::string& tabTag, const std::string& fileName) {
    Called();
    TStringList file;
    // Records the file's line count as it stood at this call, or -1 when LoadFromFile fails.
    loads.push_back({tabTag, fileName, file.LoadFromFile(fileName) ? file.Count() : -1});
}

void FakeMainWindowUi::WriteLiveDocument(const std::string& text) {
    Called();
    liveDocument.push_back(text);
}

void FakeMainWindowUi::ShowPopupMessage(const std::string& text) {
    Called();
    popups.push_back(text);
}

void FakeMainWindowUi::BringProcessGridToFront() {
    Called();
    ++gridBroughtToFront;
}

void FakeMainWindowUi::FitProcessGridTitleColumn() {
    Called();
    ++gridTitleColumnFits;
}

void FakeMainWindowUi::ProcessGridChanged() {
    Called();
    ++gridChanges;
}

void FakeMainWindowUi::ProgressChanged() {
    Called();
    ++progressChanges;
    // The hook runs after the counter is raised, so it sees the new count.
    if (onProgressChanged)
        onProgressChanged();
}

void FakeMainWindowUi::ShowCompletionHint(const std::string& text) {
    Called();
    completionHints.push_back(text);
}

void FakeMainWindowUi::ShowFailureHint(const std::string& text) {
    Called();
    failureHints.push_back(text);
}

void FakeMainWindowUi::EnableLaunchButtons(bool enabled) {
    Called();
    launchButtons.push_back(enabled);
}

} // namespace korim::test
