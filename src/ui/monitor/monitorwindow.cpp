#include "ui/monitor/monitorwindow.h"

#include "core/common/atomicfile.h"
#include "core/monitor/linkmonitor.h"
#include "ui/shell/controls.h"
#include "ui/shell/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <utility>
#include <QTableView>
#include <QVBoxLayout>

namespace kx {

namespace {
// Draws each cell's text from a cache of laid-out texts: a table that takes
// new rows a few times a second repaints its rows each time, and laying the
// same texts out again would cost more than all the rest of the painting.
// The text is clipped to its cell; the result of a fault is red.
class CachedTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = std::exchange(opt.text, QString());
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget); // background, selection, focus
        if (text.isEmpty())
            return;
        const QStaticText& laidOut = cached(text, opt.font);
        const bool selected = opt.state & QStyle::State_Selected;
        QColor colour = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        if (index.data(TrafficModel::FaultRole).toBool())
            colour = Qt::red;
        const QRect cell = opt.rect.adjusted(kMargin, 0, -kMargin, 0);
        const qreal top = cell.top() + (cell.height() - laidOut.size().height()) / 2;
        const qreal left = (opt.displayAlignment & Qt::AlignRight) ? cell.right() + 1 - laidOut.size().width()
                                                                    : qreal(cell.left());
        painter->save();
        painter->setClipRect(cell);
        painter->setFont(opt.font);
        painter->setPen(colour);
        painter->drawStaticText(QPointF(left, top), laidOut);
        painter->restore();
    }

private:
    static constexpr int kMargin = 3;
    static constexpr int kCacheSize = 4096;

    const QStaticText& cached(const QString& text, const QFont& font) const
    {
        auto found = m_cache.constFind(text);
        if (found != m_cache.constEnd())
            return *found;
        if (m_cache.size() >= kCacheSize)
            m_cache.clear();
        QStaticText laidOut(text);
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
        laidOut.prepare(QTransform(), font);
        return *m_cache.insert(text, laidOut);
    }

    mutable QHash<QString, QStaticText> m_cache;
};

// A table that repaints only what it shows: fixed row heights, no sizing
// to contents, no sorting.
QTableView* Table(QWidget* parent, const QString& name, QAbstractItemModel* model)
{
    auto* table = new QTableView(parent);
    table->setObjectName(name);
    table->setModel(model);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideRight);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->horizontalHeader()->setHighlightSections(false);
    return table;
}
} // namespace

MonitorWindow::MonitorWindow(LinkMonitor& monitor, Dialogs& dialogs, const QString& folder, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_monitor(monitor)
    , m_dialogs(dialogs)
    , m_folder(folder)
{
    setObjectName(QStringLiteral("frmMonitor"));
    setWindowTitle(QStringLiteral("通讯监视"));
    resize(960, 640);

    m_traffic = Table(this, QStringLiteral("tblTraffic"), &monitor.traffic());
    m_traffic->verticalHeader()->hide();
    QHeaderView* header = m_traffic->horizontalHeader();
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const int cjk = fontMetrics().horizontalAdvance(QChar(0x901A));
    header->resizeSection(TrafficModel::Time, 14 * digit);
    header->resizeSection(TrafficModel::Direction, 3 * cjk);
    header->resizeSection(TrafficModel::Content, 14 * cjk);
    header->resizeSection(TrafficModel::Result, 9 * cjk);
    header->resizeSection(TrafficModel::Elapsed, 6 * cjk);
    // The data takes what is left; the whole bytes are in its tool tip.
    header->setSectionResizeMode(TrafficModel::Data, QHeaderView::Stretch);
    m_traffic->setItemDelegate(new CachedTextDelegate(m_traffic));

    m_stats = Table(this, QStringLiteral("tblLinkStats"), &monitor.stats());
    m_stats->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_stats->setSelectionMode(QAbstractItemView::NoSelection);
    m_stats->setMaximumHeight(9 * m_stats->verticalHeader()->defaultSectionSize());

    m_stray = new QLabel(this);
    m_stray->setObjectName(QStringLiteral("lblStray"));
    m_stray->lower(); // a label stands beneath the controls
    m_pause = MakeButton(this, QStringLiteral("cmdPause"), QStringLiteral("暂停"));
    m_pause->setCheckable(true);
    QPushButton* clear = MakeButton(this, QStringLiteral("cmdClear"), QStringLiteral("清空"));
    QPushButton* save = MakeButton(this, QStringLiteral("cmdSave"), QStringLiteral("保存为 CSV"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_stray, 1);
    buttons->addWidget(m_pause);
    buttons->addWidget(clear);
    buttons->addWidget(save);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_traffic, 3);
    layout->addWidget(m_stats, 1);
    layout->addLayout(buttons);
    layout->activate(); // the places, also while the window has not been opened

    connect(m_pause, &QPushButton::toggled, this, [this](bool paused) {
        m_monitor.setPaused(paused);
        m_pause->setText(paused ? QStringLiteral("继续") : QStringLiteral("暂停"));
    });
    connect(clear, &QPushButton::clicked, &m_monitor, &LinkMonitor::clear);
    connect(save, &QPushButton::clicked, this, &MonitorWindow::saveCsv);
    connect(&m_monitor, &LinkMonitor::statsChanged, this, &MonitorWindow::showStray);
    // Whether the table was at its foot before rows came: then it follows them.
    connect(&m_monitor.traffic(), &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
        const QScrollBar* bar = m_traffic->verticalScrollBar();
        m_atBottom = bar->value() >= bar->maximum();
    });
    connect(&m_monitor, &LinkMonitor::rowsAppended, this, &MonitorWindow::followNewRows);
    showStray();
}

void MonitorWindow::open()
{
    m_monitor.flush();
    show();
    raise();
    activateWindow();
    m_traffic->scrollToBottom();
}

void MonitorWindow::showStray()
{
    const LinkStatsModel& stats = m_monitor.stats();
    const QString text = QStringLiteral("多余字节：%1 次，共 %2 字节").arg(stats.strayFrames()).arg(stats.strayBytes());
    if (text != m_stray->text())
        m_stray->setText(text);
}

void MonitorWindow::followNewRows()
{
    if (m_atBottom && isVisible())
        m_traffic->scrollToBottom();
}

void MonitorWindow::saveCsv()
{
    Dialogs::FileRequest request;
    request.title = QStringLiteral("保存通讯记录");
    request.folder = m_folder;
    request.fileName = m_lastFile;
    request.filter = QStringLiteral("CSV (*.csv)");
    request.confirmOverwrite = true;
    QString path = m_dialogs.saveFileName(request);
    if (path.isEmpty())
        return;
    // The dialog asked before replacing the name it returned; a name that
    // only now gets its ".csv" may stand for another file that exists.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".csv");
        if (QFileInfo::exists(path)
            && !m_dialogs.confirm(
                QStringLiteral("文件“%1”已存在，要替换它吗？").arg(QDir::toNativeSeparators(path)),
                windowTitle()))
            return;
    }
    m_lastFile = path;
    // What waits for the table goes into the file too (not while paused:
    // the file holds what the table shows).
    m_monitor.flush();
    if (const Status written = WriteFileReplacing(path, m_monitor.traffic().toCsv()); !written)
        m_dialogs.tell(written.refusal());
}

} // namespace kx
