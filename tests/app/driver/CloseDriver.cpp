// Loaded into the built korim (LD_PRELOAD) by the end-to-end test of a forced
// close, it uses the window as a person would: it signs in with the
// stand-in's account; once the main window shows, it types a topic, makes an
// analysis report and picks the Word file's name; once the report runs (and
// the test's cue file says the service holds one of its requests), it closes
// the window and answers the question whether to force the close with OK,
// every other question with its cautious answer. It prints what it did on
// standard error, the answer with the steady clock's time, so that the test
// can tell how long the program took to end after it.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

enum class Step { WaitForWindow, WaitForRun, Closing };
Step step = Step::WaitForWindow;
int waits = 0;

void Say(const char* what) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::fprintf(stderr, "close-driver: %s at %lld ns\n", what,
                 static_cast<long long>(std::chrono::nanoseconds(now).count()));
    std::fflush(stderr);
}

QWidget* MainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("TMainForm"))
            return widget;
    return nullptr;
}

// A Word report's file is saved in the home folder the test gave the program.
void ChooseFile() {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog)
        return;
    Say("chose the report's file");
    dialog->selectFile(QDir::homePath() + QStringLiteral("/topic.doc"));
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
}

// The question a close asks while a report runs is answered OK once the
// driver closed the window; any other box with its escape button, which
// changes nothing.
void AnswerBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box)
        return;
    if (step == Step::Closing && box->text().contains(QStringLiteral("强制退出")) &&
        box->button(QMessageBox::Ok)) {
        Say("answered the forced close with OK");
        box->button(QMessageBox::Ok)->click();
        return;
    }
    std::fprintf(stderr, "close-driver: declined: %s\n", box->text().toUtf8().constData());
    if (box->escapeButton()) {
        box->escapeButton()->click();
    } else {
        box->reject();
    }
}

// The login dialog is filled with the stand-in's account and sent once.
void SignIn() {
    static bool sent = false;
    QWidget* dialog = QApplication::activeModalWidget();
    if (sent || !dialog || dialog->objectName() != QLatin1String("LoginForm"))
        return;
    auto* user = dialog->findChild<QLineEdit*>(QStringLiteral("UserNameEdt"));
    auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("UserPassEdt"));
    auto* login = dialog->findChild<QAbstractButton*>(QStringLiteral("DoLoginBtn"));
    if (!user || !password || !login)
        return;
    user->setText(QStringLiteral("demo"));
    password->setText(QStringLiteral("demo-pass"));
    sent = true;
    Say("signed in");
    login->click();
}

void Tick() {
    AnswerBox();
    SignIn();
    ChooseFile();
    QWidget* window = MainWindow();
    switch (step) {
    case Step::WaitForWindow: {
        auto* topic =
            window ? window->findChild<QLineEdit*>(QStringLiteral("ZT_ZT_BtnEdt")) : nullptr;
        auto* make =
            window ? window->findChild<QToolButton*>(QStringLiteral("ZT_MakeBtn")) : nullptr;
        if (!window || !window->isVisible() || !topic || !make || !make->isEnabled() ||
            !make->menu()) {
            // What it waits for, every ten seconds, for a test that fails here.
            if (++waits % 100 == 0)
                std::fprintf(stderr, "close-driver: waiting: window %d shown %d topic %d make %d\n",
                             window != nullptr, window && window->isVisible(), topic != nullptr,
                             make && make->isEnabled());
            return;
        }
        if (auto* kinds = window->findChild<QTabBar*>(QStringLiteral("CXClassTab")))
            kinds->setCurrentIndex(2);
        topic->setText(QStringLiteral("储能"));
        // Triggered from the loop, not from this tick: the Word report asks
        // for its file in a dialog of its own, which this timer answers.
        for (QAction* action : make->menu()->actions())
            if (action->objectName() == QLatin1String("NbtnAnalyse"))
                QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
        Say("made a topic report");
        step = Step::WaitForRun;
        return;
    }
    case Step::WaitForRun: {
        auto* bar =
            window ? window->findChild<QProgressBar*>(QStringLiteral("RzProgressStatus")) : nullptr;
        if (!bar || bar->isHidden() || bar->value() <= 0)
            return;
        // The test names a file the service writes once it holds a request
        // of the report: closed then, the report has requests under way.
        const QString cue = qEnvironmentVariable("KORIM_CLOSE_DRIVER_CUE");
        if (!cue.isEmpty() && !QFileInfo::exists(cue))
            return;
        Say("closing the window while the report runs");
        step = Step::Closing;
        // Closed from the loop, not from this tick: the question's own loop
        // runs inside the close, and this timer answers it there.
        QMetaObject::invokeMethod(window, "close", Qt::QueuedConnection);
        return;
    }
    case Step::Closing:
        return;
    }
}

void StartDriver() {
    // Only the window program is driven, never the browser's helper processes.
    unsetenv("LD_PRELOAD");
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    Say("started");
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, QCoreApplication::instance(), [] { Tick(); });
    timer->start(100);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartDriver)
