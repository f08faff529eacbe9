#include "ui/data/datawindow.h"

#include "core/acquisition/readings.h"
#include "ui/data/copytableview.h"
#include "ui/data/readingmodels.h"
#include "ui/shell/controls.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

namespace kx {

namespace {
QLabel* LegendLabel(QWidget* parent, const QString& text, const QColor& background, const QColor& foreground)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; padding: 1px 6px; }")
                             .arg(background.isValid() ? background.name() : QStringLiteral("transparent"),
                                  foreground.isValid() ? foreground.name() : QStringLiteral("palette(text)")));
    return label;
}

void SetUpTable(CopyTableView* table, const QString& name)
{
    table->setObjectName(name);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}
} // namespace

DataWindow::DataWindow(const Readings& readings, int shownChannels, QWidget* owner)
    : QWidget(owner, Qt::Window)
    , m_dataModel(new SensorTableModel(readings, shownChannels, this))
    , m_summaryModel(new ChannelSummaryModel(readings, shownChannels, this))
    , m_data(new CopyTableView(this))
    , m_summary(new CopyTableView(this))
    , m_topBar(new QHBoxLayout)
{
    setObjectName(QStringLiteral("frmData"));
    setWindowTitle(QStringLiteral("数据表"));
    resize(TwipsToPixels(15000), TwipsToPixels(10500));

    SetUpTable(m_data, QStringLiteral("tblData"));
    m_data->setModel(m_dataModel);
    m_data->horizontalHeader()->setDefaultSectionSize(m_data->fontMetrics().horizontalAdvance(QStringLiteral("-255.35")) + 24);

    SetUpTable(m_summary, QStringLiteral("tblSummary"));
    m_summary->setModel(m_summaryModel);
    m_summary->verticalHeader()->hide();
    m_summary->horizontalHeader()->setStretchLastSection(true);
    m_summary->resizeColumnsToContents();

    m_topBar->addWidget(LegendLabel(this, QStringLiteral("未接线"), NotWiredBackground(), QColor()));
    m_topBar->addWidget(LegendLabel(this, QStringLiteral("未识别"), NotRecognisedBackground(), QColor()));
    m_topBar->addWidget(LegendLabel(this, QStringLiteral("灰色：上次完整读取未刷新的值"), QColor(), StaleText()));
    m_topBar->addStretch(1);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_data);
    splitter->addWidget(m_summary);
    splitter->setChildrenCollapsible(false);
    // The summary shows every channel; the sensors take the rest.
    const int summaryHeight = m_summary->horizontalHeader()->sizeHint().height()
                              + m_summary->verticalHeader()->defaultSectionSize() * m_summaryModel->rowCount()
                              + 2 * m_summary->frameWidth() + m_summary->horizontalScrollBar()->sizeHint().height();
    splitter->setSizes({height() - summaryHeight, summaryHeight});
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_topBar);
    layout->addWidget(splitter, 1);
}

void DataWindow::showChannel(int channel, int k)
{
    show();
    raise();
    activateWindow();
    const int column = channel - 1;
    if (column < 0 || column >= m_dataModel->columnCount())
        return;
    const QModelIndex at = m_dataModel->index(k >= 0 ? k : 0, column);
    if (k >= 0)
        m_data->setCurrentIndex(at);
    else
        m_data->selectColumn(column);
    m_data->scrollTo(at);
    m_summary->selectRow(column);
}

} // namespace kx
