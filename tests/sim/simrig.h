#pragma once

// A running simulator for the tests that go through a terminal.

#include "portclient.h"
#include "simprocess.h"
#include "simtesthelpers.h"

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

// The reply to a --fixed read of sensors 1 and 2 of `channel` of module 1.
inline QByteArray fixedReply(int channel)
{
    return kxsim::withCrc(hex("01 03 04") + reg(kxsim::fixedTemperature(1, channel, 1))
        + reg(kxsim::fixedTemperature(1, channel, 2)));
}

} // namespace simtest
