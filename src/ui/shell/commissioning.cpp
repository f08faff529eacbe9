/*
 * Creates the serial memory window and the heat map window and ties them to buttons added to
 * existing frames. The memory window is made in the constructor; the heat map has to wait for
 * attachDataViews, since it needs the readings and limits of the data views. From then on the heat
 * map follows the station box and the limits, and a sensor chosen in it is shown in the trend
 * window.
 */
#include "ui/shell/commissioning.h"

#include "core/common/boxnumber.h"
#include "core/serials/memoryplan.h"
#include "core/settings/settingsfile.h"
#include "ui/data/dataviews.h"
#include "ui/data/datawindow.h"
#include "ui/data/heatmapwindow.h"
#include "ui/data/trendwindow.h"
#include "ui/serials/importcontroller.h"
#include "ui/serials/memoryfiles.h"
#include "ui/serials/memorywindow.h"
#include "ui/serials/serialspage.h"
#include "ui/shell/controls.h"
#include "ui/shell/dialogs.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace kx {

CommissioningWindows::CommissioningWindows(const CommissioningLinks& links, QObject* parent)
    : QObject(parent)
    , m_links(links)
    , m_files(std::make_unique<DialogFileChooser>(links.dialogs))
{
    const ImportController& importer = links.importer;
    const SerialsUi& serials = links.serials;
    const ModuleSettings& module = links.module;
    // The function at the end reads the boxes at each call, so it uses the address and channel
    // typed at that moment; text that gives no byte counts as 0. It refers to the importer, the
    // boxes and the module settings themselves, which must therefore outlive its use.
    MemoryWindowLinks memory{links.link, links.cycles, links.dialogs, *m_files, links.settingsFolder, module,
                             [&importer, &serials, &module] {
                                 // The module and channel the import writes to, as its boxes say.
                                 const int address = BoxByte(serials.txtInputAddid->text(), Rounding::Floor, {}).valueOr(0);
                                 const int channel = BoxByte(serials.txtObjChannelID->text(), Rounding::Floor, {}).valueOr(0);
                                 return ImportedMemory(importer.imported(), address, channel, module.SensorsPerChannel);
                             }};
    m_memory = new MemoryWindow(memory, links.owner);

    // In the free space of Frame16: right of the address and channel boxes,
    // and below "自动导入" and "停止导入".
    QWidget* frame = serials.cmdWriteAllSn->parentWidget();
    QPushButton* open = MakeButton(frame, QStringLiteral("cmdMemory"), QStringLiteral("序列号存储…"), 7320, 600, 1215, 495);
    QPushButton* verify = MakeButton(frame, QStringLiteral("cmdVerifyImport"), QStringLiteral("校验导入结果"), 5760,
                                     3360, 2775, 420);
    SetDescription(verify, QStringLiteral("读回模块存储器，与导入的序列号逐个位置比较"));
    connect(open, &QPushButton::clicked, m_memory, &MemoryWindow::open);
    // With m_memory as context the connection ends together with that window.
    connect(verify, &QPushButton::clicked, m_memory, [this] {
        m_memory->open();
        m_memory->verifyImported();
    });
}

CommissioningWindows::~CommissioningWindows()
{
    // Deleted here, not left to the owner, because m_files is destroyed after this body and the
    // memory window was given *m_files. The heat map may still be null, which delete permits.
    delete m_heatMap;
    delete m_memory;
}

// To be called once: a further call would add a second button and window, and m_heatMap would lose
// track of the first.
void CommissioningWindows::attachDataViews(DataViews& views)
{
    // Evaluated anew at every edit of the station box. While the text gives no byte, for example
    // when the box is empty, the module's default address is used.
    const auto shown = [this] {
        return int(BoxByte(m_links.txtStationID->text(), Rounding::HalfEven, {}).valueOr(quint8(m_links.module.DefaultAddress)));
    };
    // The data views keep the limits (Limits.set, edited from the data window).
    m_limits = views.limits();
    m_heatMap = new HeatMapWindow(views.readings(), shown(), m_limits, m_links.module.ChannelCount, m_links.owner);
    connect(&views, &DataViews::limitsChanged, this, &CommissioningWindows::setLimits);
    connect(m_links.txtStationID, &QLineEdit::textChanged, m_heatMap, [this, shown] { m_heatMap->setAddress(shown()); });
    auto* open = new QPushButton(QStringLiteral("热力图"), &views.dataWindow());
    open->setObjectName(QStringLiteral("cmdHeatMap"));
    views.dataWindow().topBar()->addWidget(open);
    connect(open, &QPushButton::clicked, m_heatMap, &HeatMapWindow::open);
    // The data views are captured by reference and must exist as long as sensors can be chosen.
    connect(m_heatMap, &HeatMapWindow::sensorChosen, this, [&views](const SensorRef& sensor) {
        views.trendWindow().showSensors({sensor}, sensor.channel);
    });
}

void CommissioningWindows::setLimits(const AlarmLimits& limits)
{
    m_limits = limits;
    // Null until attachDataViews has run, which then replaces m_limits with the limits of the data
    // views.
    if (m_heatMap)
        m_heatMap->setLimits(limits);
}

} // namespace kx
