/*
 * Runs the simulator as a child process and turns what it prints and logs into data for tests.
 * start() returns once the READY line has given the link and device paths. The log queries read
 * the file anew at each call, so they show what is logged so far and still work after stop(),
 * because the log's folder stays until the next start() or the end of the object. stop() copies
 * the exit state and stderr out of the process before deleting it, so those results are filled in
 * only there.
 */
#include "simprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kReadyTimeoutMs = 10000;
constexpr int kStopTimeoutMs = 3000;

// A log line: SECONDS WALLCLOCK KIND ...; for TX the first field after the
// kind is @SECONDS of the first byte.
QByteArray bytesOfLine(const QString& line, const QString& kind)
{
    // For example "12.5 10:00:00 TX @12.4 01 03" loses its first three fields, then "@12.4", and
    // the rest is joined to "0103", giving the bytes 01 03.
    QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (fields.size() < 3 || fields.at(2) != kind)
        return {};
    fields = fields.mid(3);
    if (!fields.isEmpty() && fields.first().startsWith(QLatin1Char('@')))
        fields.removeFirst();
    return QByteArray::fromHex(fields.join(QString()).toLatin1());
}

// N of the last line "COLLISIONS N" of the simulator's stderr; -1 when
// there is none.
int CollisionsIn(const QString& errorOutput)
{
    const QStringList lines = errorOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QStringList fields = it->trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = false;
        // Only a line of exactly two fields counts: "COLLISIONS 3" gives 3, while "COLLISIONS x"
        // leaves ok false and the search goes on to the line before it.
        const int n = fields.size() == 2 && fields.first() == QLatin1String("COLLISIONS") ? fields.last().toInt(&ok) : -1;
        if (ok && n >= 0)
            return n;
    }
    return -1;
}

} // namespace

SimProcess::SimProcess() = default;

SimProcess::~SimProcess()
{
    stop();
}

bool SimProcess::start(
    const QString& simPath, const QString& linkDir, int port, const QStringList& extraArgs, QString* error)
{
    // Ends a former run first, so one object can be started again; without a process this does
    // nothing.
    stop();
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // A new folder for each start keeps the frames of a former run out of the counts. Replacing
    // the old one deletes its log.
    m_logDir = std::make_unique<QTemporaryDir>();
    if (!m_logDir->isValid())
        return fail(QStringLiteral("cannot make a folder for the log"));
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(simPath);
    m_process->setArguments(extraArgs
        + QStringList{QStringLiteral("--link-dir"), linkDir, QStringLiteral("--port"), QString::number(port),
            QStringLiteral("--log"), logPath()});
    m_process->start();
    if (!m_process->waitForStarted(kReadyTimeoutMs))
        return fail(QStringLiteral("%1 did not start: %2").arg(simPath, m_process->errorString()));

    // This limit covers only the wait for READY; the wait for the process to start above has its
    // own.
    const QDeadlineTimer deadline(kReadyTimeoutMs);
    while (!deadline.hasExpired()) {
        // Buffered lines are read before the state is looked at, so a READY printed just before an
        // exit is still found. The short waits of 50 ms let the loop notice an exit or the
        // deadline.
        if (!m_process->canReadLine()) {
            if (m_process->state() != QProcess::Running)
                break;
            m_process->waitForReadyRead(50);
            continue;
        }
        const QString line = QString::fromLocal8Bit(m_process->readLine()).trimmed();
        if (!line.startsWith(QLatin1String("READY ")))
            continue;
        // The link path may contain blanks, so the line is cut at its last one: "READY /tmp/a
        // b/dev/COM4 /dev/pts/3" gives "/tmp/a b/dev/COM4" and "/dev/pts/3". The 6 is the length
        // of "READY ".
        const int lastSpace = line.lastIndexOf(QLatin1Char(' '));
        m_linkPath = line.mid(6, lastSpace - 6);
        m_devicePath = line.mid(lastSpace + 1);
        return true;
    }
    // Must be read before stop(), which deletes the process; the message below in turn needs
    // stop() to have set m_exitCode.
    const QString stderrText = QString::fromLocal8Bit(m_process->readAllStandardError()).trimmed();
    stop();
    return fail(QStringLiteral("no READY from the simulator (exit code %1): %2").arg(m_exitCode).arg(stderrText));
}

void SimProcess::stop()
{
    if (!m_process)
        return;
    // A process that has already ended gets no signal, but its results are still collected below.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(kStopTimeoutMs)) {
            m_process->kill();
            m_process->waitForFinished(kStopTimeoutMs);
        }
    }
    m_exitCode = m_process->exitCode();
    // Death by a signal counts as a crash, so after terminate() this is true only if the simulator
    // catches SIGTERM and exits by itself.
    m_exitedNormally = m_process->exitStatus() == QProcess::NormalExit;
    m_errorOutput = QString::fromLocal8Bit(m_process->readAllStandardError());
    m_reportedCollisions = CollisionsIn(m_errorOutput);
    m_process.reset();
}

bool SimProcess::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

int SimProcess::exitCode() const
{
    return m_exitCode;
}

bool SimProcess::exitedNormally() const
{
    return m_exitedNormally;
}

qint64 SimProcess::processId() const
{
    return m_process ? m_process->processId() : 0;
}

QString SimProcess::linkPath() const
{
    return m_linkPath;
}

QString SimProcess::devicePath() const
{
    return m_devicePath;
}

QString SimProcess::logPath() const
{
    // Empty before the first start(); logLines() then fails to open the file and returns no lines.
    return m_logDir ? m_logDir->filePath(QStringLiteral("traffic.log")) : QString();
}

QStringList SimProcess::logLines() const
{
    QFile file(logPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    while (!file.atEnd()) {
        const QString line = QString::fromLocal8Bit(file.readLine());
        if (line.endsWith(QLatin1Char('\n'))) // a line still being written is left for later
            lines << line.chopped(1);
    }
    return lines;
}

QList<QByteArray> SimProcess::framesOf(const QString& kind) const
{
    QList<QByteArray> frames;
    for (const QString& line : logLines()) {
        if (line.section(QLatin1Char(' '), 2, 2) == kind)
            frames << bytesOfLine(line, kind);
    }
    return frames;
}

QStringList SimProcess::collisionNotes() const
{
    QStringList notes;
    for (const QString& line : logLines()) {
        if (line.section(QLatin1Char(' '), 2, 3) == QLatin1String("NOTE collision:"))
            notes << line;
    }
    return notes;
}

QList<QByteArray> SimProcess::requests() const
{
    return framesOf(QStringLiteral("RX"));
}

QList<QByteArray> SimProcess::replies() const
{
    return framesOf(QStringLiteral("TX"));
}

QList<int> SimProcess::answerTimesMs() const
{
    QList<double> received;
    QList<int> times;
    for (const QString& line : logLines()) {
        const QString kind = line.section(QLatin1Char(' '), 2, 2);
        const double at = line.section(QLatin1Char(' '), 0, 0).toDouble();
        // times.size() is the index of the oldest request without a reply. RX at 1.000 and TX at
        // 1.030 give 30 ms, and the next TX is measured from the second RX. A TX with no request
        // waiting is skipped.
        if (kind == QLatin1String("RX"))
            received << at;
        else if (kind == QLatin1String("TX") && times.size() < received.size())
            times << qRound((at - received.at(times.size())) * 1000);
    }
    return times;
}

bool SimProcess::waitForReplies(int count, int timeoutMs) const
{
    // Events are handled during the wait, so a tool running in this same process can go on sending
    // requests.
    return QTest::qWaitFor([&] { return replies().size() >= count; }, timeoutMs);
}

QStringList SimProcess::listSerials(const QString& simPath, const QStringList& extraArgs)
{
    QProcess process;
    process.start(simPath, QStringList{QStringLiteral("--list-serials")} + extraArgs);
    // waitForFinished() is also false when the program could not be started, so a wrong path gives
    // an empty list too.
    if (!process.waitForFinished(kReadyTimeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
