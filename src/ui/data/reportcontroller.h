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
};

// cmdReport "生成报告": saves the commissioning report as a PDF through the
// save dialog. It keeps, per channel, the serial numbers a read-back last
// listed for it. The cycles go on while it is made.
class ReportController : public QObject {
    Q_OBJECT
public:
    ReportController(const ReportLinks& links, QPushButton* cmdReport, const SerialNumberController& serials,
                     QObject* parent = nullptr);

    const QMap<int, ReadBackRecord>& readBacks() const { return m_readBacks; }
    // The report's content and its PDF as they would be written now.
    QList<ReportBlock> content() const;
    QByteArray pdf() const;

private:
    void makeReport();
    void readBack(int address, int channel, const QStringList& serials);
    void drawChart(QPainter& painter, const QRectF& target) const;

    ReportLinks m_links;
    QMap<int, ReadBackRecord> m_readBacks; // by channel
};

} // namespace kx
