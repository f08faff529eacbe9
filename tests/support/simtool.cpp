/*
 * Starts the simulator before the window, because the window opens COM4 during its own start-up
 * and the link must be there by then.
 */
#include "simtool.h"

#include "link/commport.h"

SimTool::SimTool(const QByteArray& modSet, int baud)
    : tool(modSet, "4," + QByteArray::number(baud))
    , m_baud(baud)
{
}

bool SimTool::start(const QStringList& simArgs)
{
    QString error;
    // The same rate went into comm.set in the constructor, so both ends agree.
    const QStringList args = QStringList{QStringLiteral("--baud"), QString::number(m_baud)} + simArgs;
    if (!sim.start(KX_SIM_PATH, tool.folder(), 4, args, &error)) {
        qWarning("the simulator did not start: %s", qPrintable(error));
        return false;
    }
    tool.start();
    if (!tool.port()->portOpen()) {
        qWarning("the tool did not open COM4");
        return false;
    }
    return true;
}
