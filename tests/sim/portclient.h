#pragma once

#include <QByteArray>
#include <QString>

// The master's end of the line for the tests: the link the simulator made,
// opened with plain POSIX calls in raw mode.
class PortClient {
public:
    struct Received {
        QByteArray bytes;
        qint64 firstMs = -1; // first byte, counted from the send
        qint64 lastMs = -1; // last byte
        qint64 largestGapMs = 0; // longest pause between two reads
        // Pauses of 50 ms or more between two reads, added up: a machine
        // busy with other work stalls the sender or this reader, where a
        // line of 4800 baud or faster brings a byte every 2 ms.
        qint64 stalledMs = 0;
    };

    ~PortClient() { close(); }

    bool open(const QString& path);
    // Opens a new pseudo-terminal and keeps its master side; `slavePath` gets
    // the device that stands for a serial port given to the simulator.
    bool openPseudoTerminal(QString* slavePath);
    void close();
    bool isOpen() const { return m_fd >= 0; }

    // Writes `bytes` and returns at once.
    bool send(const QByteArray& bytes);
    // Sends `request` and collects what comes back until `count` bytes are in
    // or `timeoutMs` has passed (then it reads on for `settleMs` to catch
    // anything that follows).
    Received exchange(const QByteArray& request, int count, int timeoutMs = 3000, int settleMs = 0);

private:
    int m_fd = -1;
};
