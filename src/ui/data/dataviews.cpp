#include "ui/data/dataviews.h"

#include "core/acquisition/modulereadings.h"
#include "core/acquisition/readings.h"
#include "core/acquisition/trendhistory.h"
#include "core/settings/settingsfile.h"
#include "ui/acquisition/acquisitioncontroller.h"
#include "ui/acquisition/displaygrid.h"
#include "ui/data/copytableview.h"
#include "ui/data/datawindow.h"
#include "ui/data/exportfiles.h"
#include "ui/data/gridwatcher.h"
#include "ui/data/recordingcontroller.h"
#include "ui/data/reportcontroller.h"
#include "ui/data/trendchart.h"
#include "ui/data/trendwindow.h"
#include "ui/shell/controls.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace kx {

namespace {
// The band below the buttons of Frame11 is free: the buttons end at 885,
// the frame's border at 1215. The timer label and box stand above the check
// box, "单次" above "数据表", "循环" above "趋势图" and "停止" above "生成报告".
constexpr double kBandTop = 915;
constexpr double kBandHeight = 270;

QCheckBox* MakeCheckBox(QWidget* parent, const QString& name, const QString& caption, double left, double top,
                        double width, double height)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    PlaceTwips(box, left, top, width, height);
    return box;
}
} // namespace

DataViews::DataViews(const DataViewLinks& links, QWidget* dataPage)
    : m_links(links)
    , m_lastAddress(links.module.DefaultAddress)
    , m_readings(std::make_unique<Readings>(links.grid.sensors()))
    , m_modules(std::make_unique<ModuleReadings>(links.grid.sensors()))
    , m_history(std::make_unique<TrendHistory>(links.grid.sensors()))
    , m_exports(std::make_unique<ExportFiles>(links.dialogs, links.settingsFolder))
{
    placeButtons(dataPage);
    AcquisitionController& acquisition = links.acquisition;
    m_recording = std::make_unique<RecordingController>(
        m_chkRecord, QDir(links.settingsFolder).filePath(QStringLiteral("records")),
        RecordingController::Links{
            links.dialogs,
            [&acquisition] { return acquisition.passRunning() || acquisition.singleReadWaiting(); },
            [this] { return now(); }});
    m_gridWatcher = std::make_unique<GridWatcher>(
        links.grid, *m_readings, [this](int group, int k) { openDataWindow(group, k); });
    m_report = std::make_unique<ReportController>(
        ReportLinks{*m_exports, *m_readings, *m_history, links.comm, links.module, links.grid.channelCount(),
                    links.toolVersion,
                    [this] { return m_trendWindow ? m_trendWindow->trend().selection() : TrendSelection{}; },
                    [this] { return m_lastAddress; }, [this] { return now(); }, links.settingsFolder},
        m_cmdReport, links.serialNumbers);
    follow(acquisition);
}

void DataViews::placeButtons(QWidget* dataPage)
{
    QWidget* band = dataPage->findChild<QGroupBox*>(QStringLiteral("Frame11"));
    if (!band)
        qFatal("the page has no Frame11");
    m_chkRecord = MakeCheckBox(band, QStringLiteral("chkRecord"), QStringLiteral("记录数据"), 240, kBandTop, 2235,
                               kBandHeight);
    m_cmdDataTable = MakeButton(band, QStringLiteral("cmdDataTable"), QStringLiteral("数据表"), 2880, kBandTop, 1335,
                                kBandHeight);
    m_cmdTrend = MakeButton(band, QStringLiteral("cmdTrend"), QStringLiteral("趋势图"), 4440, kBandTop, 1335,
                            kBandHeight);
    m_cmdReport = MakeButton(band, QStringLiteral("cmdReport"), QStringLiteral("生成报告"), 6000, kBandTop, 1335,
                             kBandHeight);
    connect(m_cmdDataTable, &QPushButton::clicked, this, [this] { openDataWindow(); });
    connect(m_cmdTrend, &QPushButton::clicked, this, [this] {
        TrendWindow& trend = trendWindow();
        trend.show();
        trend.raise();
        trend.activateWindow();
    });
}

// The stores hear what the readers do: a blanked group, each reply decoded
// and the start and end of each pass, and in a round of every module the
// same of each module.
void DataViews::follow(AcquisitionController& acquisition)
{
    Readings* readings = m_readings.get();
    ModuleReadings* modules = m_modules.get();
    connect(&acquisition, &AcquisitionController::moduleChannelAsked, modules, &ModuleReadings::blank);
    connect(&acquisition, &AcquisitionController::modulePassStarted, modules, &ModuleReadings::passStarted);
    connect(&acquisition, &AcquisitionController::modulePassFinished, modules, &ModuleReadings::passFinished);
    connect(&acquisition, &AcquisitionController::groupBlanked, this, [this](int group) {
        m_readings->blank(group);
        m_history->blank(group);
    });
    connect(&acquisition, &AcquisitionController::readingDecoded, this, &DataViews::decoded);
    connect(&acquisition, &AcquisitionController::passStarted, readings, &Readings::passStarted);
    connect(&acquisition, &AcquisitionController::passFinished, this, [this](bool complete) {
        m_readings->passFinished(complete);
        m_history->passFinished();
    });
}

DataViews::~DataViews() = default;

QDateTime DataViews::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

// Every reply is recorded and kept by its module; the grid's readings, its
// trend and the report follow only what the grid shows.
void DataViews::decoded(const ChannelReading& reading)
{
    ChannelReading stamped = reading;
    if (m_clock)
        stamped.time = m_clock();
    m_recording->record(stamped);
    m_modules->record(stamped);
    if (!stamped.inGrid)
        return;
    m_lastAddress = stamped.address;
    m_readings->record(stamped);
    m_history->record(stamped);
    m_report->decoded(stamped);
}

DataWindow& DataViews::dataWindow()
{
    if (!m_dataWindow) {
        m_dataWindow = std::make_unique<DataWindow>(DataWindowSources{*m_readings, *m_modules, m_links.modules},
                                                    m_links.grid.channelCount(), m_links.window);
        auto* button = new QPushButton(QStringLiteral("趋势图"), m_dataWindow.get());
        button->setObjectName(QStringLiteral("cmdDataTrend"));
        m_dataWindow->topBar()->addWidget(button);
        connect(button, &QPushButton::clicked, this, &DataViews::openTrendOfDataWindow);
        // The trend follows the grid's module: its cells are not those of
        // another module.
        connect(m_dataWindow.get(), &DataWindow::allModulesToggled, this, [this, button](bool on) {
            m_links.acquisition.setAllModules(on);
            button->setEnabled(!on);
        });
    }
    return *m_dataWindow;
}

TrendWindow& DataViews::trendWindow()
{
    if (!m_trendWindow)
        m_trendWindow = std::make_unique<TrendWindow>(*m_history, m_links.grid.channelCount(), *m_exports,
                                                      m_links.window);
    return *m_trendWindow;
}

void DataViews::openTrendOfDataWindow()
{
    const CopyTableView* table = dataWindow().tblData();
    QList<SensorRef> cells;
    for (const QModelIndex& index : table->selectionModel()->selectedIndexes())
        cells.append(SensorRef{index.column() + 1, index.row()});
    const QModelIndex current = table->currentIndex();
    trendWindow().showSensors(cells, current.isValid() ? current.column() + 1 : 1);
}

void DataViews::openDataWindow(int channel, int k)
{
    dataWindow().showChannel(channel, k);
}

} // namespace kx
