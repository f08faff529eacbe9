#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;
class QTemporaryDir;

// Runs kx7300e-sim for a test: starts it, waits for its READY line, reads its
// traffic log, and stops it again (also when the test fails half-way).
class SimProcess {
public:
    SimProcess(); // does not start
    ~SimProcess(); // stops it (terminate + wait; kill after 3 s)
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Starts `simPath` (tests pass KX_SIM_PATH) with `extraArgs` plus
    // --link-dir <linkDir> --port <port> --log <a temp file>, and waits up to
    // 10 s for READY. Returns false with a reason.
    bool start(const QString& simPath, const QString& linkDir, int port, const QStringList& extraArgs,
        QString* error = nullptr);
    // Sends SIGTERM and waits; kills it after 3 s.
    void stop();
    bool isRunning() const;
    // Exit code and whether it ended normally (not by a signal), after stop().
    int exitCode() const;
    bool exitedNormally() const;
    qint64 processId() const;

    QString linkPath() const; // <linkDir>/dev/COM<port>
    QString devicePath() const; // the pty slave
    QString logPath() const;

    QStringList logLines() const; // current content of the traffic log
    QList<QByteArray> requests() const; // the RX frames logged so far, as bytes
    QList<QByteArray> replies() const; // the TX frames logged so far, as bytes
    // By the simulator's own clock, for a line where every request is
    // answered: from the n-th request received to the last byte of the n-th
    // reply. A busy machine only makes it longer.
    QList<int> answerTimesMs() const;
    // Waits until at least `count` replies are logged (a reply is logged when
    // its last byte went out); false on timeout.
    bool waitForReplies(int count, int timeoutMs = 5000) const;

    // The log's notes of request bytes that came in while the module was
    // busy sending or about to send (the simulator's "NOTE collision: ...").
    QStringList collisionNotes() const;
    // After stop(): N of the simulator's last line "COLLISIONS N" on stderr,
    // or -1 when it printed none (a simulator that does not count them).
    int reportedCollisions() const { return m_reportedCollisions; }
    // After stop(): what the simulator wrote to stderr.
    QString errorOutput() const { return m_errorOutput; }

    // Runs `simPath --list-serials extraArgs` and returns its lines
    // ("ADDR CH N XX XX XX XX XX XX XX XX"); empty when it fails.
    static QStringList listSerials(const QString& simPath, const QStringList& extraArgs);

private:
    QList<QByteArray> framesOf(const QString& kind) const;

    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QTemporaryDir> m_logDir;
    QString m_linkPath;
    QString m_devicePath;
    int m_exitCode = -1;
    bool m_exitedNormally = false;
    int m_reportedCollisions = -1;
    QString m_errorOutput;
};
