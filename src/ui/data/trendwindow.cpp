/*
 * Keeps a chart window in step with a growing history without redrawing for each sample. The radio
 * buttons, the channel box and the two show functions each build a TrendSelection and pass it to
 * select(), which matches the controls to it and hands it to the chart. Selections, zooms and new
 * samples set m_dirty; refreshNow() alone clears it and draws, and only while the window is
 * visible. What changes while it is hidden therefore waits for showEvent().
 */
#include "ui/data/trendwindow.h"

#include "core/acquisition/trendhistory.h"
#include "ui/data/exportfiles.h"
#include "ui/data/trendchart.h"
#include "ui/shell/controls.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kx {

namespace {
// While reads come in the chart is drawn at most this often.
constexpr int kRefreshMs = 1000;

const QString kHint = QStringLiteral("拖动鼠标框选放大，右键缩小，“复原”显示全部。");
} // namespace

TrendWindow::TrendWindow(const TrendHistory& history, int shownChannels, ExportFiles& files, QWidget* owner)
    : QWidget(owner, Qt::Window)
    , m_history(history)
    , m_files(files)
    , m_trend(nullptr)
    , m_view(new QChartView(new QChart, this))
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("frmTrend"));
    setWindowTitle(QStringLiteral("趋势图"));
    resize(TwipsToPixels(14000), TwipsToPixels(9000));

    m_view->setObjectName(QStringLiteral("chartTrend"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setRubberBand(QChartView::RectangleRubberBand);
    m_trend = new TrendChart(history, m_view->chart(), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildBar(shownChannels));
    layout->addWidget(m_view, 1);

    m_timer->setSingleShot(true);
    m_timer->setInterval(kRefreshMs);
    connect(m_timer, &QTimer::timeout, this, &TrendWindow::refreshNow);
    connect(&history, &TrendHistory::appended, this, &TrendWindow::appended);
    // A new range is drawn at once, after the zoom has set both axes.
    connect(m_trend, &TrendChart::zoomed, this, [this] {
        m_dirty = true;
        QMetaObject::invokeMethod(this, &TrendWindow::refreshNow, Qt::QueuedConnection);
    });
    // The controls must exist by now, since select() sets them. The window is still hidden, so
    // nothing is drawn and m_dirty stays set for the first showing.
    select(TrendSelection{});
}

TrendWindow::~TrendWindow() = default;

QWidget* TrendWindow::buildBar(int shownChannels)
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    m_optSensors = new QRadioButton(QStringLiteral("传感器"), bar);
    m_optSensors->setObjectName(QStringLiteral("optSensors"));
    m_optChannel = new QRadioButton(QStringLiteral("通道统计"), bar);
    m_optChannel->setObjectName(QStringLiteral("optChannel"));
    m_cboChannel = new QComboBox(bar);
    m_cboChannel->setObjectName(QStringLiteral("cboChannel"));
    // At least one entry, even for a count of 0, so that currentData() yields a channel. The
    // number is kept as item data, which showChannel() searches.
    for (int channel = 1; channel <= std::max(shownChannels, 1); ++channel)
        m_cboChannel->addItem(QStringLiteral("通道%1").arg(channel), channel);
    m_cmdResetZoom = new QPushButton(QStringLiteral("复原"), bar);
    m_cmdResetZoom->setObjectName(QStringLiteral("cmdResetZoom"));
    m_cmdSavePng = new QPushButton(QStringLiteral("保存图片"), bar);
    m_cmdSavePng->setObjectName(QStringLiteral("cmdSavePng"));
    m_lblNote = new QLabel(kHint, bar);
    m_lblNote->setObjectName(QStringLiteral("lblTrendNote"));
    for (QWidget* control : std::initializer_list<QWidget*>{m_optSensors, m_optChannel, m_cboChannel,
                                                             m_cmdResetZoom, m_cmdSavePng, m_lblNote})
        row->addWidget(control);
    row->addStretch(1);

    // These signals come from the operator, not from setChecked() or setCurrentIndex(), so
    // select() can set the controls without calling modeChosen() again.
    connect(m_optSensors, &QRadioButton::clicked, this, &TrendWindow::modeChosen);
    connect(m_optChannel, &QRadioButton::clicked, this, &TrendWindow::modeChosen);
    connect(m_cboChannel, &QComboBox::activated, this, &TrendWindow::modeChosen);
    connect(m_cmdResetZoom, &QPushButton::clicked, this, [this] {
        m_trend->resetZoom();
        m_dirty = true;
        refreshNow();
    });
    connect(m_cmdSavePng, &QPushButton::clicked, this, &TrendWindow::savePicture);
    return bar;
}

void TrendWindow::showSensors(const QList<SensorRef>& cells, int channel)
{
    const ChosenSensors chosen = ChooseSensors(cells);
    if (chosen.sensors.isEmpty())
        return showChannel(channel);
    // Kept for modeChosen(), which returns to these sensors after a channel was shown. Both
    // members are set before select(), which reads them for the button and the note.
    m_sensors = chosen.sensors;
    m_dropped = chosen.dropped;
    TrendSelection selection;
    selection.mode = TrendSelection::Mode::Sensors;
    selection.sensors = m_sensors;
    select(selection);
    present();
}

void TrendWindow::showChannel(int channel)
{
    // A channel the box does not list leaves the box as it is, and the selection is read from the
    // box, so the two agree: with entries 1 to 4 standing at 2, a call for 7 shows channel 2.
    const int index = m_cboChannel->findData(channel);
    if (index >= 0)
        m_cboChannel->setCurrentIndex(index);
    TrendSelection selection;
    selection.channel = m_cboChannel->currentData().toInt();
    select(selection);
    present();
}

void TrendWindow::present()
{
    show();
    raise();
    activateWindow();
}

void TrendWindow::modeChosen()
{
    TrendSelection selection;
    if (m_optSensors->isChecked() && !m_sensors.isEmpty()) {
        selection.mode = TrendSelection::Mode::Sensors;
        selection.sensors = m_sensors;
    } else {
        selection.channel = m_cboChannel->currentData().toInt();
    }
    select(selection);
}

void TrendWindow::select(const TrendSelection& selection)
{
    const bool sensors = selection.mode == TrendSelection::Mode::Sensors;
    m_optSensors->setEnabled(!m_sensors.isEmpty());
    // The two buttons share a parent and so exclude each other: the one set to true clears the
    // other.
    m_optSensors->setChecked(sensors);
    m_optChannel->setChecked(!sensors);
    m_cboChannel->setEnabled(!sensors);
    m_lblNote->setText(sensors && m_dropped > 0
                           ? QStringLiteral("只显示前%1个传感器，另选的%2个未显示。").arg(kMaxTrendSensors).arg(m_dropped)
                           : kHint);
    m_trend->setSelection(selection);
    m_dirty = true;
    if (isVisible())
        refreshNow();
}

void TrendWindow::appended(int channel)
{
    if (!m_trend->shows(channel))
        return;
    // A running timer is not restarted, so a steady stream cannot put off the drawing: samples at
    // 0, 300 and 900 ms give one draw at about 1000 ms.
    m_dirty = true;
    if (isVisible() && !m_timer->isActive())
        m_timer->start();
}

void TrendWindow::refreshNow()
{
    // This draw covers what a waiting timer would have drawn; the next sample starts a full
    // interval.
    m_timer->stop();
    if (!m_dirty || !isVisible())
        return;
    // Cleared before drawing, so that a change flagged during refresh() is kept for the next one.
    m_dirty = false;
    m_trend->refresh();
}

void TrendWindow::showEvent(QShowEvent* event)
{
    // Before the window is mapped, so it opens where it is put.
    placeOnOwnersScreen();
    QWidget::showEvent(event);
    refreshNow();
}

void TrendWindow::placeOnOwnersScreen()
{
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen* screen = owner ? owner->screen() : this->screen();
    if (!screen)
        return;
    // Room for the frame the window system adds, which is not known before
    // the window is first mapped.
    const QMargins frame = m_placed ? QMargins(geometry().left() - frameGeometry().left(),
                                               geometry().top() - frameGeometry().top(),
                                               frameGeometry().right() - geometry().right(),
                                               frameGeometry().bottom() - geometry().bottom())
                                    : QMargins(8, 32, 8, 8);
    // With the assumed frame, a free area of 1920 by 1040 at 0,0 leaves 1904 by 1000 at 8,32 for
    // the window's contents.
    const QRect room = screen->availableGeometry().marginsRemoved(frame);
    if (m_placed && room.contains(geometry()))
        return;
    // Shrinking to the room first keeps the lower bound of both clamps below from exceeding the
    // upper one, which std::clamp requires.
    QRect placed(QPoint(), geometry().size().boundedTo(room.size()));
    placed.moveCenter(owner ? owner->geometry().center() : room.center());
    // QRect::right() is left + width - 1, hence the + 1: in a room from 8 to 1911, a window 900
    // wide can start at 1012 at most and then ends at 1911.
    placed.moveLeft(std::clamp(placed.left(), room.left(), room.right() - placed.width() + 1));
    placed.moveTop(std::clamp(placed.top(), room.top(), room.bottom() - placed.height() + 1));
    setGeometry(placed);
    m_placed = true;
}

void TrendWindow::savePicture()
{
    const QString name = QStringLiteral("趋势图_%1.png").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    const QString path = m_files.ask(QStringLiteral("保存趋势图"), name, QStringLiteral("PNG 图片 (*.png)"),
                                     QStringLiteral("png"));
    if (path.isEmpty())
        return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Grabbed only after a path was chosen, so the picture has the zoom and the lines that the
    // view shows once the dialog has closed.
    m_view->grab().save(&buffer, "PNG");
    m_files.write(path, bytes);
}

} // namespace kx
