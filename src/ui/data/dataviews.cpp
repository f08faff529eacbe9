#include "ui/data/dataviews.h"

#include "core/acquisition/readings.h"
#include "ui/acquisition/acquisitioncontroller.h"
#include "ui/acquisition/displaygrid.h"
#include "ui/data/datawindow.h"
#include "ui/data/gridwatcher.h"
#include "ui/data/recordingcontroller.h"
#include "ui/shell/controls.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>

namespace kx {

namespace {
// The band below the buttons of Frame11 is free: the buttons end at 885,
// the frame's border at 1215. The timer label and box stand above the check
// box, "单次" above the button; the band under "循环" and "停止" stays free.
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
    , m_readings(std::make_unique<Readings>(links.grid.sensors()))
{
    QWidget* band = dataPage->findChild<QGroupBox*>(QStringLiteral("Frame11"));
    if (!band)
        qFatal("the page has no Frame11");
    m_chkRecord = MakeCheckBox(band, QStringLiteral("chkRecord"), QStringLiteral("记录数据"), 240, kBandTop, 2235,
                               kBandHeight);
    m_cmdDataTable = MakeButton(band, QStringLiteral("cmdDataTable"), QStringLiteral("数据表"), 2880, kBandTop, 1335,
                                kBandHeight);

    AcquisitionController& acquisition = links.acquisition;
    m_recording = std::make_unique<RecordingController>(
        m_chkRecord, QDir(links.settingsFolder).filePath(QStringLiteral("records")),
        RecordingController::Links{
            links.dialogs,
            [&acquisition] { return acquisition.passRunning() || acquisition.singleReadWaiting(); },
            [this] { return now(); }});
    m_gridWatcher = std::make_unique<GridWatcher>(
        links.grid, *m_readings, [this](int group, int k) { openDataWindow(group, k); });

    Readings* readings = m_readings.get();
    connect(&acquisition, &AcquisitionController::groupBlanked, readings, &Readings::blank);
    connect(&acquisition, &AcquisitionController::readingDecoded, this, &DataViews::decoded);
    connect(&acquisition, &AcquisitionController::passStarted, readings, &Readings::passStarted);
    connect(&acquisition, &AcquisitionController::passFinished, readings, &Readings::passFinished);
    connect(m_cmdDataTable, &QPushButton::clicked, this, [this] { openDataWindow(); });
}

DataViews::~DataViews() = default;

QDateTime DataViews::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void DataViews::decoded(const ChannelReading& reading)
{
    if (!m_clock) {
        m_readings->record(reading);
        m_recording->record(reading);
        return;
    }
    ChannelReading stamped = reading;
    stamped.time = m_clock();
    m_readings->record(stamped);
    m_recording->record(stamped);
}

DataWindow& DataViews::dataWindow()
{
    if (!m_dataWindow)
        m_dataWindow = std::make_unique<DataWindow>(*m_readings, m_links.grid.channelCount(), m_links.window);
    return *m_dataWindow;
}

void DataViews::openDataWindow(int channel, int k)
{
    dataWindow().showChannel(channel, k);
}

} // namespace kx
