#include "faults.h"

#include "module.h"
#include "numbers.h"

namespace kxsim {

namespace {

constexpr char kGarbageByte = char(0xA5);

struct KindSyntax {
    const char* name;
    Fault::Kind kind;
    int args; // numbers after the name, separated by ':'
};

constexpr KindSyntax kKinds[] = {
    {"no-answer", Fault::Kind::NoAnswer, 0},
    {"late", Fault::Kind::Late, 1},
    {"short", Fault::Kind::Short, 1},
    {"corrupt", Fault::Kind::Corrupt, 1},
    {"pieces", Fault::Kind::Pieces, 2},
    {"extra", Fault::Kind::Extra, 1},
};

bool parseKind(const QString& text, Fault* fault, QString* error)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    for (const KindSyntax& syntax : kKinds) {
        if (parts.first() != QLatin1String(syntax.name))
            continue;
        fault->kind = syntax.kind;
        if (parts.size() != syntax.args + 1) {
            *error = QStringLiteral("'%1' takes %2 number(s) after ':'").arg(parts.first()).arg(syntax.args);
            return false;
        }
        const int min = syntax.kind == Fault::Kind::Pieces ? 1 : 0;
        if ((syntax.args >= 1 && !parseNumber(parts.at(1), min, 100000, &fault->value))
            || (syntax.args >= 2 && !parseNumber(parts.at(2), 0, 100000, &fault->value2))) {
            *error = QStringLiteral("bad number in '%1'").arg(text);
            return false;
        }
        return true;
    }
    *error = QStringLiteral("unknown fault '%1' (no-answer, late, short, corrupt, pieces, extra)").arg(parts.first());
    return false;
}

bool parseFilter(const QString& text, Fault* fault, QString* error)
{
    const int eq = text.indexOf(QLatin1Char('='));
    const QString key = text.left(eq);
    const QString value = text.mid(eq + 1);
    bool ok = false;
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

bool matches(const Fault& fault, const QByteArray& request)
{
    return (fault.functionCode < 0 || fault.functionCode == quint8(request.at(1)))
        && (fault.address < 0 || fault.address == quint8(request.at(0)))
        && (fault.channel < 0 || fault.channel == requestChannel(request));
}

} // namespace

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

int requestChannel(const QByteArray& request)
{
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

TxPlan FaultSet::plan(const QByteArray& request, const QByteArray& reply)
{
    TxPlan plan;
    plan.bytes = reply;
    QList<const Fault*> active;
    for (Entry& entry : m_faults) {
        if (!matches(entry.fault, request))
            continue;
        const int n = ++entry.matched;
        if (n > entry.fault.after && (entry.fault.count < 0 || n <= entry.fault.after + entry.fault.count))
            active.append(&entry.fault);
    }
    // Kinds act in a fixed order whatever the order of the options: the
    // corrupted index counts in the full reply, extra bytes follow a cut one.
    for (Fault::Kind kind : {Fault::Kind::NoAnswer, Fault::Kind::Corrupt, Fault::Kind::Short, Fault::Kind::Extra,
             Fault::Kind::Late, Fault::Kind::Pieces}) {
        for (const Fault* fault : active) {
            if (fault->kind != kind)
                continue;
            plan.applied.append(fault->text);
            switch (kind) {
            case Fault::Kind::NoAnswer:
                plan.answer = false;
                break;
            case Fault::Kind::Corrupt:
                if (fault->value < plan.bytes.size())
                    plan.bytes[fault->value] = char(plan.bytes.at(fault->value) ^ 0xFF);
                break;
            case Fault::Kind::Short:
                plan.bytes.truncate(fault->value);
                break;
            case Fault::Kind::Extra:
                plan.bytes.append(QByteArray(fault->value, kGarbageByte));
                break;
            case Fault::Kind::Late:
                plan.extraDelayMs += fault->value;
                break;
            case Fault::Kind::Pieces:
                plan.pieceSize = fault->value;
                plan.pauseMs = fault->value2;
                break;
            }
        }
    }
    return plan;
}

} // namespace kxsim
