/*
 * Parses the fault options and turns each request with its reply into a TxPlan that says what goes
 * out and how. The parsers fill Fault and RandomFaults values, which add and setRandom hand to a
 * FaultSet; plan then picks the faults whose filters and counters take the request, may add a
 * random one, and applies them in a fixed order. One table of kinds serves parsing, log texts and
 * the summary. The set is stateful: match counters and three separate pseudo-random states advance
 * from call to call, so the same requests in the same order are needed to get the same faults
 * again.
 */
#include "faults.h"

#include "crc.h"
#include "module.h"
#include "numbers.h"
#include "random.h"

#include <iterator>
#include <limits>

namespace kxsim {

namespace {

constexpr char kExtraByte = char(0xA5);
constexpr int kMaxValue = 100000;

// One row of the option grammar, used in both directions: parseKind reads an option by it, textOf
// prints a fault by it. Names must be unique, as parseKind settles on the first row whose name
// matches.
struct KindSyntax {
    const char* name;
    Fault::Kind kind;
    int args; // numbers after the name, separated by ':'
    int min; // of the first number; the second one (a pause) is 0..kMaxValue
    int max;
    bool optional = false; // the number may be left out (0)
};

// In the order of Fault::Kind.
constexpr KindSyntax kKinds[] = {
    {"no-answer", Fault::Kind::NoAnswer, 0, 0, 0},
    {"late", Fault::Kind::Late, 1, 0, kMaxValue},
    {"short", Fault::Kind::Short, 1, 0, kMaxValue},
    {"corrupt", Fault::Kind::Corrupt, 1, 0, kMaxValue},
    {"pieces", Fault::Kind::Pieces, 2, 1, kMaxValue},
    {"extra", Fault::Kind::Extra, 1, 0, kMaxValue},
    {"exception", Fault::Kind::Exception, 1, 1, 255},
    {"garbage", Fault::Kind::Garbage, 1, 1, kMaxValue},
    {"duplicate", Fault::Kind::Duplicate, 1, 0, kMaxValue, true},
    {"echo", Fault::Kind::Echo, 0, 0, 0}, // or echo:only
    {"noise", Fault::Kind::Noise, 1, 1, kMaxValue},
};
// Checks the number of rows, not their order. syntaxOf uses the kind as an index, so a new kind
// has to take the same place in the enum and in the table, or its faults are logged under another
// name.
static_assert(std::size(kKinds) == Fault::kKinds);

constexpr char kEchoOnly[] = "only";

const KindSyntax& syntaxOf(Fault::Kind kind)
{
    return kKinds[int(kind)];
}

// The kinds --random-faults draws from.
constexpr Fault::Kind kRandomKinds[] = {Fault::Kind::NoAnswer, Fault::Kind::Late, Fault::Kind::Short,
    Fault::Kind::Corrupt, Fault::Kind::Pieces, Fault::Kind::Extra, Fault::Kind::Exception, Fault::Kind::Duplicate,
    Fault::Kind::Echo, Fault::Kind::Noise};
// The kinds share one draw out of 1000000, so their slots must fit into it together: 10 kinds
// times 100000 ppm just fills it. An eleventh kind needs a lower kMaxPpm.
static_assert(std::size(kRandomKinds) * RandomFaults::kMaxPpm <= 1000000);

// Handles the part before the first comma. The kind is stored before its numbers are checked, so
// after a false return `fault` may be half filled and must not be used.
bool parseKind(const QString& text, Fault* fault, QString* error)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    for (const KindSyntax& syntax : kKinds) {
        if (parts.first() != QLatin1String(syntax.name))
            continue;
        fault->kind = syntax.kind;
        if (syntax.kind == Fault::Kind::Echo) {
            // Echo is treated apart because what follows it is a word, not a number; "only"
            // becomes value 1, which plan reads as sending no reply after the echo.
            fault->value = parts.size() == 2 && parts.at(1) == QLatin1String(kEchoOnly) ? 1 : 0;
            if (parts.size() == 1 || fault->value == 1)
                return true;
            *error = QStringLiteral("'echo' takes nothing or ':only' after it");
            return false;
        }
        // "pieces:3:20" splits into 3 parts for 2 numbers. An optional number may be missing, so
        // "duplicate" passes with 1 part and keeps the value 0 from the fresh Fault.
        if (parts.size() != syntax.args + 1 && !(syntax.optional && parts.size() == syntax.args)) {
            *error = QStringLiteral("'%1' takes %2 number(s) after ':'").arg(parts.first()).arg(syntax.args);
            return false;
        }
        if ((parts.size() >= 2 && !parseNumber(parts.at(1), syntax.min, syntax.max, &fault->value))
            || (parts.size() >= 3 && !parseNumber(parts.at(2), 0, kMaxValue, &fault->value2))) {
            *error = QStringLiteral("bad number in '%1'").arg(text);
            return false;
        }
        return true;
    }
    QStringList names;
    for (const KindSyntax& syntax : kKinds)
        names << QLatin1String(syntax.name);
    *error = QStringLiteral("unknown fault '%1' (%2)").arg(parts.first(), names.join(QStringLiteral(", ")));
    return false;
}

// Each filter writes its own field, so several filters narrow the fault together, and a key given
// twice keeps the last value: "fc=3,fc=6" matches function code 6.
bool parseFilter(const QString& text, Fault* fault, QString* error)
{
    const int eq = text.indexOf(QLatin1Char('='));
    const QString key = text.left(eq);
    const QString value = text.mid(eq + 1);
    bool ok = false;
    // This test has to come first. Without a '=' the index is -1 and left(-1) returns the whole
    // text, so a bare "fc" would otherwise match the key.
    if (eq < 0)
        ok = false;
    else if (key == QLatin1String("fc"))
        ok = parseNumber(value, 0, 255, &fault->functionCode);
    else if (key == QLatin1String("channel"))
        ok = parseNumber(value, 0, 255, &fault->channel);
    else if (key == QLatin1String("addr"))
        ok = parseNumber(value, 0, 255, &fault->address);
    else if (key == QLatin1String("after"))
        ok = parseNumber(value, 0, 1000000, &fault->after);
    else if (key == QLatin1String("count"))
        ok = parseNumber(value, 1, 1000000, &fault->count);
    if (!ok)
        *error = QStringLiteral("bad filter '%1' (fc=, channel=, addr=, after=, count=)").arg(text);
    return ok;
}

// Needs a request long enough for requestChannel. The address is compared as it stands in byte 0,
// with no mapping to a module. A channel filter also shuts out requests that name no channel,
// because their -1 never equals a filter value of 0..255.
bool matches(const Fault& fault, const QByteArray& request)
{
    return (fault.functionCode < 0 || fault.functionCode == quint8(request.at(1)))
        && (fault.address < 0 || fault.address == quint8(request.at(0)))
        && (fault.channel < 0 || fault.channel == requestChannel(request));
}

// "corrupt:7", "pieces:3:20": the fault as --fault would give it, without filters.
QString textOf(const Fault& fault)
{
    const KindSyntax& syntax = syntaxOf(fault.kind);
    QString text = QLatin1String(syntax.name);
    // Echo has no numbers in the table, so its variant is added by hand; "echo:only" then reads as
    // an option would.
    if (fault.kind == Fault::Kind::Echo && fault.value == 1)
        text += QLatin1Char(':') + QLatin1String(kEchoOnly);
    if (syntax.args >= 1)
        text += QStringLiteral(":%1").arg(fault.value);
    if (syntax.args >= 2)
        text += QStringLiteral(":%1").arg(fault.value2);
    return text;
}

} // namespace

// Starts from a default Fault, so filters that are not given stay at -1. The first comma-separated
// part must be the kind and the rest must be filters: "short:5,fc=3" works, "fc=3,short:5" does
// not, and neither does a trailing comma, which leaves an empty filter.
bool parseFault(const QString& text, Fault* fault, QString* error)
{
    *fault = Fault();
    fault->text = text;
    const QStringList parts = text.split(QLatin1Char(','));
    if (!parseKind(parts.first(), fault, error))
        return false;
    for (int i = 1; i < parts.size(); ++i) {
        if (!parseFilter(parts.at(i), fault, error))
            return false;
    }
    return true;
}

bool parseRandomFaults(const QString& text, RandomFaults* random, QString* error)
{
    *random = RandomFaults();
    const QStringList parts = text.split(QLatin1Char(':'));
    qint64 ppm = 0;
    qint64 seed = 1;
    // Four decimals of a percent are exactly millionths: "2.5" becomes 25000 ppm. The results go
    // into locals first, so after bad input `random` holds its defaults, with random faults off.
    if (parts.size() > 2 || !parseDecimal(parts.first(), 4, 0, RandomFaults::kMaxPpm, &ppm)
        || (parts.size() == 2 && !parseNumber(parts.at(1), 0, std::numeric_limits<qint64>::max(), &seed))) {
        *error = QStringLiteral("want PERCENT[:SEED], PERCENT from 0 to %1 with at most 4 decimals")
                     .arg(RandomFaults::kMaxPpm / 10000);
        return false;
    }
    random->ppm = int(ppm);
    random->seed = quint64(seed);
    return true;
}

int requestChannel(const QByteArray& request)
{
    // Reads up to index 3 without a length check, so callers must pass whole requests; the frames
    // FrameSplitter cuts have at least 8 bytes.
    switch (quint8(request.at(1))) {
    case kFnReadTemperatures:
        return quint8(request.at(2));
    case kFnSearch:
    case kFnSerialMemory:
        return quint8(request.at(3));
    default:
        return -1;
    }
}

void FaultSet::add(const Fault& fault)
{
    m_faults.append({fault, 0});
}

void FaultSet::setRandom(const RandomFaults& random)
{
    m_random = random;
    m_randomState = random.seed;
    // Noise bytes get their own state, started from the same seed. Drawing them from m_randomState
    // would shift the later draws, so adding a noise option would change which replies get a
    // random fault. The xor with a non-zero constant keeps the two start values different for each
    // seed.
    m_noiseState = random.seed ^ 0x4E01;
}

TxPlan FaultSet::plan(const QByteArray& request, const QByteArray& reply)
{
    const bool answered = !reply.isEmpty();
    TxPlan plan;
    plan.answer = answered;
    plan.bytes = reply;
    QList<Fault> active;
    // Runs through the whole list without stopping at a hit, because each matching entry has to
    // advance its own counter for this request.
    for (Entry& entry : m_faults) {
        // An empty reply means that no module answers. These two kinds can still act then, and
        // still count the request; the others skip it before their counter moves.
        const bool anyRequest = entry.fault.kind == Fault::Kind::Garbage || entry.fault.kind == Fault::Kind::Echo;
        if ((!answered && !anyRequest) || !matches(entry.fault, request))
            continue;
        const int n = ++entry.matched;
        // With after=2 and count=3 the fault acts on matches 3, 4 and 5. A negative count sets no
        // upper end.
        if (n > entry.fault.after && (entry.fault.count < 0 || n <= entry.fault.after + entry.fault.count))
            active.append(entry.fault);
    }
    // No draw is made for an unanswered request, so such requests do not shift the random
    // sequence. It also guarantees drawRandom a reply of at least one byte.
    if (answered) {
        if (const std::optional<Fault> random = drawRandom(reply))
            active.append(*random);
    }
    // Kinds act in a fixed order whatever the order of the options: a reply
    // is replaced before it is silenced or shaped, the corrupted index counts
    // in the full reply, extra bytes and then noise follow a cut one, and a
    // duplicate repeats the reply as shaped.
    for (Fault::Kind kind : {Fault::Kind::Exception, Fault::Kind::Garbage, Fault::Kind::NoAnswer, Fault::Kind::Echo,
             Fault::Kind::Corrupt, Fault::Kind::Short, Fault::Kind::Extra, Fault::Kind::Noise, Fault::Kind::Late,
             Fault::Kind::Pieces, Fault::Kind::Duplicate}) {
        for (const Fault& fault : qAsConst(active)) {
            if (fault.kind != kind)
                continue;
            plan.applied.append(fault.text);
            // Counts a fault once it has taken the request, even if it changes nothing, such as
            // corrupt:50 on a reply of 20 bytes.
            ++m_applied[size_t(kind)];
            switch (kind) {
            case Fault::Kind::Exception:
                plan.bytes = exceptionReply(request, quint8(fault.value));
                break;
            case Fault::Kind::Garbage:
                // Turns an unanswered request into an answered one. A no-answer or echo:only fault
                // acting on the same request comes later in the order and silences it again.
                plan.answer = true;
                plan.bytes = garbage(fault.value);
                break;
            case Fault::Kind::NoAnswer:
                plan.answer = false;
                break;
            // An index past the end leaves the bytes alone. Two faults on the same index cancel
            // out, since the second inversion restores the byte.
            case Fault::Kind::Corrupt:
                if (fault.value < plan.bytes.size())
                    plan.bytes[fault.value] = char(plan.bytes.at(fault.value) ^ 0xFF);
                break;
            case Fault::Kind::Short:
                // A length beyond the reply changes nothing. With 0 the bytes end up empty while
                // `answer` stays true, so whoever carries out the plan has to cope with an empty
                // reply.
                plan.bytes.truncate(fault.value);
                break;
            case Fault::Kind::Extra:
                plan.bytes.append(QByteArray(fault.value, kExtraByte));
                // Adds up, since both extra and noise extend the end: extra:2 with noise:3 gives a
                // tied tail of 5 bytes.
                plan.tiedTail += fault.value;
                break;
            case Fault::Kind::Late:
                plan.extraDelayMs += fault.value;
                break;
            case Fault::Kind::Pieces:
                // Unlike delays, which add up, a later pieces fault replaces the size and pause of
                // an earlier one; duplicate does the same with its gap.
                plan.pieceSize = fault.value;
                plan.pauseMs = fault.value2;
                break;
            case Fault::Kind::Echo:
                plan.echo = true;
                // Can switch the answer off but never on, so a plain echo for an address without a
                // module, or after no-answer, sends the request back and nothing more.
                plan.answer = plan.answer && fault.value == 0;
                break;
            case Fault::Kind::Noise:
                plan.bytes.append(noise(fault.value));
                plan.tiedTail += fault.value;
                break;
            case Fault::Kind::Duplicate:
                plan.duplicateGapMs = fault.value;
                break;
            }
        }
    }
    return plan;
}

QString FaultSet::summary() const
{
    QString text = QStringLiteral("FAULTS");
    for (const KindSyntax& syntax : kKinds)
        text += QStringLiteral(" %1=%2").arg(QLatin1String(syntax.name)).arg(m_applied[size_t(syntax.kind)]);
    return text;
}

// One draw per reply decides the kind, each with the same chance; the values
// come from further draws, within the ranges a soak test wants to survive.
std::optional<Fault> FaultSet::drawRandom(const QByteArray& reply)
{
    // With random faults off this leaves the state untouched, and it keeps the division below from
    // dividing by zero.
    if (m_random.ppm <= 0)
        return std::nullopt;
    // Cuts the range 0..999999 into slots as wide as the chance. At 25000 ppm there are 40 slots:
    // a draw of 60000 falls into slot 2, which is Short, while slots 10 to 39 mean no fault, so a
    // quarter of the replies get one.
    const quint64 slot = (nextRandom(m_randomState) % 1000000) / quint64(m_random.ppm);
    if (slot >= std::size(kRandomKinds))
        return std::nullopt;
    Fault fault;
    fault.kind = kRandomKinds[slot];
    // The upper limit for short and corrupt: a random cut always loses at least one byte, and a
    // random index always hits one.
    const int last = int(reply.size()) - 1;
    switch (fault.kind) {
    case Fault::Kind::Late:
        fault.value = randomBetween(m_randomState, 50, 400);
        break;
    case Fault::Kind::Short:
    case Fault::Kind::Corrupt:
        fault.value = randomBetween(m_randomState, 0, last);
        break;
    case Fault::Kind::Pieces:
        // Two statements on purpose of order: size first, then pause. As two arguments of one call
        // they could be drawn in either order, and a seed would no longer give the same run
        // everywhere.
        fault.value = randomBetween(m_randomState, 1, 8);
        fault.value2 = randomBetween(m_randomState, 5, 40);
        break;
    case Fault::Kind::Extra:
    case Fault::Kind::Noise:
        fault.value = randomBetween(m_randomState, 1, 8);
        break;
    case Fault::Kind::Duplicate:
        fault.value = randomBetween(m_randomState, 0, 50);
        break;
    case Fault::Kind::Echo:
        fault.value = randomBetween(m_randomState, 0, 3) == 0 ? 1 : 0; // echo:only now and then
        break;
    case Fault::Kind::Exception:
        fault.value = randomBetween(m_randomState, 0, 1) ? kIllegalDataAddress : kSlaveDeviceFailure;
        break;
    default:
        break;
    }
    // Random faults have no option text, so one is built here; plan copies it into `applied` for
    // the log.
    fault.text = textOf(fault);
    return fault;
}

// Bytes that no master takes for a reply: however many of them it reads,
// the last two are not the CRC of the ones before.
QByteArray FaultSet::garbage(int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i) {
        // Works on m_garbageState, which setRandom leaves alone, so the random seed has no effect
        // on these bytes. The state carries on between calls, so one reply's garbage continues the
        // sequence of the one before.
        bytes.append(char(nextRandom(m_garbageState)));
        // Tested after each byte, so that every prefix fails and not just the full length.
        // Flipping a bit of the newest byte cannot spoil the shorter prefixes already checked.
        // Below 3 bytes the check is false anyway.
        if (hasValidCrc(bytes))
            bytes[i] = char(bytes.at(i) ^ 0x01); // only one value of the last byte makes the CRC hold
    }
    return bytes;
}

QByteArray FaultSet::noise(int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(char(nextRandom(m_noiseState)));
    return bytes;
}

} // namespace kxsim
