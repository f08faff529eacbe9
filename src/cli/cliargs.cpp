/*
 * Turns the command line into an Options value or a refusal with one reason. Two tables drive it:
 * one lists the commands with the number of files they take, the other the options with the
 * commands they suit and a function that checks and stores the value. ParseArguments() walks the
 * arguments once from left to right and stops at the first bad one. Only then does it check the
 * file count and the options that depend on each other, since these may come in any order.
 */
#include "cli/cliargs.h"

#include <QMap>
#include <QSet>
#include <functional>

namespace kx::cli {

namespace {

// A command's name and how many file arguments it takes, both bounds included.
struct CommandRow {
    Command command;
    const char* name;
    int filesMin;
    int filesMax;
};
// Serves lookups in both directions. Command::None has no row, which is how an unknown or absent
// command shows. A new command needs a row here and a place in the command lists of the options it
// takes.
const CommandRow kCommands[] = {
    {Command::Ports, "ports", 0, 0},     {Command::Read, "read", 0, 0},
    {Command::Scan, "scan", 0, 0},       {Command::Address, "address", 0, 0},
    {Command::Search, "search", 0, 0},   {Command::Backup, "backup", 1, 1},
    {Command::Verify, "verify", 1, 1},   {Command::Restore, "restore", 1, 1},
    {Command::Compare, "compare", 2, 2},
};

using Set = std::function<Status(Options&, const QString&)>;

// One option. The parser calls `set` after it has settled the value: never empty when `takesValue`
// is true, always empty when it is false.
struct OptionRow {
    const char* name;
    bool takesValue;
    QList<Command> commands; // empty: every command
    Set set;
};

// Accepts blanks around the number, but "1.5", "12x" and numbers too large for an int fail in
// toInt() and are refused. The message quotes the text as it was typed.
Result<int> WholeNumber(const QString& text, int low, int high, const QString& option)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < low || value > high)
        return Refuse(QStringLiteral("%1 takes a whole number from %2 to %3, not '%4'")
                          .arg(option).arg(low).arg(high).arg(text));
    return value;
}

// For fields where "not given" must differ from every number. On a refusal the field is left
// untouched.
Status SetNumber(std::optional<int>& field, const QString& text, int low, int high, const QString& option)
{
    const Result<int> value = WholeNumber(text, low, high, option);
    if (!value)
        return Refuse(value.refusal());
    field = *value;
    return {};
}

// For fields with a default. The number goes through a local optional, so the default survives a
// refusal.
Status SetNumber(int& field, const QString& text, int low, int high, const QString& option)
{
    std::optional<int> value;
    if (const Status set = SetNumber(value, text, low, high, option); !set)
        return set;
    field = *value;
    return {};
}

const QList<Command> kLine{Command::Read, Command::Scan, Command::Address, Command::Search,
                           Command::Backup, Command::Verify, Command::Restore};
// The commands of kLine without scan and address, so "address --address 5" is refused.
const QList<Command> kChannels{Command::Read, Command::Search, Command::Backup, Command::Verify,
                               Command::Restore};

const QList<OptionRow>& OptionTable()
{
    // Built on the first call and kept for the whole run, so the row pointers FindOption() returns
    // stay valid. A lambda without a declared return type has to return Status{} by name, because
    // a bare {} gives the compiler nothing to deduce from.
    static const QList<OptionRow> table{
        {"--settings", true, {}, [](Options& o, const QString& v) {
             o.settings = v;
             return Status{};
         }},
        {"--port", true, kLine, [](Options& o, const QString& v) {
             o.port = v;
             return Status{};
         }},
        {"--baud", true, kLine, [](Options& o, const QString& v) {
             return SetNumber(o.baud, v, 300, 4000000, QStringLiteral("--baud"));
         }},
        {"--address", true, kChannels, [](Options& o, const QString& v) {
             return SetNumber(o.address, v, 1, 249, QStringLiteral("--address"));
         }},
        {"--modules", true, {Command::Read}, [](Options& o, const QString& v) -> Status {
             // The list comes back sorted and without duplicates, so "3,1,3" stores 1, 3.
             const Result<QList<int>> list = ParseNumberList(v, 1, 249, QStringLiteral("--modules"));
             if (!list)
                 return Refuse(list.refusal());
             o.modules = *list;
             return {};
         }},
        {"--channels", true, kChannels, [](Options& o, const QString& v) -> Status {
             const Result<QList<int>> list = ParseNumberList(v, 1, 10, QStringLiteral("--channels"));
             if (!list)
                 return Refuse(list.refusal());
             o.channels = *list;
             return {};
         }},
        {"--sensors", true, kChannels, [](Options& o, const QString& v) {
             return SetNumber(o.sensors, v, 1, 160, QStringLiteral("--sensors"));
         }},
        {"--every", true, {Command::Read}, [](Options& o, const QString& v) -> Status {
             bool ok = false;
             const double seconds = v.trimmed().toDouble(&ok);
             if (!ok || !(seconds >= 0.1) || seconds > 86400)
                 return Refuse(QStringLiteral("--every takes seconds from 0.1 to 86400, not '%1'").arg(v));
             o.everySeconds = seconds;
             return {};
         }},
        {"--count", true, {Command::Read}, [](Options& o, const QString& v) {
             return SetNumber(o.count, v, 1, 1000000000, QStringLiteral("--count"));
         }},
        {"--format", true, {Command::Read, Command::Scan, Command::Search}, [](Options& o, const QString& v) -> Status {
             // Matched exactly, so "CSV" is refused.
             if (v == QLatin1String("csv"))
                 o.format = Format::Csv;
             else if (v == QLatin1String("json"))
                 o.format = Format::Json;
             else
                 return Refuse(QStringLiteral("--format is csv or json, not '%1'").arg(v));
             return {};
         }},
        {"--mqtt", true, {Command::Read}, [](Options& o, const QString& v) {
             o.mqtt = v;
             return Status{};
         }},
        {"--topic", true, {Command::Read}, [](Options& o, const QString& v) -> Status {
             // In MQTT + and # are wildcards for subscribing and may not occur in a topic that is
             // published to.
             if (v.isEmpty() || v.contains(QLatin1Char('+')) || v.contains(QLatin1Char('#'))
                 || v.endsWith(QLatin1Char('/')))
                 return Refuse(QStringLiteral("--topic takes a topic without + and # and without a final /, not '%1'").arg(v));
             o.topic = v;
             return {};
         }},
        {"--keep", true, {Command::Read}, [](Options& o, const QString& v) {
             return SetNumber(o.keep, v, 1, 1000000, QStringLiteral("--keep"));
         }},
        {"--first", true, {Command::Scan}, [](Options& o, const QString& v) {
             return SetNumber(o.first, v, 1, 247, QStringLiteral("--first"));
         }},
        {"--last", true, {Command::Scan}, [](Options& o, const QString& v) {
             return SetNumber(o.last, v, 1, 247, QStringLiteral("--last"));
         }},
        {"--yes", false, {Command::Restore}, [](Options& o, const QString&) {
             o.yes = true;
             return Status{};
         }},
        {"--quiet", false, {}, [](Options& o, const QString&) {
             o.quiet = true;
             return Status{};
         }},
    };
    return table;
}

// Needs the full name, without any "=value" part; abbreviations are not recognised. Null for an
// unknown option.
const OptionRow* FindOption(const QString& name)
{
    for (const OptionRow& row : OptionTable()) {
        if (name == QLatin1String(row.name))
            return &row;
    }
    return nullptr;
}

const CommandRow* FindCommand(Command command)
{
    for (const CommandRow& row : kCommands) {
        if (row.command == command)
            return &row;
    }
    return nullptr;
}

// What one command needs of the options together.
Status CheckTogether(const Options& o)
{
    if (o.address && !o.modules.isEmpty())
        return Refuse(QStringLiteral("--address and --modules exclude each other"));
    // --count stores at least 1 and --every at least 0.1, so the two comparisons ask whether the
    // options were given.
    if (o.count > 0 && o.everySeconds <= 0)
        return Refuse(QStringLiteral("--count needs --every"));
    // Compared after parsing, so a bound that was not given takes part with its default. Equal
    // bounds pass and scan one address.
    if (o.command == Command::Scan && o.first > o.last)
        return Refuse(QStringLiteral("--first %1 is above --last %2").arg(o.first).arg(o.last));
    if (o.command == Command::Read && !o.channels.isEmpty()) {
        // The pass reads the channels in use: channel 1 to the last.
        for (int i = 0; i < o.channels.size(); ++i) {
            // The list is sorted and free of duplicates, so entry i must be i + 1. "1,2,3" passes
            // like "1-3"; "1,3" fails at i = 1, where 3 stands instead of 2.
            if (o.channels.at(i) != i + 1)
                return Refuse(QStringLiteral("read takes --channels 1-N (the pass reads channel 1 to N)"));
        }
    }
    // In a sorted list without duplicates the span equals the size only when there is no gap: 3,
    // 4, 6 spans 4 numbers but holds 3.
    if (o.command == Command::Search && !o.channels.isEmpty()
        && o.channels.last() - o.channels.first() + 1 != o.channels.size())
        return Refuse(QStringLiteral("search takes one range of channels (--channels 3-6)"));
    // The literal must stay equal to the default topic in Options, or every command line without
    // --mqtt would be refused.
    if (o.mqtt.isEmpty() && o.topic != QLatin1String("kx7300e"))
        return Refuse(QStringLiteral("--topic needs --mqtt"));
    return {};
}

} // namespace

// Reads single numbers and ranges separated by commas into a sorted list without duplicates:
// "5,1-3,2" gives 1, 2, 3, 5. One bad part refuses the whole text, and so does an empty one, as in
// "1,,2".
Result<QList<int>> ParseNumberList(const QString& text, int low, int high, const QString& option)
{
    QSet<int> seen;
    const auto refuse = [&] {
        // The typed text is filled in last, so a percent sign in it cannot be replaced by a later
        // arg().
        return Refuse(QStringLiteral("%1 takes numbers from %2 to %3 such as %2-%3 or %2,%3, not '%4'")
                          .arg(option).arg(low).arg(high).arg(text));
    };
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString& part : parts) {
        // A dash always separates two ends. "-5" therefore becomes an empty start and 5, and is
        // refused because the start is no number.
        const QStringList ends = part.split(QLatin1Char('-'));
        if (ends.size() > 2)
            return refuse();
        bool ok1 = false;
        bool ok2 = false;
        const int from = ends.first().trimmed().toInt(&ok1);
        // A single number is handled as a range that ends where it starts.
        const int to = ends.size() == 2 ? ends.last().trimmed().toInt(&ok2) : from;
        // With from <= to, checking the lower end against `low` and the upper against `high`
        // covers the whole range, and also bounds the loop below.
        if (!ok1 || (ends.size() == 2 && !ok2) || from < low || to > high || from > to)
            return refuse();
        for (int n = from; n <= to; ++n)
            seen.insert(n);
    }
    QList<int> list(seen.begin(), seen.end());
    // QSet has no fixed order, and the checks in CheckTogether() rely on an ascending list.
    std::sort(list.begin(), list.end());
    return list;
}

// Empty for Command::None.
QString CommandName(Command command)
{
    const CommandRow* row = FindCommand(command);
    return row ? QString::fromLatin1(row->name) : QString();
}

Command CommandNamed(const QString& name)
{
    for (const CommandRow& row : kCommands) {
        if (name == QLatin1String(row.name))
            return row.command;
    }
    return Command::None;
}

// Expects the arguments without the program name, which would otherwise be taken for the command.
Result<Options> ParseArguments(const QStringList& arguments)
{
    Options o;
    // Names of the long options from the table seen so far, used to refuse repeats and to check
    // options that came before the command. The switches handled directly below are not recorded
    // and may be repeated.
    QSet<QString> given;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            // Parsing goes on, so a bad argument elsewhere is still refused even with --help.
            o.help = true;
            continue;
        }
        if (argument == QLatin1String("-q")) {
            o.quiet = true;
            continue;
        }
        if (argument == QLatin1String("--version")) {
            o.version = true;
            continue;
        }
        if (argument.startsWith(QLatin1String("--"))) {
            // Only the first equals sign separates, so "--mqtt=a=b" has the value "a=b". The
            // argument starts with two dashes, so a sign that is found is never at position 0.
            const int equals = argument.indexOf(QLatin1Char('='));
            const QString name = equals > 0 ? argument.left(equals) : argument;
            const OptionRow* row = FindOption(name);
            if (!row)
                return Refuse(QStringLiteral("unknown option %1").arg(name));
            // While no command is known this check is put off until the command turns up.
            if (o.command != Command::None && !row->commands.isEmpty() && !row->commands.contains(o.command))
                return Refuse(QStringLiteral("%1 does not take %2").arg(CommandName(o.command), name));
            if (given.contains(name))
                return Refuse(QStringLiteral("%1 given twice").arg(name));
            given.insert(name);
            QString value;
            if (row->takesValue) {
                // A separate value is the next argument whatever it looks like, even one with a
                // leading dash. The ++i consumes it, so the loop does not parse it again.
                if (equals > 0)
                    value = argument.mid(equals + 1);
                else if (i + 1 < arguments.size())
                    value = arguments.at(++i);
                else
                    return Refuse(QStringLiteral("%1 needs a value").arg(name));
                // Catches "--port=" as well as an empty separate argument.
                if (value.isEmpty())
                    return Refuse(QStringLiteral("%1 needs a value").arg(name));
            } else if (equals > 0) {
                return Refuse(QStringLiteral("%1 takes no value").arg(name));
            }
            if (const Status set = row->set(o, value); !set)
                return Refuse(set.refusal());
            continue;
        }
        // A lone "-" is not an option and goes on as a command or file name.
        if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1)
            return Refuse(QStringLiteral("unknown option %1").arg(argument));
        // The first plain argument is the command, all later ones are files; how many are allowed
        // is checked after the loop.
        if (o.command == Command::None) {
            o.command = CommandNamed(argument);
            if (o.command == Command::None)
                return Refuse(QStringLiteral("unknown command '%1'").arg(argument));
            // Options given before the command must suit it too.
            for (const QString& name : std::as_const(given)) {
                // Never null, since a name enters `given` only after its row was found.
                const OptionRow* row = FindOption(name);
                if (!row->commands.isEmpty() && !row->commands.contains(o.command))
                    return Refuse(QStringLiteral("%1 does not take %2").arg(argument, name));
            }
            continue;
        }
        o.files << argument;
    }
    // Ahead of the checks for completeness, so --help works without a command or its files.
    if (o.help || o.version)
        return o;
    if (o.command == Command::None)
        return Refuse(QStringLiteral("no command given"));
    // Never null here: a command other than None was found in the same table.
    const CommandRow* row = FindCommand(o.command);
    if (o.files.size() < row->filesMin)
        return Refuse(QStringLiteral("%1 needs %2").arg(CommandName(o.command),
                                                     row->filesMin == 2 ? QStringLiteral("two files")
                                                                        : QStringLiteral("a file")));
    // Names the first surplus file: for compare, which takes two, that is index 2.
    if (o.files.size() > row->filesMax)
        return Refuse(QStringLiteral("unexpected argument %1").arg(o.files.at(row->filesMax)));
    if (const Status together = CheckTogether(o); !together)
        return Refuse(together.refusal());
    return o;
}

} // namespace kx::cli
