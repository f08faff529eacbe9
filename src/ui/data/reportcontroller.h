#pragma once
#include "core/acquisition/trendlines.h"
#include "core/records/commissioningreport.h"

#include <QDateTime>
#include <QMap>
#include <QObject>

#include <functional>

class QPainter;
class QPushButton;
class QRectF;

namespace kx {

class ExportFiles;
class Readings;
class SerialNumberController;
class TrendHistory;

// What the report is made of besides the serial numbers read back.
struct ReportLinks {
    ExportFiles& files;
    const Readings& readings;
    const TrendHistory& history;
    const CommSettings& comm;     // the port in use
    const ModuleSettings& module; // the settings of the run
    int shownChannels;
    QString toolVersion;
    std::function<TrendSelection()> trendSelection; // what the trend shows
    std::function<int()> deviceAddress;             // the module the temperatures came from
    std::function<QDateTime()> clock;
    QString settingsFolder; // where the report's details are kept (ReportDetailsFileName)
    std::function<AlarmLimits()> limits; // the sensors beyond them are listed
};

// cmdReport "生成报告": asks for the site, the installation and the
// technician (remembered from the last report), then saves the commissioning
// report as a PDF through the save dialog. It keeps, per channel, the last
// complete read of the grid's module and the serial numbers a read-back last
// listed for it. The cycles go on while it is made.
class ReportController : public QObject {
    Q_OBJECT
public:
    ReportController(const ReportLinks& links, QPushButton* cmdReport, const SerialNumberController& serials,
                     QObject* parent = nullptr);

    const QMap<int, ReadBackRecord>& readBacks() const { return m_readBacks; }
    // A reply decoded into the grid.
    void decoded(const ChannelReading& reading) { m_complete.record(reading); }
    // The details of the last report, as kept in the settings folder.
    ReportDetails details() const;
    // The report's content and its PDF as they would be written now.
    QList<ReportBlock> content() const;
    QByteArray pdf() const;

private:
    void makeReport();
    void readBack(int address, int channel, const QStringList& serials);
    void drawChart(QPainter& painter, const QRectF& target) const;

    QString detailsPath() const;

    ReportLinks m_links;
    QMap<int, ReadBackRecord> m_readBacks; // by channel
    LastCompleteReads m_complete;
    ReportDetails m_details; // as given for the report being made
};

} // namespace kx
