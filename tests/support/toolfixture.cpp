/*
 * Sets up a temporary program folder, runs the main window in it and lets tests work its controls
 * by object name. The constructor writes the settings files before start() creates the window that
 * uses the folder. The other methods reach through m_window without a check, so start() has to
 * come first. press() leaves the work it started running, while click() follows it with settle().
 */
#include "toolfixture.h"

#include "ui/acquisition/acquisitioncontroller.h"
#include "ui/serials/importcontroller.h"
#include "ui/serials/serialfiledialog.h"
#include "ui/shell/statusview.h"
#include "link/linkmaster.h"
#include "testfiles.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

ToolFixture::ToolFixture(const QByteArray& modSet, const QByteArray& comm)
{
    // An empty text leaves the file out.
    for (const auto& [name, line] : {std::pair{"ModSet.set", modSet}, std::pair{"comm.set", comm}}) {
        if (!line.isEmpty() && !WriteFileBytes(m_dir.filePath(QLatin1String(name)), line + "\r\n"))
            qFatal("cannot write %s", name);
    }
}

ToolFixture::~ToolFixture()
{
    // The window is closed and deleted here, while the dialogs and the folder that start() handed
    // to it still exist.
    if (m_window)
        m_window->close();
    m_window.reset();
}

kx::MainWindow& ToolFixture::start(kx::CommPort* port)
{
    kx::MainWindow::Options options;
    options.programFolder = folder();
    options.port = port;
    options.dialogs = &dialogs;
    // m_window is set before StartUp() runs, so the accessors already work for events handled
    // during start-up.
    m_window = std::make_unique<kx::MainWindow>(options);
    m_window->StartUp();
    return *m_window;
}

QTimer* ToolFixture::Timer2() const
{
    return m_window->acquisition()->Timer2();
}

QTimer* ToolFixture::Timer5() const
{
    return m_window->importer()->Timer5();
}

QTimer* ToolFixture::Timer7() const
{
    return m_window->acquisition()->Timer7();
}

QString ToolFixture::lastFileName() const
{
    return m_window->serialFileDialog().lastFileName();
}

QLineEdit* ToolFixture::box(const QString& name) const
{
    auto* found = m_window->findChild<QLineEdit*>(name);
    // A wrong name ends the whole test program with that name in the message, so callers need no
    // null check.
    if (!found)
        qFatal("no text box %s", qPrintable(name));
    return found;
}

QPushButton* ToolFixture::button(const QString& name) const
{
    auto* found = m_window->findChild<QPushButton*>(name);
    if (!found)
        qFatal("no button %s", qPrintable(name));
    return found;
}

bool ToolFixture::click(const QString& name, int timeoutMs)
{
    press(name);
    return settle(timeoutMs);
}

void ToolFixture::press(const QString& name)
{
    button(name)->click();
}

bool ToolFixture::settle(int timeoutMs)
{
    // Waits in an event loop that never sleeps (QTest::qWaitFor sleeps
    // 10 ms between its looks, which would hold the link's timers and the
    // port's arrivals back and blur their times).
    const auto done = [this] { return m_window->link().idle() && !m_window->acquisition()->passRunning(); };
    // Returns without entering the loop when nothing is under way, as after a click that started
    // no work.
    if (done())
        return true;
    QEventLoop loop;
    QTimer look;
    QDeadlineTimer deadline(timeoutMs);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    // Looks every 2 ms; between looks the loop goes on serving the link's timers and the port.
    look.start(2);
    loop.exec();
    // Asked again because the loop also ends at the deadline; work that is finished by then still
    // counts as success.
    return done();
}

void ToolFixture::setText(const QString& name, const QString& text)
{
    box(name)->setText(text);
}

// What txtState itself holds, as the operator (or a reader of the window)
// finds it.
QString ToolFixture::stateText() const
{
    return m_window->status().txtState()->toPlainText();
}

QString ToolFixture::commandText() const
{
    return m_window->status().commandText();
}
