#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace kxsim {

// One fault to inject into replies, as given by --fault KIND[:ARGS][,FILTER...].
struct Fault {
    enum class Kind { NoAnswer, Late, Short, Corrupt, Pieces, Extra, Exception, Garbage, Duplicate, Echo, Noise };
    static constexpr int kKinds = 11;

    Kind kind = Kind::NoAnswer;
    // late: ms; short: bytes kept; corrupt: index; pieces: size; extra: bytes;
    // exception: code; garbage: bytes; duplicate: gap in ms; echo: 1 for
    // "only"; noise: bytes
    int value = 0;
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

// --random-faults PERCENT[:SEED]: each reply a module sends gets one of the
// kinds no-answer, late, short, corrupt, pieces, extra, exception, duplicate,
// echo and noise, each with the chance PERCENT/100, or none.
struct RandomFaults {
    static constexpr int kMaxPpm = 100000; // 10 kinds x 10 %: at most one kind per reply

    int ppm = 0; // the chance of each kind, in millionths; 0: off
    quint64 seed = 1;
};

bool parseRandomFaults(const QString& text, RandomFaults* random, QString* error);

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
    // The last bytes, written together with the byte before them: what a
    // sender puts on the line right behind a frame, with no gap a busy
    // simulator could open by writing them late.
    int tiedTail = 0;
    // The request goes back first, as the module's own transceiver (or an
    // RS-485 adapter) hears it; also with answer false (echo:only).
    bool echo = false;
    // >= 0: the bytes go out a second time, this many ms after the first
    // copy has ended on the line.
    int duplicateGapMs = -1;
    QStringList applied; // the faults that shaped it, one text each
};

class FaultSet {
public:
    void add(const Fault& fault);
    void setRandom(const RandomFaults& random);
    bool isEmpty() const { return m_faults.isEmpty() && m_random.ppm == 0; }

    // Applies to `reply` every fault whose filters take `request`, and a
    // random one if its turn has come. An empty `reply` stands for a request
    // no module answers: only garbage and echo apply to it. Call once per request
    // with a valid CRC: the counts of the filters advance here.
    TxPlan plan(const QByteArray& request, const QByteArray& reply);

    // "FAULTS no-answer=N late=N short=N corrupt=N pieces=N extra=N
    // exception=N garbage=N duplicate=N echo=N noise=N": the faults applied
    // so far, by kind.
    QString summary() const;

private:
    struct Entry {
        Fault fault;
        int matched = 0;
    };
    std::optional<Fault> drawRandom(const QByteArray& reply);
    QByteArray garbage(int size);
    QByteArray noise(int size);

    QList<Entry> m_faults;
    RandomFaults m_random;
    quint64 m_randomState = 0;
    quint64 m_garbageState = 0x6A7B;
    quint64 m_noiseState = 0x4E01;
    std::array<int, Fault::kKinds> m_applied{};
};

} // namespace kxsim
