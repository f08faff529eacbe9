#pragma once
#include <QObject>

class QSocketNotifier;

namespace kx::cli {

// SIGINT and SIGTERM as a signal of the event loop: the handler only writes
// the signal's number into a pipe, whose reading end the loop watches. On
// Windows, Ctrl+C stands for SIGINT and Ctrl+Break or the console closing
// for SIGTERM.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

    // The first signal that came (SIGINT, SIGTERM), or 0.
    int first() const { return m_first; }

    // A signal came (called on the event loop's thread).
    void take(int signalNumber);

signals:
    // `count`: how many have come so far.
    void received(int signalNumber, int count);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
    int m_first = 0;
    int m_count = 0;
};

} // namespace kx::cli
