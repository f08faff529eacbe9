/*
 * Shows temperatures in two tables, the sensors above and a summary below. The check boxes and the
 * module list decide which readings are shown and how: the sensor model is built anew at each such
 * change, while the summary model is replaced only when its kind changes. The limits are kept in
 * the window and given to each model as it is made. Changes in the sensor model start a timer that
 * refreshes the line of limit figures.
 */
#include "ui/data/datawindow.h"

#include "core/acquisition/limitcheck.h"
#include "core/acquisition/modulereadings.h"
#include "core/acquisition/readings.h"
#include "core/settings/modulelist.h"
#include "ui/data/copytableview.h"
#include "ui/data/modulesummarymodel.h"
#include "ui/data/readingmodels.h"
#include "ui/data/sensorlistmodel.h"
#include "ui/shell/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace kx {

namespace {
QLabel* LegendLabel(QWidget* parent, const QString& text, const QColor& background, const QColor& foreground)
{
    auto* label = new QLabel(text, parent);
    // An invalid colour means that none was asked for: the background is then transparent and the
    // text takes the palette's colour.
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
    // The height follows the font, with 6 pixels to spare, and is fixed so that rows cannot be
    // dragged to another size. Word wrap is off because a row holds one line.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

QLabel* LineLabel(QWidget* parent, const QString& name, const QString& style)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Lets the operator mark the text with the mouse and copy it.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}
} // namespace

DataWindow::DataWindow(const DataWindowSources& sources, int shownChannels, QWidget* owner)
    : QWidget(owner, Qt::Window)
    , m_sources(sources)
    , m_channels(shownChannels)
    , m_data(new CopyTableView(this))
    , m_summary(new CopyTableView(this))
    , m_allModules(new QCheckBox(QStringLiteral("全部模块"), this))
    , m_module(new QComboBox(this))
    , m_sortByTemperature(new QCheckBox(QStringLiteral("按温度排序"), this))
    , m_topBar(new QHBoxLayout)
    , m_stale(LineLabel(this, QStringLiteral("lblStale"), QStringLiteral("QLabel { color: red; }")))
    , m_limitSummary(LineLabel(this, QStringLiteral("lblLimitSummary"), QString()))
    , m_plan(LineLabel(this, QStringLiteral("lblPlan"), QStringLiteral("QLabel { color: red; }")))
    , m_summaryUpdate(new QTimer(this))
{
    setObjectName(QStringLiteral("frmData"));
    setWindowTitle(QStringLiteral("数据表"));
    resize(TwipsToPixels(15000), TwipsToPixels(10500));

    SetUpTable(m_data, QStringLiteral("tblData"));
    // The columns fit the sample text in the font in use, plus 24 pixels for the margins.
    m_data->horizontalHeader()->setDefaultSectionSize(m_data->fontMetrics().horizontalAdvance(QStringLiteral("-255.35")) + 24);
    SetUpTable(m_summary, QStringLiteral("tblSummary"));
    m_summary->verticalHeader()->hide();
    m_summary->horizontalHeader()->setStretchLastSection(true);
    // The interval stays at 0, so the timer fires once the pending events are done. Starting it
    // again while it waits only restarts it, so a burst of changes leads to one new summary.
    m_summaryUpdate->setSingleShot(true);
    connect(m_summaryUpdate, &QTimer::timeout, this, &DataWindow::updateLimitSummary);
    m_stale->setText(QStringLiteral("循环已停止，数据未刷新"));
    m_stale->hide();
    m_plan->hide();
    m_sortByTemperature->setObjectName(QStringLiteral("chkSortByTemperature"));
    // Both tables need their models before the height of the summary is computed below, which asks
    // for the row count. It also runs before the check boxes are connected, so nothing else builds
    // models during construction.
    showModels();

    m_allModules->setObjectName(QStringLiteral("chkAllModules"));
    m_module->setObjectName(QStringLiteral("cboModule"));
    m_module->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    fillModules();
    m_topBar->addWidget(m_allModules);
    m_topBar->addWidget(m_module);
    m_topBar->addWidget(m_sortByTemperature);
    m_topBar->addSpacing(12);
    m_topBar->addWidget(LegendLabel(this, QStringLiteral("未接线"), NotWiredBackground(), QColor()));
    m_topBar->addWidget(LegendLabel(this, QStringLiteral("未识别"), NotRecognisedBackground(), QColor()));
    m_topBar->addWidget(LegendLabel(this, QStringLiteral("无读数"), NoReadingBackground(), QColor()));
    m_topBar->addWidget(LegendLabel(this, QStringLiteral("超上限"), AboveLimitBackground(), QColor()));
    m_topBar->addWidget(LegendLabel(this, QStringLiteral("超下限"), BelowLimitBackground(), QColor()));
    m_topBar->addWidget(LegendLabel(this, QStringLiteral("灰色：上次完整读取未刷新的值"), QColor(), StaleText()));
    m_topBar->addStretch(1);
    // The list is filled first because showModels() reads the chosen module from it. The signal
    // goes out last, when the window already shows the new state.
    connect(m_allModules, &QCheckBox::toggled, this, [this](bool on) {
        fillModules();
        showModels();
        emit allModulesToggled(on);
    });
    connect(m_module, &QComboBox::currentIndexChanged, this, &DataWindow::showModels);
    connect(m_sortByTemperature, &QCheckBox::toggled, this, &DataWindow::showDataModel);
    connect(&sources.list, &ModuleList::changed, this, [this] {
        fillModules();
        showModels();
    });

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_data);
    splitter->addWidget(m_summary);
    splitter->setChildrenCollapsible(false);
    // The summary shows every channel; the sensors take the rest.
    const int summaryHeight = m_summary->horizontalHeader()->sizeHint().height()
                              + m_summary->verticalHeader()->defaultSectionSize() * m_summary->model()->rowCount()
                              + 2 * m_summary->frameWidth() + m_summary->horizontalScrollBar()->sizeHint().height();
    splitter->setSizes({height() - summaryHeight, summaryHeight});
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_topBar);
    layout->addWidget(m_stale);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_limitSummary);
    layout->addWidget(m_plan);
}

int DataWindow::shownModule() const
{
    // 0 stands for the readings of the grid. It is also the answer when all modules are wanted but
    // the list is empty.
    if (!m_allModules->isChecked() || m_module->currentIndex() < 0)
        return 0;
    return m_module->currentData().toInt();
}

void DataWindow::fillModules()
{
    // The chosen address is remembered so that it survives the refill. An empty box gives 0 here;
    // an address no longer in the list falls back to the first entry.
    const int shown = m_module->currentData().toInt();
    // Clearing and adding entries would otherwise emit currentIndexChanged and build models from a
    // half-filled list. The slots that call this therefore call showModels() themselves
    // afterwards.
    const QSignalBlocker quiet(m_module);
    m_module->clear();
    for (int address : m_sources.list.addresses())
        m_module->addItem(QStringLiteral("设备地址 %1").arg(address), address);
    const int again = m_module->findData(shown);
    m_module->setCurrentIndex(again >= 0 ? again : 0);
    m_module->setEnabled(m_allModules->isChecked() && m_module->count() > 0);
}

void DataWindow::setModel(CopyTableView* table, QAbstractItemModel* model)
{
    // A view does not delete its former model or selection model when it gets a new one, so both
    // are fetched before the change. They are deleted after it, when the view no longer refers to
    // them. At the first call the model is null, which delete accepts.
    QAbstractItemModel* old = table->model();
    QItemSelectionModel* oldSelection = table->selectionModel();
    table->setModel(model);
    delete oldSelection;
    delete old;
}

const Readings& DataWindow::shownReadings() const
{
    const int module = shownModule();
    return module == 0 ? m_sources.grid : m_sources.modules.of(module);
}

void DataWindow::showDataModel()
{
    const bool sorted = m_sortByTemperature->isChecked();
    // Off before the change of model, so that the table by channels has no header sorting and the
    // list is not sorted before its indicator is set.
    m_data->setSortingEnabled(false);
    if (sorted) {
        auto* list = new SensorListModel(shownReadings(), m_channels);
        list->setLimits(m_limits);
        setModel(m_data, new SensorSortModel(list, this));
        // The hottest first.
        m_data->horizontalHeader()->setSortIndicator(SensorListModel::Value, Qt::DescendingOrder);
        // Switching sorting on sorts at once by the section the indicator names, so the indicator
        // has to be set before this.
        m_data->setSortingEnabled(true);
    } else {
        auto* table = new SensorTableModel(shownReadings(), m_channels, this);
        table->setLimits(m_limits);
        setModel(m_data, table);
    }
    // The list by temperature has no row headers on show, and a copy from it leaves them out as
    // well, since copySelection() asks whether the header is hidden.
    m_data->verticalHeader()->setVisible(!sorted);
    // These connections end with the model they belong to, so each new model needs its own.
    connect(m_data->model(), &QAbstractItemModel::dataChanged, m_summaryUpdate, qOverload<>(&QTimer::start));
    connect(m_data->model(), &QAbstractItemModel::layoutChanged, m_summaryUpdate, qOverload<>(&QTimer::start));
    // A new model does not announce its first contents through the two signals above, so the line
    // is written directly.
    updateLimitSummary();
}

void DataWindow::showModels()
{
    showDataModel();
    // With an empty module list the summary stays by channels, in step with shownModule(), which
    // then gives 0.
    const bool everyModule = m_allModules->isChecked() && !m_sources.list.addresses().isEmpty();
    if (everyModule && !qobject_cast<ModuleSummaryModel*>(m_summary->model())) {
        auto* summary = new ModuleSummaryModel(m_sources.modules, m_sources.list, m_channels, this);
        summary->setLimits(m_limits);
        setModel(m_summary, summary);
    } else if (!everyModule && !qobject_cast<ChannelSummaryModel*>(m_summary->model())) {
        auto* summary = new ChannelSummaryModel(m_sources.grid, m_channels, this);
        summary->setLimits(m_limits);
        setModel(m_summary, summary);
    } else {
        // The summary already has the right kind of model. It is left alone, which keeps its
        // selection and column widths.
        return;
    }
    m_summary->resizeColumnsToContents();
}

void DataWindow::setLimits(const AlarmLimits& limits)
{
    m_limits = limits;
    // The summary holds one of two kinds of model, and whichever it is keeps its place and gets
    // the new limits.
    if (auto* summary = qobject_cast<ModuleSummaryModel*>(m_summary->model()))
        summary->setLimits(limits);
    else if (auto* channels = qobject_cast<ReadingsModel*>(m_summary->model()))
        channels->setLimits(limits);
    // The sensor model is built anew with the new limits, which also rewrites the limit figures
    // but drops the selection in that table.
    showDataModel();
}

void DataWindow::updateLimitSummary()
{
    const QString decimalPoint = QLocale::system().decimalPoint();
    // The tally covers the readings on show, so with all modules checked it is that of the chosen
    // module and not of the grid.
    const LimitTally tally = TallyLimits(shownReadings(), m_channels, m_limits);
    m_limitSummary->setText(QStringLiteral("报警限值：%1。%2")
                                .arg(LimitsText(m_limits, m_channels, decimalPoint), TallyText(tally, decimalPoint)));
}

void DataWindow::setPlanMismatch(const QString& text)
{
    m_plan->setText(text);
    // A hidden label takes no room in the layout, so the line appears only when there is something
    // to say.
    m_plan->setVisible(!text.isEmpty());
}

void DataWindow::setValuesStale(bool stale)
{
    m_stale->setVisible(stale);
}

void DataWindow::showChannel(int channel, int k)
{
    // A channel's column is in the table by channels.
    m_sortByTemperature->setChecked(false);
    show();
    raise();
    activateWindow();
    const int column = channel - 1;
    // Taken only now because unchecking the sort box above can replace the model. Channel 0 gives
    // column -1 and ends here, with the window shown and nothing selected.
    QAbstractItemModel* model = m_data->model();
    if (column < 0 || column >= model->columnCount())
        return;
    // k counts from 0: channel 3 with k 5 makes the cell in row 5, column 2 current. A negative k
    // selects the whole column and scrolls to its top.
    const QModelIndex at = model->index(k >= 0 ? k : 0, column);
    if (k >= 0)
        m_data->setCurrentIndex(at);
    else
        m_data->selectColumn(column);
    m_data->scrollTo(at);
    // Only the summary by channels has a row per channel. In the summary by modules the same row
    // number would mark some module.
    if (shownModule() == 0)
        m_summary->selectRow(column);
}

} // namespace kx
