#pragma once
#include <QObject>

class QTimer;

namespace kx {

// The two temperature cycles: the single-channel cycle (Timer2) and the
// all-channel cycle (Timer7). Starting either stops the other; an interval
// of 0 starts neither. Every sender of the serial-number and address
// operations stops both first (stopBoth).
class CycleTimers : public QObject {
    Q_OBJECT
public:
    explicit CycleTimers(QObject* parent = nullptr);

    QTimer* Timer2() const { return m_timer2; }
    QTimer* Timer7() const { return m_timer7; }

    void startSingle(int intervalMs);
    void startAll(int intervalMs);
    void stopSingle();
    void stopAll();
    // Stops both; true when one of them was running.
    bool stopBoth();
    bool running() const;

signals:
    void singleTick();
    void allTick();

private:
    QTimer* m_timer2;
    QTimer* m_timer7;
};

} // namespace kx
