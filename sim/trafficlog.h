#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <cstdio>

namespace kxsim {

// The traffic log: one line per event, flushed at once, e.g.
//   0001234.567 2024-05-01T10:00:00.123 RX 01 03 04 01 00 28 C1 F3
class TrafficLog {
public:
    explicit TrafficLog(const QElapsedTimer& clock) : m_clock(clock) { }
    ~TrafficLog();
    TrafficLog(const TrafficLog&) = delete;
    TrafficLog& operator=(const TrafficLog&) = delete;

    // Empty path: stderr.
    bool open(const QString& path, QString* error);

    void rx(const QByteArray& request) { line("RX", hex(request)); }
    void drop(const QByteArray& bytes) { line("DROP", hex(bytes)); }
    void tx(qint64 firstByteNs, const QByteArray& reply);
    void note(const QString& text) { line("NOTE", text); }

    static QString stamp(qint64 ns);
    static QString hex(const QByteArray& bytes);

private:
    void line(const char* kind, const QString& text);

    const QElapsedTimer& m_clock;
    FILE* m_file = stderr;
};

} // namespace kxsim
