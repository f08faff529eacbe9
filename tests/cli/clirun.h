#pragma once
#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

#include <csignal>
#include <functional>

// kx7300e-cli run as a script runs it: its arguments, its working folder,
// what it writes to stdout and stderr, and its exit code. Waits are for
// output or the end, with a time limit, never a fixed sleep.
class CliRun {
public:
    explicit CliRun(const QString& workingFolder = QString())
    {
        m_process.setProgram(QStringLiteral(KX_CLI_PATH));
        if (!workingFolder.isEmpty())
            m_process.setWorkingDirectory(workingFolder);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { m_out += m_process.readAllStandardOutput(); });
        QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] { m_err += m_process.readAllStandardError(); });
    }
    ~CliRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    void start(const QStringList& arguments) { m_process.setArguments(arguments); m_process.start(); }

    // Runs to the end; false when it did not end within the limit.
    bool run(const QStringList& arguments, int timeoutMs = 30000)
    {
        start(arguments);
        return finish(timeoutMs);
    }
    bool finish(int timeoutMs = 30000)
    {
        const bool ended = QTest::qWaitFor([this] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
        m_out += m_process.readAllStandardOutput();
        m_err += m_process.readAllStandardError();
        return ended;
    }
    bool waitForOutput(const std::function<bool(const QByteArray&)>& seen, int timeoutMs = 20000)
    {
        return QTest::qWaitFor([&] { return seen(m_out); }, timeoutMs);
    }
    bool waitForError(const QByteArray& text, int timeoutMs = 20000)
    {
        return QTest::qWaitFor([&] { return m_err.contains(text); }, timeoutMs);
    }
#ifndef Q_OS_WIN
    void signal(int number) { ::kill(pid_t(m_process.processId()), number); }
#endif

    int exitCode() const
    {
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    const QByteArray& out() const { return m_out; }
    QString err() const { return QString::fromUtf8(m_err); }
    QList<QByteArray> lines() const
    {
        QList<QByteArray> list = m_out.split('\n');
        if (!list.isEmpty() && list.last().isEmpty())
            list.removeLast();
        return list;
    }
    // For a failed check: what the tool said.
    QByteArray report() const { return "stderr:\n" + m_err.right(3000) + "\nstdout:\n" + m_out.right(1500); }

private:
    QProcess m_process;
    QByteArray m_out;
    QByteArray m_err;
};
