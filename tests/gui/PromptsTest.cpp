/*
 * Tests the Qt prompts: message boxes, open, save and folder dialogs, file filter conversion, and
 * the corner popup. A modal dialog blocks the calling thread, so each test first arms a helper
 * (BoxAnswer, FileDialogAnswer) that queues a zero-delay Qt timer. The timer fires inside the
 * dialog's own loop and retries every 10 ms until the dialog is the active modal widget. It then
 * records what the dialog shows and answers it. Most tests need ScopedQtDispatcher and
 * ScopedQtPrompts in place; one removes the dispatcher to get the fallback answer.
 */
#include "platform/Files.h"
#include "platform/Thread.h"
#include "platform/UserPrompts.h"
#include "platform/gui/ClockTimer.h"
#include "platform/gui/QtDispatcher.h"
#include "platform/gui/QtPrompts.h"
#include "platform/gui/QtText.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/TestSupport.h"
#include "tests/support/gui/QtTestSupport.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace korim {
namespace {

using test::PumpQtFor;
using test::PumpQtUntil;

// Answers the next message box once it is up, after noting its default: by
// a click, by Return, or by the window's own close button.
struct BoxAnswer {
    // Click presses the button given as click, Return sends a key press to the box, Close closes
    // its window.
    enum class How { Click, Return, Close };
    explicit BoxAnswer(How answeredBy, QMessageBox::StandardButton clicked = QMessageBox::NoButton)
        : how(answeredBy), click(clicked) {}
    How how;
    QMessageBox::StandardButton click;
    QString seenText;
    QString seenTitle;
    QMessageBox::StandardButton seenDefault = QMessageBox::NoButton;

    // Must be called before the prompt call: the timer fires once the prompt's modal loop runs,
    // not before.
    void Arm() {
        QTimer::singleShot(0, [this] { Answer(); });
    }
    void Answer() {
        // The box may not be up yet when the timer fires, so it tries again 10 ms later.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, [this] { Answer(); });
            return;
        }
        // Read before answering, since the box is gone once answered.
        seenText = box->text();
        seenTitle = box->windowTitle();
        seenDefault = box->standardButton(box->defaultButton());
        switch (how) {
        case How::Click:
            box->button(click)->click();
            break;
        case How::Return: {
            // A Return press sent to the box answers with its default button.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(box, &press);
            break;
        }
        case How::Close:
            box->close();
            break;
        }
    }
};

// Return presses a box's first button (OK or Yes) unless the box names
// another; the window's close button answers as the cautious answer.
TEST(QtPrompts, ReturnPressesTheDefaultButtonAndClosingChangesNothing) {
    ScopedQtDispatcher dispatcher;
    ScopedQtPrompts prompts;
    using A = PromptAnswer;
    struct Case {
        const char* name;
        PromptButtons buttons;
        std::optional<PromptAnswer> named;
        QMessageBox::StandardButton defaultButton;
        PromptAnswer onReturn;
        PromptAnswer onClose;
    };
    // Each row gives the buttons, the answer named as default if any, the default Qt shows, and
    // the answers to Return and to closing. For example, OK/Cancel without a named default shows
    // OK as default, yet closing gives Cancel.
    const Case cases[] = {
        {"OK alone", PromptButtons::Ok, std::nullopt, QMessageBox::Ok, A::Ok, A::Ok},
        {"OK/Cancel", PromptButtons::OkCancel, std::nullopt, QMessageBox::Ok, A::Ok, A::Cancel},
        {"OK/Cancel, Cancel named", PromptButtons::OkCancel, A::Cancel, QMessageBox::Cancel,
         A::Cancel, A::Cancel},
        {"Yes/No", PromptButtons::YesNo, std::nullopt, QMessageBox::Yes, A::Yes, A::No},
        {"Yes/No, No named", PromptButtons::YesNo, A::No, QMessageBox::No, A::No, A::No},
        {"Yes/No/Cancel", PromptButtons::YesNoCancel, std::nullopt, QMessageBox::Yes, A::Yes,
         A::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessagePrompt prompt{PromptIcon::Question, c.buttons, "询问", "继续吗？", c.named};
        // DefaultAnswer must agree with what Return gives on the real box.
        EXPECT_EQ(DefaultAnswer(prompt), c.onReturn);
        BoxAnswer byReturn{BoxAnswer::How::Return};
        byReturn.Arm();
        EXPECT_EQ(ShowMessage(prompt), c.onReturn);
        EXPECT_EQ(byReturn.seenDefault, c.defaultButton);
        BoxAnswer byClose{BoxAnswer::How::Close};
        byClose.Arm();
        EXPECT_EQ(ShowMessage(prompt), c.onClose);
    }
}

TEST(QtPrompts, BoxesAskOnTheUiThread) {
    ScopedQtDispatcher dispatcher;
    ScopedQtPrompts prompts;

    BoxAnswer onUi{BoxAnswer::How::Click, QMessageBox::Ok};
    onUi.Arm();
    // Cancel is named as default, yet clicking OK gives Ok; title and text reach the box unchanged
    // after conversion to QString.
    EXPECT_EQ(ShowMessage({PromptIcon::Question, PromptButtons::OkCancel, "报告正在生成",
                           "是否强制退出!", PromptAnswer::Cancel}),
              PromptAnswer::Ok);
    EXPECT_EQ(onUi.seenDefault, QMessageBox::Cancel);
    EXPECT_EQ(onUi.seenText, ToQString("是否强制退出!"));
    EXPECT_EQ(onUi.seenTitle, ToQString("报告正在生成"));

    // From a worker the box comes up on the UI thread and the worker waits.
    BoxAnswer fromWorker{BoxAnswer::How::Click, QMessageBox::No};
    // Armed on the test thread: the box comes up in this thread's loop, which PumpQtUntil below
    // runs while the worker waits.
    fromWorker.Arm();
    std::atomic<int> answer{-1};
    std::thread worker([&] {
        answer = static_cast<int>(
            ShowMessage({PromptIcon::Question, PromptButtons::YesNo, "", "继续吗？"}));
    });
    ASSERT_TRUE(PumpQtUntil([&] { return answer >= 0; }));
    worker.join();
    EXPECT_EQ(answer, static_cast<int>(PromptAnswer::No));
    // Yes/No without a named default shows Yes as default even though No was clicked.
    EXPECT_EQ(fromWorker.seenDefault, QMessageBox::Yes);
}

TEST(QtPrompts, AWorkerWithoutAUiThreadGetsTheCautiousAnswer) {
    ScopedQtPrompts prompts;
    // With no dispatcher, the worker cannot show a box and gets No at once, so join needs no
    // pumping.
    std::shared_ptr<UiDispatcher> previous = SetUiDispatcher(nullptr);
    std::atomic<int> answer{-1};
    std::thread worker([&] {
        answer = static_cast<int>(
            ShowMessage({PromptIcon::Question, PromptButtons::YesNo, "", "删除吗？"}));
    });
    worker.join();
    EXPECT_EQ(answer, static_cast<int>(PromptAnswer::No));
    SetUiDispatcher(previous);
}

// Chooses files in the next file dialog once it is up (none: cancels it),
// after choosing the type, when one is given.
struct FileDialogAnswer {
    // File names inside the dialog's folder; an empty list makes Answer reject the dialog.
    QStringList names;
    // A name filter as the dialog shows it; when empty, the dialog keeps the one it started with.
    QString type;
    QString seenTitle;
    QFileDialog::FileMode seenMode = QFileDialog::AnyFile;
    bool answered = false;

    void Arm() {
        QTimer::singleShot(0, [this] { Answer(); });
    }
    void Answer() {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, [this] { Answer(); });
            return;
        }
        seenTitle = dialog->windowTitle();
        seenMode = dialog->fileMode();
        answered = true;
        if (names.isEmpty()) {
            dialog->reject();
            return;
        }
        if (!type.isEmpty())
            dialog->selectNameFilter(type);
        QStringList quoted;
        for (const QString& name : names)
            quoted << QLatin1Char('"') + name + QLatin1Char('"');
        dialog->selectFile(quoted.join(QLatin1Char(' ')));
        static_cast<QDialog*>(dialog)->accept();
    }
};

TEST(QtPrompts, AnOpenDialogGivesEveryFileChosenAtOnce) {
    ScopedQtDispatcher dispatcher;
    ScopedQtPrompts prompts;
    test::TempDir dir;
    for (const char* name : {"甲报告.htm", "乙报告.doc", "丙报告.htm"})
        ASSERT_TRUE(WriteFileBytes(dir.path() + name, "x"));
    // Not a save dialog, with a title, a start folder, no proposed name, and filters as
    // "label|pattern" pairs.
    const FilePrompt open{false, "选择报告比较文件", dir.path(), "", "所有文件[*.*]|*.*"};

    FileDialogAnswer choose;
    choose.names = {ToQString("甲报告.htm"), ToQString("乙报告.doc")};
    choose.Arm();
    // Both chosen files come back with the folder joined, in the order chosen; the third file is
    // left out.
    EXPECT_EQ(AskFileNames(open),
              (std::vector<std::string>{dir.path() + "甲报告.htm", dir.path() + "乙报告.doc"}));
    ASSERT_TRUE(choose.answered);
    // An open dialog takes several existing files at once.
    EXPECT_EQ(choose.seenMode, QFileDialog::ExistingFiles);
    EXPECT_EQ(choose.seenTitle, ToQString("选择报告比较文件"));

    FileDialogAnswer cancel;
    cancel.Arm();
    // A rejected dialog gives an empty list.
    EXPECT_TRUE(AskFileNames(open).empty());
    EXPECT_TRUE(cancel.answered);
}

// The type chosen in Qt's own save dialog reaches the name: the proposed
// name left as it is takes the chosen type's extension.
TEST(QtPrompts, ASaveDialogGivesTheTypeChosenInIt) {
    ScopedQtDispatcher dispatcher;
    ScopedQtPrompts prompts;
    test::TempDir dir;
    const FilePrompt save{true, "保存报告", dir.path(), "报告",
                          "报告文件 (*.htm)|*.htm|档案文件 (*.mht)|*.mht"};
    // Each case gives the type chosen, the name typed and the name expected back. "报告" with the
    // mht type becomes "报告.mht". With no type chosen, the first type's htm is used. A name that
    // already has an extension keeps it whatever type is chosen.
    const struct {
        const char* type;
        const char* name;
        const char* given;
    } cases[] = {
        {"档案文件 (*.mht)", "报告", "报告.mht"},
        {"", "报告", "报告.htm"},
        {"档案文件 (*.mht)", "报告.htm", "报告.htm"},
    };
    for (const auto& c : cases) {
        FileDialogAnswer choose;
        choose.names = {ToQString(c.name)};
        choose.type = ToQString(c.type);
        choose.Arm();
        EXPECT_EQ(AskFileName(save), std::optional<std::string>(dir.path() + c.given)) << c.type;
        EXPECT_TRUE(choose.answered);
    }
}

TEST(QtPrompts, AFolderDialogGivesTheChosenFolder) {
    ScopedQtDispatcher dispatcher;
    ScopedQtPrompts prompts;
    test::TempDir dir;
    ASSERT_TRUE(ForceDirectories(dir.path() + "报告目录/"));
    const FolderPrompt ask{"请指定文件夹", dir.path()};

    FileDialogAnswer choose;
    choose.names = {ToQString("报告目录")};
    choose.Arm();
    EXPECT_EQ(AskFolder(ask), std::optional<std::string>(dir.path() + "报告目录"));
    ASSERT_TRUE(choose.answered);
    EXPECT_EQ(choose.seenMode, QFileDialog::Directory);
    EXPECT_EQ(choose.seenTitle, ToQString("请指定文件夹"));

    FileDialogAnswer cancel;
    cancel.Arm();
    EXPECT_EQ(AskFolder(ask), std::nullopt);
    EXPECT_TRUE(cancel.answered);
}

TEST(QtPrompts, FileDialogsSpeakChineseDownToTheTypeOfAFolder) {
    ScopedQtDispatcher dispatcher;
    ScopedQtPrompts prompts;
    test::TempDir dir;
    ASSERT_TRUE(ForceDirectories(dir.path() + "子目录/"));
    QString folderType;
    QString typeHeader;
    QString shownDate;
    QString chineseDate;
    QTimer poll;
    // Polls every 10 ms because the model fills in folders after the dialog is up; it records and
    // rejects only once the subfolder's type is known.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        const auto* model = dialog->findChild<QFileSystemModel*>();
        if (!model)
            return;
        const QModelIndex folder =
            model->index(QString::fromStdString(ToSystemPath(dir.path() + "子目录")));
        if (!folder.isValid() || model->type(folder).isEmpty())
            return;
        folderType = model->type(folder);
        // Column 2 of QFileSystemModel's header is its type column; column 3 of a row is the date
        // modified.
        typeHeader = model->headerData(2, Qt::Horizontal).toString();
        // The view shows the date through the dialog's own model.
        const QAbstractProxyModel* shown = dialog->proxyModel();
        const QModelIndex date = folder.sibling(folder.row(), 3);
        // When the dialog has a proxy model, the date is read through it as the view shows it;
        // otherwise it comes from the source model.
        shownDate = shown ? shown->mapFromSource(date).data().toString() : date.data().toString();
        chineseDate = QLocale(QStringLiteral("zh_CN"))
                          .toString(model->lastModified(folder), QLocale::ShortFormat);
        poll.stop();
        dialog->reject();
    });
    poll.start(10);
    // The rejected dialog gives no name, so the optional is empty.
    EXPECT_FALSE(AskFileName({true, "保存报告", dir.path(), "报告", "报告文件 (*.htm)|*.htm"}));
    EXPECT_EQ(FromQString(folderType), "文件夹");
    EXPECT_EQ(FromQString(typeHeader), "类型");
    EXPECT_FALSE(chineseDate.isEmpty());
    EXPECT_EQ(shownDate, chineseDate);
}

TEST(QtPrompts, FileFiltersBecomeQtFilters) {
    struct Case {
        const char* filter;
        const char* expected;
    };
    // "label|pattern" pairs become "label (patterns)" joined by ";;". A label without a
    // parenthesis gets its patterns appended, with ";" turned into spaces. An empty filter, or a
    // label with no pattern, gives an empty filter.
    const Case cases[] = {
        {"报告文件 (*.htm)|*.htm|档案文件 (*.mht)|*.mht", "报告文件 (*.htm);;档案文件 (*.mht)"},
        {"创新报告|*.doc;*.docx", "创新报告 (*.doc *.docx)"},
        {"", ""},
        {"没有模式", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtFileFilter(c.filter), ToQString(c.expected)) << c.filter;
}

TEST(CornerPopup, ShowsItsTextAndClosesOnItsTimer) {
    // Scale 200 makes the ShowMs timer run out quickly in real time.
    test::ScopedClockScale fast(200);
    CornerPopup popup;
    popup.ShowText("关注的报告已更新");
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.Text(), "关注的报告已更新");
    EXPECT_EQ(popup.Timer().Interval(), CornerPopup::ShowMs);
    // 200 by 100 is the size for a short text.
    EXPECT_EQ(popup.size(), QSize(200, 100));
    ASSERT_TRUE(PumpQtUntil([&] { return !popup.isVisible(); }, std::chrono::seconds(5)));
    EXPECT_FALSE(popup.Timer().Enabled());
}

// Texts shown in quick succession close together: a text shown while the
// timer runs does not restart it.
TEST(CornerPopup, ATextShownWhileItRunsClosesWithTheFirst) {
    // Time moves only through AdvanceClock, so the timer runs out exactly when the test says.
    const test::ScopedManualClock manual;
    CornerPopup popup;
    popup.ShowText("正在生成报告,请稍等...");
    AdvanceClock(3000);
    popup.ShowText("报告未生成");
    EXPECT_EQ(popup.Text(), "报告未生成");
    // The total advance is ShowMs since the first text, so the popup closes only if the second
    // text left the timer running.
    AdvanceClock(CornerPopup::ShowMs - 3000);
    EXPECT_TRUE(PumpQtUntil([&] { return !popup.isVisible(); }, std::chrono::seconds(5)))
        << "the second text restarted the timer";
    // Shown again once closed, it runs its own time.
    popup.ShowText("成功添加关注");
    // One millisecond short of ShowMs; 50 ms of real pumping does not move the manual clock, so
    // the popup stays up.
    AdvanceClock(CornerPopup::ShowMs - 1);
    PumpQtFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(popup.isVisible());
    AdvanceClock(1);
    EXPECT_TRUE(PumpQtUntil([&] { return !popup.isVisible(); }, std::chrono::seconds(5)));
}

// The window keeps its size for the texts it is shown with; one that needs
// more lines (a finished novelty report's path) makes it taller, never wider,
// and every line of it stays inside.
TEST(CornerPopup, KeepsItsSizeUnlessATextNeedsMoreLines) {
    CornerPopup popup;
    for (const char* text : {"成功添加关注", "正在生成报告,请稍等...", "正在保存报告,请稍等...",
                             "报告未生成", "无效的学科分类号，请重新输入！",
                             "生成学科报告必须填写学科分类名称！", "连续空格数量不能大于1个！"}) {
        popup.ShowText(text);
        EXPECT_EQ(popup.size(), QSize(CornerPopup::Width, CornerPopup::Height)) << text;
    }
    // A long path without spaces has to wrap onto more lines.
    const std::string finished =
        "查新报告[/home/user/.cache/korim/tmp/report/石墨烯制备方法查新报告_20260309.doc]生成完毕!";
    popup.ShowText(finished);
    EXPECT_EQ(popup.Text(), finished);
    EXPECT_EQ(popup.width(), CornerPopup::Width);
    EXPECT_GT(popup.height(), CornerPopup::Height);
    const auto* label = popup.findChild<QLabel*>(QStringLiteral("PopupText"));
    ASSERT_NE(label, nullptr);
    // Height for the label's width fits its height, so no line is cut off; the minimum width fits,
    // so the window need not widen.
    EXPECT_LE(label->heightForWidth(label->width()), label->height());
    EXPECT_LE(label->minimumSizeHint().width(), label->width());
}

} // namespace
} // namespace korim
