/*
 * Turns the command line into a SimConfig. parseCommandLine() declares the options and then runs
 * four readers in turn; each writes straight into the config and stops at the first bad value with
 * a message in *error, so after a failure the config is only partly filled and must not be used.
 * The order matters: the unplug reader needs the device from the line options, and the module
 * builder needs the fixed flag. Sensor marks come last within the module builder, because they are
 * checked against the final sensor counts.
 */
#include "options.h"

#include "numbers.h"

#include <QCommandLineParser>

#include <algorithm>
#include <limits>

namespace kxsim {

namespace {

// Consulted only with --device; on a pseudo-terminal any rate from 50 to 4000000 is accepted.
constexpr int kStandardBauds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// "N" for every channel, or ten comma-separated counts.
bool parseSensorCounts(const QString& text, std::array<int, kChannelCount>* counts)
{
    // Empty parts are kept by split(), so a trailing or doubled comma changes the number of parts
    // or leaves one that parseNumber() refuses.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 1 && parts.size() != kChannelCount)
        return false;
    // Counts are stored as they are parsed, so a bad fifth value leaves the first four changed;
    // the callers give up on false.
    for (int c = 0; c < kChannelCount; ++c) {
        if (!parseNumber(parts.at(parts.size() == 1 ? 0 : c), 0, kMemorySize, &(*counts)[size_t(c)]))
            return false;
    }
    return true;
}

// One mark from the command line: "3:7" is sensor 7 of channel 3 on every module, "2:3:7" the same
// sensor on module 2 only. Real addresses start at 1, so -1 cannot clash with one.
struct SensorMark {
    int address = -1; // -1: every module
    SensorRef sensor;
};

bool parseSensorMark(const QString& text, SensorMark* mark)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2 && parts.size() != 3)
        return false;
    // The offset skips the address when there is one: 0 for CH:N, 1 for ADDR:CH:N. Addresses end
    // at 249 because 250 is the wildcard.
    const int offset = parts.size() - 2;
    return (offset == 0 || parseNumber(parts.at(0), 1, 249, &mark->address))
        && parseNumber(parts.at(offset), 1, kChannelCount, &mark->sensor.first)
        && parseNumber(parts.at(offset + 1), 1, kMemorySize, &mark->sensor.second);
}

// Marks the sensors of `marks` on the modules they name; every named sensor must exist.
bool applyMarks(const QStringList& texts, const char* option, QList<ModuleSetup>& modules,
    QList<SensorRef> ModuleSetup::*list, QString* error)
{
    // The pointer to member picks which list of each module is filled, so the same loop serves
    // --not-wired and --not-recognised.
    for (const QString& text : texts) {
        SensorMark mark;
        if (!parseSensorMark(text, &mark)) {
            *error = QStringLiteral("bad value '%1' for --%2 (want [ADDR:]CH:N)").arg(text, QLatin1String(option));
            return false;
        }
        bool used = false;
        for (ModuleSetup& module : modules) {
            if (mark.address >= 0 && mark.address != module.address)
                continue;
            used = true;
            // A mark without an address must fit every module. If module 1 has 40 sensors per
            // channel and module 2 has 10, "3:20" passes for the first and fails at the second.
            if (module.sensors[size_t(mark.sensor.first - 1)] < mark.sensor.second) {
                *error = QStringLiteral("--%1 %2: channel %3 of module %4 has only %5 sensors")
                             .arg(QLatin1String(option), text)
                             .arg(mark.sensor.first)
                             .arg(module.address)
                             .arg(module.sensors[size_t(mark.sensor.first - 1)]);
                return false;
            }
            (module.*list).append(mark.sensor);
        }
        // The module list is never empty here, so this is reached only for a mark that names an
        // address, and the message never shows -1.
        if (!used) {
            *error
                = QStringLiteral("--%1 %2: no module at address %3").arg(QLatin1String(option), text).arg(mark.address);
            return false;
        }
    }
    return true;
}

// Without --fixed and without explicit marks a few sensors misbehave.
void markDefaultSensors(ModuleSetup& module)
{
    // A default that does not fit is skipped without an error, unlike an explicit mark. With 10
    // sensors per channel only 3:7 is marked, since 21 and 13 are out of reach.
    const auto mark = [&module](QList<SensorRef>& list, int channel, int number) {
        if (module.sensors[size_t(channel - 1)] >= number)
            list.append(SensorRef(channel, number));
    };
    mark(module.notWired, 3, 7);
    mark(module.notWired, 8, 21);
    mark(module.notRecognised, 5, 13);
}

bool buildModules(const QCommandLineParser& parser, SimConfig* config, QString* error)
{
    // These counts go to every module; --sensors replaces them, and --sensors-for can later
    // override them for a single module.
    std::array<int, kChannelCount> counts{};
    counts.fill(40);
    if (parser.isSet(QStringLiteral("sensors"))
        && !parseSensorCounts(parser.value(QStringLiteral("sensors")), &counts)) {
        *error = QStringLiteral("bad value '%1' for --sensors (want N or ten counts, each 0..160)")
                     .arg(parser.value(QStringLiteral("sensors")));
        return false;
    }
    QStringList addresses = parser.values(QStringLiteral("module"));
    if (addresses.isEmpty())
        addresses << QStringLiteral("1");
    QList<ModuleSetup>& modules = config->line.modules;
    for (const QString& text : addresses) {
        ModuleSetup module;
        module.sensors = counts;
        if (!parseNumber(text, 1, 249, &module.address)) {
            *error = QStringLiteral("bad module address '%1' (want 1..249)").arg(text);
            return false;
        }
        // The parsed numbers are compared, so "16" and "0x10" count as the same address. Two
        // modules with one address would leave the second unreachable, because Line::moduleFor()
        // returns the first match.
        for (const ModuleSetup& other : qAsConst(modules)) {
            if (other.address == module.address) {
                *error = QStringLiteral("module address %1 given twice").arg(text);
                return false;
            }
        }
        modules.append(module);
    }
    // Runs once all modules exist, so its place on the command line relative to --module does not
    // matter. When an address is repeated, the last value wins.
    for (const QString& text : parser.values(QStringLiteral("sensors-for"))) {
        const int colon = text.indexOf(QLatin1Char(':'));
        int address = 0;
        ModuleSetup* target = nullptr;
        // A missing colon gives -1 and a leading one gives 0; both leave the target null and end
        // in the error below.
        if (colon > 0 && parseNumber(text.left(colon), 1, 249, &address)) {
            for (ModuleSetup& module : modules)
                target = module.address == address ? &module : target;
        }
        if (!target || !parseSensorCounts(text.mid(colon + 1), &target->sensors)) {
            *error = QStringLiteral("bad value '%1' for --sensors-for (want ADDR:N or ADDR:C1,...,C10 "
                                    "for a module given with --module)")
                         .arg(text);
            return false;
        }
    }
    const QStringList notWired = parser.values(QStringLiteral("not-wired"));
    const QStringList notRecognised = parser.values(QStringLiteral("not-recognised"));
    // One explicit mark of either kind drops all three defaults: with --not-wired 1:1, sensor 3:7
    // is wired and 5:13 is recognised.
    if (!config->line.fixed && notWired.isEmpty() && notRecognised.isEmpty()) {
        for (ModuleSetup& module : modules)
            markDefaultSensors(module);
    }
    return applyMarks(notWired, "not-wired", modules, &ModuleSetup::notWired, error)
        && applyMarks(notRecognised, "not-recognised", modules, &ModuleSetup::notRecognised, error);
}

// Options that are not given keep the value the config already has, except the device and the log
// file, which become empty.
bool readLineOptions(const QCommandLineParser& parser, SimConfig* config, QString* error)
{
    struct IntOption {
        const char* name;
        int* target;
        int min;
        int max;
    };
    // A new whole-number option needs a row here and its name in the list in parseCommandLine(),
    // since the parser rejects names it has not been told about.
    const IntOption intOptions[] = {
        {"port", &config->port, 1, 255},
        {"baud", &config->baud, 50, 4000000},
        {"answer-delay", &config->answerDelayMs, 0, 600000},
        {"deliver-every", &config->deliverEveryMs, 0, 50},
    };
    for (const IntOption& option : intOptions) {
        const QString name = QLatin1String(option.name);
        if (parser.isSet(name) && !parseNumber(parser.value(name), option.min, option.max, option.target)) {
            *error = QStringLiteral("bad value '%1' for --%2 (want %3..%4)")
                         .arg(parser.value(name), name)
                         .arg(option.min)
                         .arg(option.max);
            return false;
        }
    }
    // Kept out of the table because its targets are ints. The range stops at the largest qint64,
    // the type parseNumber() works in, so the conversion to quint64 loses nothing.
    if (parser.isSet(QStringLiteral("seed"))) {
        qint64 seed = 0;
        if (!parseNumber(parser.value(QStringLiteral("seed")), 0, std::numeric_limits<qint64>::max(), &seed)) {
            *error = QStringLiteral("bad value '%1' for --seed").arg(parser.value(QStringLiteral("seed")));
            return false;
        }
        config->line.seed = quint64(seed);
    }
    config->device = parser.value(QStringLiteral("device"));
    // This test has to follow the table, which sets the baud rate it looks at.
    if (!config->device.isEmpty()
        && std::find(std::begin(kStandardBauds), std::end(kStandardBauds), config->baud) == std::end(kStandardBauds)) {
        *error = QStringLiteral("--device needs a standard baud rate (1200 ... 115200), not %1").arg(config->baud);
        return false;
    }
    if (parser.isSet(QStringLiteral("link-dir")))
        config->linkDir = parser.value(QStringLiteral("link-dir"));
    // Catches an option given with an empty value, such as --link-dir=.
    if (config->linkDir.isEmpty()) {
        *error = QStringLiteral("--link-dir must not be empty");
        return false;
    }
    config->logFile = parser.value(QStringLiteral("log"));
    return true;
}

// --fault (repeatable) and --random-faults.
bool readFaultOptions(const QCommandLineParser& parser, SimConfig* config, QString* error)
{
    for (const QString& text : parser.values(QStringLiteral("fault"))) {
        Fault fault;
        // parseFault() leaves its reason in *error, and the next statement wraps it: the new text
        // is built from the old one before it replaces it.
        if (!parseFault(text, &fault, error)) {
            *error = QStringLiteral("--fault %1: %2").arg(text, *error);
            return false;
        }
        // Order and duplicates are kept as given; main() adds the faults to its FaultSet in this
        // order.
        config->faults.append(fault);
    }
    const QString random = parser.value(QStringLiteral("random-faults"));
    if (parser.isSet(QStringLiteral("random-faults")) && !parseRandomFaults(random, &config->randomFaults, error)) {
        *error = QStringLiteral("--random-faults %1: %2").arg(random, *error);
        return false;
    }
    return true;
}

// --unplug-every SECONDS[:DOWN_MS]
bool readUnplugOption(const QCommandLineParser& parser, SimConfig* config, QString* error)
{
    if (!parser.isSet(QStringLiteral("unplug-every")))
        return true;
    const QString text = parser.value(QStringLiteral("unplug-every"));
    const QStringList parts = text.split(QLatin1Char(':'));
    qint64 everyMs = 0;
    // Three decimals turn seconds into milliseconds, so "2.5:300" gives 2500 and a down time of
    // 300. The limits are 0.1 seconds and 24 hours, and 86400000 still fits the int it is stored
    // in.
    if (parts.size() > 2 || !parseDecimal(parts.first(), 3, 100, 86400000, &everyMs)
        || (parts.size() == 2 && !parseNumber(parts.at(1), 0, 3600000, &config->unplugDownMs))) {
        *error = QStringLiteral("bad value '%1' for --unplug-every (want SECONDS[:DOWN_MS], SECONDS at least 0.1, "
                                "DOWN_MS 0..3600000)")
                     .arg(text);
        return false;
    }
    // Relies on readLineOptions() having set the device already.
    if (!config->device.isEmpty()) {
        *error = QStringLiteral("--unplug-every works on a pseudo-terminal only, not with --device");
        return false;
    }
    config->unplugEveryMs = int(everyMs);
    return true;
}

} // namespace

bool parseCommandLine(const QStringList& arguments, SimConfig* config, QString* error)
{
    QCommandLineParser parser;
    // Makes "-port" mean "--port"; by default the parser would read it as the separate short
    // options p, o, r and t.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const char* const valued[] = {"link-dir", "port", "device", "baud", "answer-delay", "deliver-every", "module", "sensors",
        "sensors-for", "seed", "not-wired", "not-recognised", "fault", "random-faults", "unplug-every", "log"};
    for (const char* name : valued)
        parser.addOption(QCommandLineOption(QLatin1String(name), QString(), QStringLiteral("value")));
    // Both names belong to one option, so testing for "help" also covers -h. It is declared by
    // hand, which leaves printing the text to main().
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    for (const char* name : {"fixed", "blank-memory", "list-serials"})
        parser.addOption(QCommandLineOption(QLatin1String(name)));

    // parse() only reports a failure, whereas process() would print a message and end the program
    // itself.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first());
        return false;
    }
    config->help = parser.isSet(QStringLiteral("help"));
    // Returns before any value is checked, so --help together with --port 999 still shows the
    // help; an unknown option has already failed above.
    if (config->help)
        return true;
    config->listSerials = parser.isSet(QStringLiteral("list-serials"));
    // Must be set before buildModules(), which marks the default sensors only when it is false.
    config->line.fixed = parser.isSet(QStringLiteral("fixed"));
    config->line.blankMemory = parser.isSet(QStringLiteral("blank-memory"));
    // Each && stops the chain at the first failure, so *error keeps the message of the reader that
    // failed. With --list-serials all values are still checked.
    return readLineOptions(parser, config, error) && readUnplugOption(parser, config, error)
        && buildModules(parser, config, error) && readFaultOptions(parser, config, error);
}

} // namespace kxsim
