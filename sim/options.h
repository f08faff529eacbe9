#pragma once

#include "faults.h"
#include "module.h"

#include <QString>
#include <QStringList>

namespace kxsim {

// Everything the command line sets.
struct SimConfig {
    QString linkDir = QStringLiteral(".");
    int port = 4;
    QString device; // empty: open a pseudo-terminal
    int baud = 9600;
    int answerDelayMs = 10;
    int deliverEveryMs = 0; // > 0: bytes handed over in blocks this far apart, as a USB adapter does
    LineSetup line;
    QList<Fault> faults;
    RandomFaults randomFaults;
    int unplugEveryMs = 0; // 0: never unplug
    int unplugDownMs = 1000;
    QString logFile; // empty: stderr
    bool listSerials = false;
    bool help = false;
};

// Fills `config` from the arguments (the first one is the program name);
// false with a one-line reason for a bad command line.
bool parseCommandLine(const QStringList& arguments, SimConfig* config, QString* error);

QString helpText();

} // namespace kxsim
