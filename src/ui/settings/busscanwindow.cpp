/*
 * Lets the operator scan a range of bus addresses, watch the modules that answer appear in a table
 * and take them over as the module list. startScan checks the input and starts m_scanner, whose
 * signals then drive the window: probing moves the bar, found adds a row, and finished frees the
 * controls and reports the end. m_found holds the result between these steps, and useModules
 * writes its addresses to disk before changing the list in use.
 */
#include "ui/settings/busscanwindow.h"

#include "core/common/atomicfile.h"
#include "core/settings/modulelist.h"
#include "link/commport.h"
#include "ui/shell/statusview.h"
#include "ui/acquisition/temperaturecycles.h"
#include "ui/shell/controls.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/texts.h"

#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace kx {

namespace {
// The cap on the width, five digits and a margin of 12 pixels, keeps the box from stretching
// across the row. It does not limit what can be typed; startScan has the text checked.
QLineEdit* AddressBox(QWidget* parent, const QString& name, int address)
{
    auto* box = new QLineEdit(QString::number(address), parent);
    box->setObjectName(name);
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    return box;
}
} // namespace

// Qt::Window makes this a window of its own although it has a parent, and the owner still deletes
// it.
BusScanWindow::BusScanWindow(const BusScanLinks& links, QWidget* owner)
    : QWidget(owner, Qt::Window)
    , m_links(links)
    , m_scanner(links.link)
{
    setObjectName(QStringLiteral("frmBusScan"));
    setWindowTitle(QStringLiteral("扫描总线"));
    resize(520, 480);
    // The controls must exist before the connections below, which take the buttons as senders.
    buildControls();
    connect(m_start, &QPushButton::clicked, this, &BusScanWindow::startScan);
    connect(m_stop, &QPushButton::clicked, this, &BusScanWindow::stopScan);
    connect(m_use, &QPushButton::clicked, this, &BusScanWindow::useModules);
    // The bar counts addresses done, not the address itself: with a minimum of 0, three done put
    // it at 3 wherever the range starts.
    connect(&m_scanner, &BusScan::probing, this, [this](int address, int done, qint64 leftMs) {
        m_progress->setValue(m_progress->minimum() + done);
        m_progress->setFormat(ScanProgressText(address, leftMs));
    });
    connect(&m_scanner, &BusScan::found, this, [this](const FoundModule& module) {
        m_found.add(module);
        m_table->scrollToBottom();
    });
    connect(&m_scanner, &BusScan::finished, this, [this](BusScan::End end, int lastAddress) {
        // The controls are set free before the end is reported, since showEnd may put up a message
        // and the scan is already over by then.
        showScanning(false);
        showEnd(end, lastAddress);
    });
    showScanning(false);
}

void BusScanWindow::buildControls()
{
    m_first = AddressBox(this, QStringLiteral("txtScanFirst"), kScanLowest);
    m_last = AddressBox(this, QStringLiteral("txtScanLast"), kScanHighest);
    m_start = MakeButton(this, QStringLiteral("cmdScanStart"), QStringLiteral("开始扫描"));
    m_stop = MakeButton(this, QStringLiteral("cmdScanStop"), QStringLiteral("停止扫描"));
    m_use = MakeButton(this, QStringLiteral("cmdUseModules"), QStringLiteral("使用这些模块"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("prgScan"));
    m_progress->setTextVisible(true);
    m_progress->setFormat(QString());
    // A new QProgressBar stands below its minimum, which counts as not started; this puts it at
    // zero.
    m_progress->setValue(m_progress->minimum());
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tblModules"));
    // The view does not take ownership of the model, which stays a member of this window.
    m_table->setModel(&m_found);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("起始地址"), this));
    range->addWidget(m_first);
    range->addSpacing(12);
    range->addWidget(new QLabel(QStringLiteral("结束地址"), this));
    range->addWidget(m_last);
    range->addStretch(1);
    range->addWidget(m_start);
    range->addWidget(m_stop);
    auto* foot = new QHBoxLayout;
    foot->addStretch(1);
    foot->addWidget(m_use);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addWidget(m_progress);
    // The stretch of 1 gives the table the spare height when the window grows.
    layout->addWidget(m_table, 1);
    layout->addLayout(foot);
    layout->activate(); // the places, also while the window has not been opened
}

// show does nothing for a window that is already visible, so raise and activateWindow are what
// bring it forward from behind another.
void BusScanWindow::open()
{
    show();
    raise();
    activateWindow();
}

void BusScanWindow::showScanning(bool scanning)
{
    m_start->setEnabled(!scanning);
    m_first->setEnabled(!scanning);
    m_last->setEnabled(!scanning);
    m_stop->setEnabled(scanning);
    // Worked out at the moment of the call and not when rows arrive, so this has to run once the
    // scan has ended. With no module found the button stays off.
    m_use->setEnabled(!scanning && m_found.rowCount() > 0);
}

// The checks come before any change, so a bad range or a closed port leaves the cycles running and
// the modules of the previous scan in the table.
void BusScanWindow::startScan()
{
    if (m_scanner.running())
        return;
    const Result<ScanRange> range = ParseScanRange(m_first->text(), m_last->text());
    if (!range)
        return m_links.dialogs.tell(range.refusal());
    if (!m_links.link.port().portOpen())
        return m_links.dialogs.tell(QStringLiteral("串口未打开，无法扫描总线。请先在“仪器设置”页打开串口。"));
    // The scan has the line to itself: no cycle sends between its probes.
    m_links.cycles.stopCycles();
    m_found.clear();
    m_progress->setRange(0, range->count());
    m_progress->setValue(0);
    // Set before the scanner starts, so that a signal raised during start finds the bar and
    // buttons ready and a later call here cannot undo what it showed.
    showScanning(true);
    m_links.status.showResultLine(QStringLiteral("正在扫描总线…"), false);
    m_scanner.start(*range);
}

// Reports how the scan ended. A stopped or aborted scan leaves the bar where it was, so it shows
// how far the range was covered; Done fills it to the maximum.
void BusScanWindow::showEnd(BusScan::End end, int lastAddress)
{
    const int found = m_found.rowCount();
    switch (end) {
    case BusScan::End::Done:
        m_progress->setValue(m_progress->maximum());
        m_progress->setFormat(QStringLiteral("扫描完成，找到 %1 个模块").arg(found));
        // The status frame tells the scan's outcome, not its last empty probe.
        m_links.status.showResultLine(QStringLiteral("扫描结束：发现 %1 个模块").arg(found), false);
        break;
    case BusScan::End::Stopped:
        m_progress->setFormat(QStringLiteral("扫描已在地址 %1 停止，找到 %2 个模块").arg(lastAddress).arg(found));
        m_links.status.showResultLine(QStringLiteral("扫描已停止：发现 %1 个模块").arg(found), false);
        break;
    case BusScan::End::PortClosed:
        m_progress->setFormat(QStringLiteral("串口已关闭，扫描在地址 %1 中止").arg(lastAddress));
        m_links.status.showResultLine(QStringLiteral("扫描中止：串口已关闭"), true);
        m_links.dialogs.tell(QStringLiteral("串口已关闭，扫描在地址 %1 中止。").arg(lastAddress));
        break;
    // This end gets no text and no message; the finished handler has already reset the buttons.
    case BusScan::End::Closing:
        break;
    }
}

void BusScanWindow::stopScan()
{
    m_scanner.stop();
}

void BusScanWindow::useModules()
{
    const QList<int> addresses = m_found.addresses();
    // The button is off while the table is empty, but the method is public and can be called
    // directly. An empty list would otherwise replace the saved one.
    if (addresses.isEmpty())
        return m_links.dialogs.tell(QStringLiteral("没有找到应答的模块，模块列表未更改。"));
    const QString path = QDir(m_links.settingsFolder).filePath(QString::fromLatin1(ModuleListFileName()));
    // The file goes first: if writing fails, the list in use and the count box keep their old
    // values and still agree with each other.
    if (const Status written = WriteFileReplacing(path, ModuleListLine(addresses)); !written)
        return m_links.dialogs.tell(written.refusal());
    m_links.modules.setAddresses(addresses);
    m_links.txtModuleNum->setText(QString::number(addresses.size()));
    m_links.dialogs.message(QStringLiteral("模块列表保存成功，共 %1 个模块").arg(addresses.size()), SystemNoticeTitle());
}

void BusScanWindow::closeEvent(QCloseEvent* event)
{
    // Closing hides the window without deleting it, as no delete-on-close is set here, so a scan
    // would otherwise go on unseen. The modules found so far are still in the table at the next
    // open.
    m_scanner.stop();
    QWidget::closeEvent(event);
}

} // namespace kx
