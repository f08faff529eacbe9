#pragma once
#include "core/common/result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The command line of kx7300e-cli: a command, its options and its files.
namespace kx::cli {

// The exit codes, as --help and the manual page list them.
enum ExitCode {
    ExitOk = 0,              // all good
    ExitDiffers = 1,         // verify, restore, compare: differences found; search: a count off the plan
    ExitUsage = 2,           // a refused argument
    ExitPort = 3,            // the port cannot be opened, or it was lost and did not come back
    ExitReplies = 4,         // replies failed (timeout, CRC, a silent module, ...)
    ExitFile = 5,            // a file cannot be read or written
    ExitBroker = 6,          // readings not delivered to the MQTT broker
    ExitInterrupted = 130,   // SIGINT
    ExitTerminated = 143,    // SIGTERM
};

enum class Command { None, Ports, Read, Scan, Address, Search, Backup, Verify, Restore, Compare };

enum class Format { Csv, Json };

struct Options {
    Command command = Command::None;
    bool help = false;
    bool version = false;

    QString settings;               // --settings DIR
    QString port;                   // --port DEVICE|COMn
    std::optional<int> baud;        // --baud
    std::optional<int> address;     // --address
    QList<int> modules;             // --modules 1,5,9
    QList<int> channels;            // --channels 1-10 (sorted, each once)
    std::optional<int> sensors;     // --sensors
    double everySeconds = 0;        // --every; 0: one pass
    int count = 0;                  // --count; 0: until stopped
    Format format = Format::Csv;    // --format
    QString mqtt;                   // --mqtt mqtt://HOST:PORT
    QString topic = QStringLiteral("kx7300e"); // --topic
    int keep = 10000;               // --keep: readings kept while the broker is away
    int first = 1;                  // scan --first
    int last = 247;                 // scan --last
    bool yes = false;               // restore --yes
    bool quiet = false;             // --quiet: no messages on stderr but the errors
    QStringList files;
};

// Parses the arguments after the program's name.
Result<Options> ParseArguments(const QStringList& arguments);

// "1-10", "1,3,5-7": whole numbers in [low, high], sorted, each once.
Result<QList<int>> ParseNumberList(const QString& text, int low, int high, const QString& option);

// The command's name as typed, and the command of a name.
QString CommandName(Command command);
Command CommandNamed(const QString& name);

// The help texts: the program's (Command::None) and each command's.
QString HelpText(Command command);

} // namespace kx::cli
