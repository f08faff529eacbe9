#pragma once
#include "core/acquisition/readings.h"
#include "core/settings/settingsfile.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The commissioning report as plain content: which lines, tables and
// figures it holds, in order. Drawing it on pages is the window's part.
namespace kx {

// The serial numbers a read-back listed for a channel of a module.
struct ReadBackRecord {
    int address = 0;
    int channel = 0;
    QStringList serials; // position 1 first
    QDateTime time;
};

// What the report says of the session besides the readings.
struct ReportFacts {
    QDateTime made;
    QString toolVersion;
    CommSettings comm;     // the port and baud rate in use
    ModuleSettings module; // the module settings of the run
    int deviceAddress = 0; // the module the temperatures were read from
    int shownChannels = 0;
    QString decimalPoint = QStringLiteral(".");
    QString chartCaption; // what the trend chart shows
};

struct ReportBlock {
    enum class Kind { Title, Heading, Text, Table, Chart };
    Kind kind = Kind::Text;
    QString text;            // Title, Heading, Text; Chart: its caption
    QStringList header;      // Table: the header row, or none
    QList<QStringList> rows; // Table
};

// The title and the facts of the session; then per shown channel its summary
// as the data window shows it, the last value of every sensor, and the serial
// numbers last read back for it, each with its check; last the trend chart.
QList<ReportBlock> CommissioningReport(const ReportFacts& facts, const Readings& readings,
                                       const QMap<int, ReadBackRecord>& readBacks);

// The file name the save dialog proposes: "调试报告_20261215_120133.pdf".
QString ReportFileName(const QDateTime& made);

} // namespace kx
