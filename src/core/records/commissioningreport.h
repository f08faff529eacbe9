#pragma once
#include "core/acquisition/readings.h"
#include "core/records/reportdetails.h"
#include "core/settings/alarmlimits.h"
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
    ReportDetails details; // the site, the installation and the technician
    AlarmLimits limits;    // the sensors beyond them are listed
};

struct ReportBlock {
    enum class Kind { Title, Heading, Text, Table, Chart };
    Kind kind = Kind::Text;
    QString text;            // Title, Heading, Text; Chart: its caption; Table: what it is of ("通道3 序列号"),
                             // named again on every page it goes on to
    QStringList header;      // Table: the header row, or none
    QList<QStringList> rows; // Table
};

// The title, who the report is for and the facts of the session; a verdict
// per shown channel against the settings; the alarm limits and the sensors
// beyond them (channel, position, value, above or below); then per channel its summary as
// the data window shows it, the value of every sensor, and the serial
// numbers last read back for it, each with its check; last the trend chart.
// `readings` holds what the report is to show of each channel: its last
// complete read (LastCompleteReads).
QList<ReportBlock> CommissioningReport(const ReportFacts& facts, const Readings& readings,
                                       const QMap<int, ReadBackRecord>& readBacks);

// A channel's verdict against the sensors configured: "合格" when every one
// reads normal, "未读取" when none was read, otherwise "不合格：" and what is
// wrong ("故障2个，无读数1个，未读3个").
QString ChannelVerdict(const ChannelSummary& summary, int configured);

// The last complete read of each channel: a reply that brought a value for
// every sensor. A read under way, cut short or failed leaves the one before.
class LastCompleteReads {
public:
    explicit LastCompleteReads(int sensorsPerChannel) : m_sensors(sensorsPerChannel) {}
    void record(const ChannelReading& reading);
    // The reads as a store of readings (no read under way, nothing stale).
    void fill(Readings& readings) const;

private:
    int m_sensors;
    QMap<int, ChannelReading> m_reads; // by channel
};

// The file name the save dialog proposes: "调试报告_20261215_120133.pdf".
QString ReportFileName(const QDateTime& made);

} // namespace kx
