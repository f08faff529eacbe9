#pragma once

// A running simulator for the tests that go through a terminal.

#include "portclient.h"
#include "simprocess.h"
#include "simtesthelpers.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace simtest {

// A simulator in a fresh folder, with the link opened.
struct Rig {
    QTemporaryDir dir;
    SimProcess sim;
    PortClient port;

    bool start(const QStringList& args)
    {
        QString error;
        if (!sim.start(QStringLiteral(KX_SIM_PATH), dir.path(), 4, args, &error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        return port.open(sim.linkPath());
    }
};

// A simulator run as a plain process, for the tests that read what it
// prints on stderr at the end (the FAULTS and COLLISIONS lines).
struct ProcessRig {
    QTemporaryDir dir;
    QProcess sim;
    PortClient port;

    ~ProcessRig()
    {
        if (sim.state() != QProcess::NotRunning) {
            sim.kill();
            sim.waitForFinished(3000);
        }
    }

    QString logPath() const { return dir.filePath(QStringLiteral("traffic.log")); }

    bool start(const QStringList& args)
    {
        sim.start(QStringLiteral(KX_SIM_PATH),
            QStringList{QStringLiteral("--link-dir"), dir.path(), QStringLiteral("--log"), logPath()} + args);
        if (!sim.waitForReadyRead(10000) || !sim.readLine().startsWith("READY "))
            return false;
        return port.open(dir.filePath(QStringLiteral("dev/COM4")));
    }

    // The whole lines of the traffic log so far.
    QStringList logLines() const
    {
        QFile file(logPath());
        QStringList lines
            = file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()).split('\n') : QStringList();
        if (!lines.isEmpty())
            lines.removeLast(); // empty, or a line still being written
        return lines;
    }

    // Stops it the way a test script does and returns its stderr lines;
    // empty when it did not end with exit code 0.
    QStringList stop()
    {
        sim.terminate();
        if (!sim.waitForFinished(5000) || sim.exitStatus() != QProcess::NormalExit || sim.exitCode() != 0)
            return {};
        return QString::fromLocal8Bit(sim.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    }
};

// The reply to a --fixed read of sensors 1 and 2 of `channel` of module 1.
inline QByteArray fixedReply(int channel)
{
    return kxsim::withCrc(hex("01 03 04") + reg(kxsim::fixedTemperature(1, channel, 1))
        + reg(kxsim::fixedTemperature(1, channel, 2)));
}

} // namespace simtest
