/*
 * Makes a commissioning report as a PDF when a button is clicked. makeReport() asks for the
 * details, then for a path, and only then has pdf() build the report: content() gathers the facts
 * and readings, and drawChart() paints the trend chart into the page. Between clicks the object
 * keeps the details last entered and the latest serial number read-back of each channel; limits,
 * time and trend selection are taken from the links when the report is made.
 */
#include "ui/data/reportcontroller.h"

#include "core/acquisition/trendhistory.h"
#include "core/common/atomicfile.h"
#include "ui/data/exportfiles.h"
#include "ui/data/reportpdf.h"
#include "ui/data/trendchart.h"
#include "ui/serials/serialnumbercontroller.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/texts.h"

#include <QChart>
#include <QDateTimeAxis>
#include <QDir>
#include <QFile>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegend>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QValueAxis>

namespace kx {

namespace {

// The chart is laid out at this size and scaled onto the page.
const QSizeF kChartSize(900, 560);

// "趋势图：通道1 最低、通道1 平均、通道1 最高（12:00:00 至 12:31:05）".
QString ChartCaption(const TrendHistory& history, const TrendSelection& selection)
{
    QStringList names;
    for (const TrendLine& line : TrendLines(history, selection, 0, 0, 1))
        names << line.name;
    const QString shown = QStringLiteral("趋势图：") + names.join(QStringLiteral("、"));
    // A first time of 0 stands for a history without readings, which has no span to show.
    if (history.firstTimeMs() == 0)
        return shown + QStringLiteral("（本次运行尚无读数）");
    const auto time = [](qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm:ss")); };
    return shown + QStringLiteral("（%1 至 %2）").arg(time(history.firstTimeMs()), time(history.lastTimeMs()));
}

} // namespace

// details() finds its file through m_links, so m_links has to be initialised before m_details.
ReportController::ReportController(const ReportLinks& links, QPushButton* cmdReport,
                                   const SerialNumberController& serials, QObject* parent)
    : QObject(parent)
    , m_links(links)
    , m_complete(links.readings.sensors())
    , m_details(details())
{
    connect(cmdReport, &QPushButton::clicked, this, &ReportController::makeReport);
    connect(&serials, &SerialNumberController::serialsReadBack, this, &ReportController::readBack);
}

void ReportController::readBack(int address, int channel, const QStringList& serials)
{
    // Keyed by channel: a new read-back replaces the earlier one, together with its address and
    // time.
    m_readBacks[channel] = ReadBackRecord{address, channel, serials, m_links.clock()};
}

QString ReportController::detailsPath() const
{
    return QDir(m_links.settingsFolder).filePath(ReportDetailsFileName());
}

ReportDetails ReportController::details() const
{
    // None kept yet, or unreadable: the fields start empty.
    QFile file(detailsPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ParseReportDetails(file.readAll());
}

QList<ReportBlock> ReportController::content() const
{
    // The report gets its readings from m_complete and not from m_links.readings, which gives only
    // the number of sensors here.
    Readings complete(m_links.readings.sensors());
    m_complete.fill(complete);
    ReportFacts facts;
    facts.details = m_details;
    facts.limits = m_links.limits();
    facts.made = m_links.clock();
    facts.toolVersion = m_links.toolVersion;
    facts.comm = m_links.comm;
    facts.module = m_links.module;
    facts.deviceAddress = m_links.deviceAddress();
    facts.shownChannels = m_links.shownChannels;
    facts.decimalPoint = QLocale::system().decimalPoint();
    facts.chartCaption = ChartCaption(m_links.history, m_links.trendSelection());
    return CommissioningReport(facts, complete, m_readBacks);
}

QByteArray ReportController::pdf() const
{
    return ReportPdf(content(), AppTitle() + QLatin1Char(' ') + m_links.toolVersion,
                     [this](QPainter& painter, const QRectF& target) { drawChart(painter, target); });
}

void ReportController::drawChart(QPainter& painter, const QRectF& target) const
{
    QGraphicsScene scene;
    auto* chart = new QChart; // the scene's
    scene.addItem(chart);
    // Declared after the scene, so it is destroyed before the scene deletes the chart it works on.
    TrendChart trend(m_links.history, chart);
    const QFont font = ReportFont(8);
    chart->legend()->setFont(font);
    for (QAbstractAxis* axis : chart->axes()) {
        axis->setLabelsFont(font);
        axis->setTitleFont(font);
    }
    trend.setSelection(m_links.trendSelection());
    chart->resize(kChartSize);
    trend.refresh();
    // Which line is which: the legend is laid out when the event loop gets
    // to it, which it does not before the scene is drawn here.
    chart->legend()->setVisible(true);
    if (QGraphicsLayout* layout = chart->layout())
        layout->activate();
    // render() keeps the proportions: a target 450 wide and 400 high takes the chart at half size,
    // 450 by 280.
    scene.render(&painter, target, QRectF(QPointF(0, 0), kChartSize));
}

void ReportController::makeReport()
{
    // Read afresh from the file, so the dialog starts from what was last kept on disk.
    QStringList values = ReportDetailsValues(details());
    if (!m_links.files.dialogs().askTexts(QStringLiteral("调试报告信息"), ReportDetailsLabels(), values))
        return;
    m_details = ReportDetailsFrom(values);
    // The file is written only when the entries differ from it. A failure to keep them is told,
    // but the report goes on with the values entered, as content() takes them from m_details.
    if (!(m_details == details())) {
        if (const Status kept = WriteFileReplacing(detailsPath(), ReportDetailsBytes(m_details)); !kept)
            m_links.files.dialogs().tell(kept.refusal());
    }
    const QString path = m_links.files.ask(QStringLiteral("保存调试报告"), ReportFileName(m_links.clock()),
                                           QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral("pdf"));
    // Without a path no report is made, though the details entered above stay in place for the
    // next one.
    if (path.isEmpty())
        return;
    if (m_links.files.write(path, pdf()))
        m_links.files.dialogs().message(
            QStringLiteral("调试报告已保存到“%1”。").arg(QDir::toNativeSeparators(path)), SystemNoticeTitle());
}

} // namespace kx
