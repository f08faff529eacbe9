#pragma once
#include "simprocess.h"
#include "toolfixture.h"

#include <QStringList>

// The tool on the simulated module: a program folder with its settings
// files, kx7300e-sim answering as COM4 at the stored baud rate (its link in
// the folder's dev/), and the window started on the real serial port.
class SimTool {
public:
    explicit SimTool(const QByteArray& modSet = "1,10,40,1", int baud = 9600);

    // Starts the simulator with --baud and `simArgs`, then the window; false
    // (with the reason in the test log) when either does not come up or the
    // port did not open.
    [[nodiscard]] bool start(const QStringList& simArgs = {});

    ToolFixture tool;
    SimProcess sim;

private:
    int m_baud;
};
