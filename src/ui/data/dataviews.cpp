/*
 * Connects the temperature readers to the stores, the record file, the windows and the report. A
 * decoded reading goes to the recording and the store by module, and when the grid shows it, also
 * to the grid's store, the history and the report. The windows are made at first use, so limits,
 * staleness and search mismatches are kept here and given to the data window both when it is made
 * and when they change.
 */
#include "ui/data/dataviews.h"

#include "core/acquisition/modulereadings.h"
#include "core/acquisition/readings.h"
#include "core/acquisition/trendhistory.h"
#include "core/protocol/replycheck.h"
#include "core/records/recordline.h"
#include "core/settings/settingsfile.h"
#include "link/linkmaster.h"
#include "ui/acquisition/acquisitioncontroller.h"
#include "ui/acquisition/displaygrid.h"
#include "ui/data/copytableview.h"
#include "ui/data/datawindow.h"
#include "ui/data/exportfiles.h"
#include "ui/data/gridwatcher.h"
#include "ui/data/limitswindow.h"
#include "ui/data/readingmodels.h"
#include "ui/data/recordingcontroller.h"
#include "ui/data/reportcontroller.h"
#include "ui/data/trendchart.h"
#include "ui/data/trendwindow.h"
#include "ui/serials/serialnumbercontroller.h"
#include "ui/shell/controls.h"
#include "ui/shell/dialogs.h"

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
// The band ends at 915 + 270 = 1185, so it keeps 30 to the buttons above and 30 to the border
// below.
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

// Until a reading of the grid is decoded, the last address is the module's default, so the report
// has an address to ask for from the start.
DataViews::DataViews(const DataViewLinks& links, QWidget* dataPage)
    : m_links(links)
    , m_lastAddress(links.module.DefaultAddress)
    , m_readings(std::make_unique<Readings>(links.grid.sensors()))
    , m_modules(std::make_unique<ModuleReadings>(links.grid.sensors()))
    , m_history(std::make_unique<TrendHistory>(links.grid.sensors()))
    , m_exports(std::make_unique<ExportFiles>(links.dialogs, links.settingsFolder))
{
    // This comes first because the recording is given the check box and the report its button.
    placeButtons(dataPage);
    // A limits file that cannot be loaded does not stop the start: m_limits keeps its initial
    // value and the operator is told the reason.
    if (const Result<AlarmLimits> limits = LoadAlarmLimits(LimitsWindow::filePath(links.settingsFolder)); limits)
        m_limits = *limits;
    else
        links.dialogs.tell(limits.refusal() + QStringLiteral("\n报警限值未载入，可在数据表的“报警限值…”中重新设置。"));
    AcquisitionController& acquisition = links.acquisition;
    // The first callback is true while a pass runs or a single read waits. The second asks now()
    // at each call, so a clock set after construction still counts.
    m_recording = std::make_unique<RecordingController>(
        m_chkRecord, QDir(links.settingsFolder).filePath(QStringLiteral("records")),
        RecordingController::Links{
            links.dialogs,
            [&acquisition] { return acquisition.passRunning() || acquisition.singleReadWaiting(); },
            [this] { return now(); }});
    m_gridWatcher = std::make_unique<GridWatcher>(
        links.grid, *m_readings, [this](int group, int k) { openDataWindow(group, k); });
    // The trend selection, last address, time and limits are passed as callbacks because they
    // change after this point. While no trend window has been made, the selection is a default
    // one.
    m_report = std::make_unique<ReportController>(
        ReportLinks{*m_exports, *m_readings, *m_history, links.comm, links.module, links.grid.channelCount(),
                    links.toolVersion,
                    [this] { return m_trendWindow ? m_trendWindow->trend().selection() : TrendSelection{}; },
                    [this] { return m_lastAddress; }, [this] { return now(); }, links.settingsFolder,
                    [this] { return m_limits; }},
        m_cmdReport, links.serialNumbers);
    follow(acquisition);
    connect(&links.link, &LinkMaster::finished, this, &DataViews::exchanged);
    connect(&links.serialNumbers, &SerialNumberController::searchCounted, this,
            [this](int address, const QList<ChannelCount>& counts) { searchCounted(address, counts); });
    // The paused caption depends on the check mark as well as on the cycle, so it is worked out
    // again at each toggle.
    connect(m_chkRecord, &QCheckBox::toggled, this, &DataViews::showRecordPause);
}

void DataViews::placeButtons(QWidget* dataPage)
{
    // The controls have no place without this frame, so qFatal ends the program instead of going
    // on with a null parent.
    QWidget* band = dataPage->findChild<QGroupBox*>(QStringLiteral("Frame11"));
    if (!band)
        qFatal("the page has no Frame11");
    m_chkRecord = MakeCheckBox(band, QStringLiteral("chkRecord"), QStringLiteral("记录数据"), 240, kBandTop, 2235,
                               kBandHeight);
    // The three buttons are 1335 wide and start 1560 apart, at 2880, 4440 and 6000, which leaves
    // 225 between them.
    m_cmdDataTable = MakeButton(band, QStringLiteral("cmdDataTable"), QStringLiteral("数据表"), 2880, kBandTop, 1335,
                                kBandHeight);
    m_cmdTrend = MakeButton(band, QStringLiteral("cmdTrend"), QStringLiteral("趋势图"), 4440, kBandTop, 1335,
                            kBandHeight);
    m_cmdReport = MakeButton(band, QStringLiteral("cmdReport"), QStringLiteral("生成报告"), 6000, kBandTop, 1335,
                             kBandHeight);
    connect(m_cmdDataTable, &QPushButton::clicked, this, [this] { openDataWindow(); });
    // Opens the trend without choosing sensors; openTrendOfDataWindow() is the way that passes on
    // a choice.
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
    // The store itself is the receiver of these three connections, so they end when it is
    // destroyed.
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
        // A whole pass refreshed what the stop left stale.
        if (complete)
            showStale(false);
    });
    connect(&acquisition, &AcquisitionController::cycleStopped, this, [this] {
        m_readings->cycleStopped();
        m_modules->cycleStopped();
        setCycleStopped(true);
    });
    connect(&acquisition, &AcquisitionController::cycleStarted, this, [this] { setCycleStopped(false); });
}

void DataViews::setCycleStopped(bool stopped)
{
    // The two flags end differently. A whole pass after the stop clears m_valuesStale, but
    // m_cycleStopped stays set until the cycle starts again, so the check box can still say paused
    // when the values are fresh. Starting the cycle clears both at once, before its first pass is
    // complete.
    m_cycleStopped = stopped;
    showStale(stopped);
    showRecordPause();
}

void DataViews::showStale(bool stale)
{
    // Kept even while there is no data window; dataWindow() applies it when it makes one.
    m_valuesStale = stale;
    if (m_dataWindow)
        m_dataWindow->setValuesStale(stale);
}

// The recording stays on while the cycle is stopped: it records the next
// read, by hand or of the cycle started again, without the operator
// checking the box anew. The box says that nothing comes meanwhile.
void DataViews::showRecordPause()
{
    const bool paused = m_cycleStopped && m_chkRecord->isChecked();
    m_chkRecord->setText(paused ? QStringLiteral("记录数据（已暂停）") : QStringLiteral("记录数据"));
    m_chkRecord->setToolTip(paused ? QStringLiteral("循环已停止，记录随之暂停；再次读取时继续记录。") : QString());
}

// A temperature read that got no reply, or one that failed the check, is a
// line of the record: without it a gap in the file says nothing.
void DataViews::exchanged(const LinkExchange& exchange)
{
    const QByteArray& frame = exchange.request.frame;
    // Lets through only a temperature request that ended as Answered with a verdict that is not
    // ok; a good reply is left to decoded(). The size is checked because bytes 0 and 2 of the
    // frame are read below.
    if (exchange.request.kind != RequestKind::Temperature || exchange.end != RequestEnd::Answered
        || exchange.reply.verdict.ok() || frame.size() < 3)
        return;
    // The cast to quint8 matters where char is signed: a byte 0xFA would otherwise become -6
    // instead of 250.
    const int channel = quint8(frame.at(2));
    if (channel < 1 || channel > Readings::kChannels)
        return;
    m_recording->record(FailedRead{quint8(frame.at(0)), channel, StatusName(exchange.reply.verdict), now()});
}

void DataViews::searchCounted(int address, const QList<ChannelCount>& counts)
{
    // Creates the entry of the address when there is none yet. Only the channels named in this
    // search change; the others keep the result of an earlier one. With 40 sensors set, finding 39
    // on channel 3 stores 3 -> 39, and a later search that finds 40 removes it again.
    QMap<int, int>& mismatched = m_searchMismatches[address];
    for (const ChannelCount& count : counts) {
        if (count.found == m_links.module.SensorsPerChannel)
            mismatched.remove(count.channel);
        else
            mismatched.insert(count.channel, count.found);
    }
    // An address left without mismatches has to go, or planMismatchText() would write a line for
    // it that names no channel. After the removal the reference above is dangling and must not be
    // used.
    if (mismatched.isEmpty())
        m_searchMismatches.remove(address);
    if (m_dataWindow)
        m_dataWindow->setPlanMismatch(planMismatchText());
}

// "搜索与设定不符（设备地址1）：通道3 发现 39 个，设定 40 个", a line per module.
QString DataViews::planMismatchText() const
{
    // QMap iterates in ascending key order, so the lines are sorted by address and the channels
    // within a line by number.
    QStringList lines;
    for (auto module = m_searchMismatches.cbegin(); module != m_searchMismatches.cend(); ++module) {
        QList<ChannelCount> counts;
        for (auto it = module->cbegin(); it != module->cend(); ++it)
            counts.append({it.key(), it.value()});
        lines << QStringLiteral("搜索与设定不符（设备地址%1）：%2")
                     .arg(module.key())
                     .arg(PlanMismatchText(counts, m_links.module.SensorsPerChannel));
    }
    return lines.join(QLatin1Char('\n'));
}

void DataViews::setLimits(const AlarmLimits& limits)
{
    // Stored before the signal goes out, so that a slot calling limits() gets the new values.
    m_limits = limits;
    if (m_dataWindow)
        m_dataWindow->setLimits(limits);
    emit limitsChanged(limits);
}

LimitsWindow& DataViews::limitsWindow()
{
    if (!m_limitsWindow) {
        m_limitsWindow = std::make_unique<LimitsWindow>(m_links.dialogs, m_links.settingsFolder,
                                                        m_links.grid.channelCount(), m_links.window);
        connect(m_limitsWindow.get(), &LimitsWindow::saved, this, &DataViews::setLimits);
    }
    return *m_limitsWindow;
}

// Defined here because the header only declares the types held by the unique_ptrs, and deleting
// them needs the complete types.
DataViews::~DataViews() = default;

QDateTime DataViews::now() const
{
    // Without a set clock this is the system time of the call.
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

// Every reply is recorded and kept by its module; the grid's readings, its
// trend and the report follow only what the grid shows.
void DataViews::decoded(const ChannelReading& reading)
{
    // Copied so that a set clock can replace the decoder's time. The clock is asked once, so the
    // recording and the stores get the same time for one reading.
    ChannelReading stamped = reading;
    if (m_clock)
        stamped.time = m_clock();
    m_recording->record(stamped);
    m_modules->record(stamped);
    // In a round of every module, a reading of a module the grid does not show ends here, so
    // m_lastAddress stays that of the grid's module.
    if (!stamped.inGrid)
        return;
    m_lastAddress = stamped.address;
    m_readings->record(stamped);
    m_history->record(stamped);
    // The report hears of the reading last, when the stores it refers to have already been given
    // it.
    m_report->decoded(stamped);
}

DataWindow& DataViews::dataWindow()
{
    // The window is brought up to the state gathered before it existed: limits, mismatch text and
    // the stale mark. Anything new that the window shows needs the same two routes, one here and
    // one at each change.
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
            // The readers are switched together with the view, so that the other modules are asked
            // once their values can be shown.
            m_links.acquisition.setAllModules(on);
            button->setEnabled(!on);
        });
        auto* limits = new QPushButton(QStringLiteral("报警限值…"), m_dataWindow.get());
        limits->setObjectName(QStringLiteral("cmdLimits"));
        m_dataWindow->topBar()->addWidget(limits);
        connect(limits, &QPushButton::clicked, this, [this] { limitsWindow().open(m_limits); });
        m_dataWindow->setLimits(m_limits);
        m_dataWindow->setPlanMismatch(planMismatchText());
        m_dataWindow->setValuesStale(m_valuesStale);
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
    // The cells say which sensor they show, in the table by channels and in
    // the list by temperature alike.
    const CopyTableView* table = dataWindow().tblData();
    QList<SensorRef> cells;
    for (const QModelIndex& index : table->selectionModel()->selectedIndexes()) {
        // Several selected cells can belong to one sensor, such as the columns of one row in the
        // list by temperature. Each sensor is taken once, in the order of the selection.
        const SensorRef cell{index.data(kSensorChannelRole).toInt(), index.data(kSensorIndexRole).toInt()};
        if (!cells.contains(cell))
            cells.append(cell);
    }
    // The channel of the current cell goes along for the case of an empty choice; with no current
    // cell it is channel 1.
    const QModelIndex current = table->currentIndex();
    trendWindow().showSensors(cells, current.isValid() ? current.data(kSensorChannelRole).toInt() : 1);
}

void DataViews::openDataWindow(int channel, int k)
{
    // The default arguments, channel 0 and k -1, bring the window to the front without selecting
    // anything.
    dataWindow().showChannel(channel, k);
}

} // namespace kx
