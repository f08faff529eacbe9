/*
 * Holds the tool's help as literal text and puts together the page for one command. A page is the
 * command's own usage text followed by the shared blocks it needs, in print order. HelpText picks
 * the parts by command, and Join decodes and concatenates them into one string. Nothing here
 * prints, and nothing is computed from the program's values: the defaults, ranges and codes in the
 * texts are typed copies, to be changed together with Options, ExitCode and the commands.
 */
#include "cli/cliargs.h"

namespace kx::cli {

namespace {

// Used by the commands that work on the line; ports and compare leave it out, so ports names
// --settings in its own usage line. The raw string begins with a line break right after the
// parenthesis, which makes the empty line that sets the block off from the text before it. It also
// ends with one, so the next part starts on a new line. The other shared blocks keep the same
// shape.
const char* kLineOptions = R"(
The line:
  --port DEVICE|COMn   the serial port: a device path (/dev/ttyUSB0) or COMn
                       (a link dev/COMn of the settings folder, or of the
                       current folder without --settings, else the n-th port
                       that 'kx7300e-cli ports' lists; on Windows, Windows'
                       own COMn)
  --baud B             the line rate (8 data bits, no parity, 1 stop bit)
  --settings DIR       the settings folder: comm.set gives the port and the
                       baud rate, ModSet.set the address, the channels and the
                       sensors per channel, ModList.set the modules; options
                       given win over the files
)";

// Follows every command's own text but not the program's page. "No messages but the errors" is
// what Console does: quiet silences note() and the progress bar, while error() still writes.
const char* kCommon = R"(
  -q, --quiet          no messages on stderr but the errors
  -h, --help           this text
)";

// The one block that every page carries, the program's included. The numbers repeat ExitCode by
// hand, so a new or changed code needs both places. The last two follow the shell custom of 128
// plus the signal number: 128 + 2 = 130 for SIGINT, 128 + 15 = 143 for SIGTERM.
const char* kExitCodes = R"(
Exit codes:
  0    all good
  1    differences found (verify, restore, compare), or a search count that
       differs from the sensors per channel
  2    a refused argument
  3    the port cannot be opened, or it was lost and did not come back
  4    replies failed (no reply, a CRC or length fault, a module that does
       not answer, an exception reply); scan: no module answered
  5    a file cannot be read or written
  6    readings not delivered to the MQTT broker
  130  interrupted (SIGINT); 143 terminated (SIGTERM): the request on the
       line is finished first, nothing is sent after it
)";

// Adds nothing between the parts, so the line breaks and empty lines of a page must be inside the
// literals, and the order of the list is the order on the screen.
QString Join(std::initializer_list<const char*> parts)
{
    QString text;
    // The texts hold Chinese words, arrows and ellipses, each several bytes long in UTF-8. Read as
    // Latin-1, each of them would turn into several wrong characters. The literals must therefore
    // reach the program as UTF-8.
    for (const char* part : parts)
        text += QString::fromUtf8(part);
    return text;
}

} // namespace

// Builds the page anew at each call and leaves the printing to the caller. The text already ends
// in a line break: Console::data adds another to a QString, but not to a QByteArray.
QString HelpText(Command command)
{
    // There is no default label, so a compiler that checks switches over enums can point out a
    // Command added without a page.
    switch (command) {
    // The exit codes are the middle part here, so that the pointer to the other pages comes last.
    case Command::None:
        return Join({R"(Usage: kx7300e-cli COMMAND [OPTIONS]
       kx7300e-cli --version | --help | COMMAND --help

Scripted work with KX7300E temperature modules on one serial line (a
MODBUS-RTU master). Data goes to stdout; messages, and a progress bar when
stderr is a terminal, go to stderr.

Commands:
  ports                the serial ports with their adapters
  read                 the temperatures of the channels, once or every S
                       seconds; CSV or JSON lines; optionally to an MQTT broker
  scan                 the addresses where a module answers
  address              the device address of the one module on the line
  search               let a module search its channels for sensors
  backup FILE|DIR      save a module's serial-number memory to a file
  verify FILE          compare a module's memory with a backup file
  restore FILE         write a backup file into a module's memory, then verify
  compare A B          what changed between two backup files
)", kExitCodes, R"(
See 'kx7300e-cli COMMAND --help' and the manual page kx7300e-cli(1).
)"});
    // The five columns are those PortsCommand joins with tabs. An empty field keeps its tab, so a
    // script can count on the positions.
    case Command::Ports:
        return Join({R"(Usage: kx7300e-cli ports [--settings DIR]

The serial ports of this machine, one a line, tab-separated: the COMn that
--port takes for it, the device, the adapter's maker, product and serial
number (empty when the system names none). A link DIR/dev/COMn of the
settings folder stands for its COMn.
)", kCommon, kExitCodes});
    // Sensors count from 1 in the csv record but from 0 in the JSON lists: sensor 21 of the csv
    // sample would be temperatures[20]. The defaults of --topic, --keep and --format repeat the
    // initial values in Options, where 0 for the interval means one pass and 0 for the count means
    // no limit.
    case Command::Read:
        return Join({R"(Usage: kx7300e-cli read [OPTIONS]

Reads the temperatures of channel 1 to N of each module, one request per
channel; once, or every S seconds. A module that does not answer its first
request is passed over for the rest of that pass.

Output (stdout):
  csv    the temperature record's lines, a header first:
           时间,设备地址,通道,传感器,温度,状态
           2026-12-15T12:01:33.250,1,4,21,23.69,正常
         a channel whose reply failed has no lines (its verdict goes to
         stderr)
  json   one object per channel read:
           {"time":"2026-12-15T12:01:33.250+08:00","pass":1,"address":1,
            "channel":4,"ok":true,"verdict":"正常","elapsed_ms":52,
            "temperatures":[23.69,null,...],"statuses":["正常","未接线",...]}
         temperatures[k] and statuses[k] are sensor k+1; a failed channel
         has "ok":false, its verdict ("超时", "CRC 校验错误", ...) and empty
         lists

Options:
  --address A          the module (default: ModSet.set's address, else 1)
  --modules 1,5,9      several modules, each in turn (default: ModList.set's
                       list when --settings is given and --address is not)
  --channels 1-N       channel 1 to N (default: ModSet.set's channel count,
                       else 1)
  --sensors S          sensors per channel, 1 to 160 (default: ModSet.set's,
                       else 40)
  --every S            a pass every S seconds (at least 0.1); a pass that
                       takes longer is followed by the next at once
  --count N            with --every: N passes, then end (default: until
                       SIGINT or SIGTERM)
  --format csv|json    (default csv)
  --mqtt mqtt://HOST[:PORT]
                       also publish each channel read, as the JSON object
                       above, on TOPIC/<address>/<channel>, QoS 1; a retained
                       TOPIC/status {"online":true} on connecting, and the
                       broker's last will {"online":false} there when the
                       tool is gone; reconnects by itself
  --topic TOPIC        the topic prefix (default kx7300e)
  --keep N             readings kept while the broker is away (default
                       10000); beyond it the oldest are dropped and counted

With --every a lost port is waited for: the passes while it is away count as
failed, and the reading goes on when the device is back.
)", kLineOptions, kCommon, kExitCodes});
    // The default range repeats Options::first and Options::last; 1 to 247 are the addresses
    // MODBUS gives to single devices on a serial line.
    case Command::Scan:
        return Join({R"(Usage: kx7300e-cli scan [--first A] [--last B] [--format csv|json] [LINE OPTIONS]

Asks every address from A to B (default 1 to 247) for one temperature and
lists the addresses where a module answers: one a line (csv), or
{"address":5,"answer":"正常","elapsed_ms":48} (json). Ends with 4 when no
module answered.
)", kLineOptions, kCommon, kExitCodes});
    // The usage line offers neither --address, which is what the command asks for, nor --format,
    // since RequestCommand prints the bare address.
    case Command::Address:
        return Join({R"(Usage: kx7300e-cli address [LINE OPTIONS]

Reads the device address of the module on the line through the wildcard
address 250 and prints it. With several modules on the line they all answer
at once: connect one module only.
)", kLineOptions, kCommon, kExitCodes});
    // In the sample, 39 found against 40 set gives the data line on stdout, the message on stderr
    // and exit code 1, as decodeSearch does it.
    case Command::Search:
        return Join({R"(Usage: kx7300e-cli search [--address A] [--channels 3-6] [--sensors S] [LINE OPTIONS]

Lets the module search the sensors wired to the channels (default: 1 to
ModSet.set's channel count) and store their serial numbers; this rewrites the
channel's serial-number memory. Prints one line per channel, "3,39" (the
channel and the sensors found; csv) or {"address":1,"channel":3,"found":39,"configured":40} (json). A count
that differs from the sensors per channel (--sensors, ModSet.set's, else 40)
is named on stderr ("通道3 发现 39 个，设定 40 个") and ends with 1.
)", kLineOptions, kCommon, kExitCodes});
    // S decides how many positions are read per channel, so --sensors belongs here: channels 1-10
    // with 40 sensors make 400 position lines. Verify takes its positions from the file and does
    // not list the option.
    case Command::Backup:
        return Join({R"(Usage: kx7300e-cli backup FILE|DIR [--address A] [--channels 1-10] [--sensors S] [LINE OPTIONS]

Reads back every position (1 to S) of every channel given (default: channel
1 to ModSet.set's channel count) and writes the backup file: UTF-8, one line
per position with the one-wire CRC and duplicate checks. An existing DIR gets
a file named 模块<address>_序列号_<date>-<time>.csv. The file is written to a
temporary name and renamed, and only when every channel was read back; its
path is printed.
)", kLineOptions, kCommon, kExitCodes});
    case Command::Verify:
        return Join({R"(Usage: kx7300e-cli verify FILE [--address A] [--channels 1-10] [LINE OPTIONS]

Reads back the module's memory for the channels and positions of the backup
file (--channels: only these of them) and compares it position by position:
each difference is printed ("通道3 7#：不同 应为 28 … ，实为 28 …", "缺少",
"多出"). The module is
the file's address unless --address is given. Ends with 1 when there are
differences.
)", kLineOptions, kCommon, kExitCodes});
    // --yes stands without brackets because it is not optional; Options::yes starts out false.
    case Command::Restore:
        return Join({R"(Usage: kx7300e-cli restore FILE --yes [--address A] [--channels 1-10] [LINE OPTIONS]

Writes the backup file's serial numbers to their positions (an empty position
as all FF), then verifies as 'verify' does. --yes is required: the module's
memory is overwritten. A write the module refuses or does not answer is tried
once more and then listed; after SIGINT or SIGTERM nothing more is written.
The module is the file's address unless --address is given.
)", kLineOptions, kCommon, kExitCodes});
    // Works on two files alone, hence no line options among the parts.
    case Command::Compare:
        return Join({R"(Usage: kx7300e-cli compare A B

What changed from backup file A to backup file B, sensor by sensor: replaced
("通道3 7#：原 … → 现 …"), moved, added and removed, one a line. Ends with 1
when anything changed. Needs no port.
)", kCommon, kExitCodes});
    }
    // Reached only by a value that is no enumerator of Command, such as one made by a cast; the
    // result is then a null string.
    return QString();
}

} // namespace kx::cli
