#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kxsim {

// One fault to inject into replies, as given by --fault KIND[:ARGS][,FILTER...].
struct Fault {
    enum class Kind { NoAnswer, Late, Short, Corrupt, Pieces, Extra };

    Kind kind = Kind::NoAnswer;
    int value = 0; // late: ms; short: bytes kept; corrupt: index; pieces: size; extra: bytes
    int value2 = 0; // pieces: pause in ms
    // Filters; -1 matches anything.
    int functionCode = -1;
    int channel = -1;
    int address = -1;
    int after = 0; // leave the first `after` matching requests alone
    int count = -1; // then apply to this many; -1: to all
    QString text; // as given, for the log
};

// Parses the text of one --fault option; false with a reason when it is bad.
bool parseFault(const QString& text, Fault* fault, QString* error);

// The channel a request names: byte 2 of a temperature read, byte 3 of a
// search (its first channel) or of a 0x22 request; -1 for other requests.
int requestChannel(const QByteArray& request);

// How one reply goes out.
struct TxPlan {
    bool answer = true;
    QByteArray bytes; // what is sent
    int extraDelayMs = 0; // on top of the answer delay
    int pieceSize = 0; // > 0: send in pieces of this size ...
    int pauseMs = 0; // ... with this pause between them
    QStringList applied; // the faults that shaped it
};

class FaultSet {
public:
    void add(const Fault& fault);
    bool isEmpty() const { return m_faults.isEmpty(); }

    // Applies to `reply` every fault whose filters take `request`. Call once
    // per answered request: the counts of the filters advance here.
    TxPlan plan(const QByteArray& request, const QByteArray& reply);

private:
    struct Entry {
        Fault fault;
        int matched = 0;
    };
    QList<Entry> m_faults;
};

} // namespace kxsim
