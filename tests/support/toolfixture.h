#pragma once
#include "ui/shell/mainwindow.h"
#include "fakedialogs.h"

#include <QTemporaryDir>
#include <memory>

class QLineEdit;
class QPushButton;
class QTimer;

// A program folder with settings files and a main window started in it.
// Without a port of its own the window uses the real serial port, which finds
// the simulator through <folder>/dev/COMn.
class ToolFixture {
public:
    // Writes ModSet.set and comm.set (each with CR LF) unless the text is empty.
    explicit ToolFixture(const QByteArray& modSet = "1,10,40,1",
                         const QByteArray& comm = "4,9600");
    ~ToolFixture();

    QString folder() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Creates the window and runs the start-up sequence.
    kx::MainWindow& start(kx::CommPort* port = nullptr);
    kx::MainWindow& window() { return *m_window; }

    // The window's parts, for tests that look inside.
    kx::CommPort* port() const { return &m_window->port(); }
    kx::LinkMaster* link() const { return &m_window->link(); }
    kx::StatusView* status() const { return &m_window->status(); }
    kx::DisplayGrid* grid() const { return &m_window->grid(); }
    kx::ObservationWindow* observation() const { return &m_window->observation(); }
    QTimer* Timer2() const;
    QTimer* Timer5() const;
    QTimer* Timer7() const;
    bool& portFlag() { return m_window->portFlag().PortOpenFlag; }
    const kx::CommSettings& comm() const { return m_window->commSettings(); }
    int sensors() const { return m_window->moduleSettings().SensorsPerChannel; }
    int channels() const { return m_window->moduleSettings().ChannelCount; }
    QString lastFileName() const;

    QLineEdit* box(const QString& name) const;
    QPushButton* button(const QString& name) const;
    // Clicks the button and waits (with events) until what it started is
    // done: the link idle, no all-channel pass and no bus scan under way
    // (a cycle's timer may go on ticking). False when that took too long.
    bool click(const QString& name, int timeoutMs = 20000);
    // Clicks the button and returns at once.
    void press(const QString& name);
    // Waits (with events) until the link is idle and no pass runs.
    bool settle(int timeoutMs = 20000);
    void setText(const QString& box, const QString& text);
    QString stateText() const;
    QString commandText() const;

    FakeDialogs dialogs;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<kx::MainWindow> m_window;
};
