/*
 * Tests what two table models show of one shared Readings store, and what a selection of their
 * cells becomes as text on the clipboard. The data tables describe a history as a list of steps;
 * Run plays it into the store in order, and the test then asks the models for texts, colours and
 * tool tips. Replies in these histories go through the real decoder, so a row states raw registers
 * and the expected text. The remaining tests cover the count and range of change signals, the
 * headers and the copied text.
 */
#include "core/acquisition/readings.h"
#include "core/protocol/crc16.h"
#include "ui/data/copytableview.h"
#include "ui/data/readingmodels.h"

#include <QApplication>
#include <QClipboard>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

using namespace kx;

namespace {

// The milliseconds matter to the expected texts: the models show whole seconds, cut and not
// rounded, so 12:01:36.500 in kSecond has to appear as 12:01:36.
const QDateTime kFirst(QDate(2026, 12, 15), QTime(12, 1, 33, 250));
const QDateTime kSecond(QDate(2026, 12, 15), QTime(12, 1, 36, 500));

// One event of the readers: a blanked group, a decoded reply, or the start
// or end of a pass.
struct Step {
    enum Kind { Blank, Reply, PassStart, PassEnd, PassBroken } kind;
    // Counted from 1, as in Readings. It stays 0 for the pass steps, where Run does not look at
    // it.
    int channel = 0;
    QVector<quint16> registers;
    QDateTime time;
};
using Steps = QList<Step>;

Step Blank(int channel) { return {Step::Blank, channel, {}, {}}; }
Step Reply(int channel, const QDateTime& time, const QVector<quint16>& registers)
{
    // The fields follow the order of Step, registers before time, while the parameters take the
    // time first.
    return {Step::Reply, channel, registers, time};
}
const Step kPassStart{Step::PassStart, 0, {}, {}};
const Step kPassEnd{Step::PassEnd, 0, {}, {}};
const Step kPassBroken{Step::PassBroken, 0, {}, {}}; // a pass that did not ask every channel

// The registers a read of all `sensors` registers yields from a reply
// carrying `registers`, as the decoder takes them from the bytes.
QVector<quint16> Decoded(const QVector<quint16>& registers, int sensors)
{
    QByteArray reply("\x01\x03", 2);
    // The byte count is a single byte, so a list may hold at most 127 registers (254 bytes).
    reply.append(char(2 * registers.size()));
    for (quint16 r : registers) {
        // High byte first: 2369 is 0x0941 and goes out as 09 41.
        reply.append(char(r >> 8));
        reply.append(char(r & 0xFF));
    }
    // The count asked for may exceed the registers in the reply. That is how the rows with a short
    // reply arise: one register sent, three sensors expected.
    return TemperatureRegisters(WithCrc(reply), sensors);
}

// Plays the steps strictly in order. The result depends on it: a blank followed by a reply leaves
// a fresh value, while a reply followed by a blank leaves an empty cell.
void Run(Readings& readings, const Steps& steps)
{
    for (const Step& step : steps) {
        switch (step.kind) {
        case Step::Blank: readings.blank(step.channel); break;
        case Step::Reply:
            // The sensor count comes from the store under test, so the decoder is asked for as
            // many registers as a channel has there.
            readings.record(ChannelReading{1, step.channel, Decoded(step.registers, readings.sensors()), step.time});
            break;
        case Step::PassStart: readings.passStarted(); break;
        case Step::PassEnd: readings.passFinished(true); break;
        case Step::PassBroken: readings.passFinished(false); break;
        }
    }
}

// Three sensors a channel, four channels shown.
struct Models {
    // Has to stand before the two models: members are built in the order of declaration and
    // destroyed in reverse, so the store exists before the models take it and outlives them.
    Readings readings{3};
    SensorTableModel table{readings, 4};
    ChannelSummaryModel summary{readings, 4};

    // The channel counts from 1 and k from 0, so cell(4, 0) is row 0, column 3: the first sensor
    // of channel 4.
    QVariant cell(int channel, int k, int role = Qt::DisplayRole) const
    {
        return table.data(table.index(k, channel - 1), role);
    }
    // Here a channel is a row, not a column as in the sensor table: channel 2 is row 1.
    QString figure(int channel, int column) const
    {
        return summary.data(summary.index(channel - 1, column), Qt::DisplayRole).toString();
    }
};

// A stored value is shown with the grid's decimal point.
QString Local(const char* text)
{
    // With a decimal comma "23.69" becomes "23,69". Every dot in the text is replaced, so it must
    // not contain one with another meaning.
    return QString::fromUtf8(text).replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}

} // namespace

// Lets QTest carry a Steps in a data column. The macro specialises a Qt template and so has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Steps)

class TestReadingModels : public QObject {
    Q_OBJECT
private slots:
    // QTest runs the slot ending in _data first and then calls the test of the same name once for
    // each row, so the two must keep matching names, column names and column types.
    void sensorCells_data();
    void sensorCells();
    void channelSummary_data();
    void channelSummary();
    void oneChangeSignalPerReplyBlankAndPass();
    void headers();
    void copiedSelection_data();
    void copiedSelection();
    void ctrlCCopiesTheSelection();
};

void TestReadingModels::sensorCells_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("grey");
    QTest::addColumn<QString>("toolTip");

    // One register per kind of cell: k = 0 is 23.69 ℃, k = 1 not wired, k = 2 not recognised. The
    // rows below pick the kind by their k.
    const Step reply = Reply(4, kFirst, {2369, 0xBAD2, 0xB492});
    // An invalid colour, which is also what an empty QVariant converts to, so it stands for a cell
    // to which the model gives no background.
    const QColor none;
    QTest::newRow("never read") << Steps{} << 0 << "" << none << false << "温度组4 1#：尚未读取";
    QTest::newRow("normal") << Steps{reply} << 0 << Local("23.69") << none << false
                            << Local("温度组4 1#：23.69 ℃（12:01:33）");
    QTest::newRow("not wired") << Steps{reply} << 1 << "未接线" << NotWiredBackground() << false
                               << "温度组4 2#：未接线（12:01:33）";
    QTest::newRow("not recognised") << Steps{reply} << 2 << "未识别" << NotRecognisedBackground() << false
                                    << "温度组4 3#：未识别（12:01:33）";
    // The grid shows 0.00 for no valid reading; the table says what the module said.
    const Step noReading = Reply(4, kFirst, {0xFFFF, 0, 0xFFFF});
    QTest::newRow("no reading") << Steps{noReading} << 0 << "无读数" << NoReadingBackground() << false
                                << "温度组4 1#：无有效读数（12:01:33）";
    QTest::newRow("zero is a temperature") << Steps{noReading} << 1 << Local("0.00") << none << false
                                           << Local("温度组4 2#：0.00 ℃（12:01:33）");
    // The pass ends without an answer from channel 4. The blank is then lifted, and the old value
    // returns with its old time, marked as out of date.
    QTest::newRow("stale no reading") << Steps{noReading, kPassStart, Blank(4), kPassEnd} << 2 << "无读数"
                                      << NoReadingBackground() << true << "温度组4 3#：无有效读数（12:01:33，已过时）";
    QTest::newRow("blanked for a read") << Steps{reply, Blank(4)} << 0 << "" << none << false
                                        << "温度组4 1#：读取中";
    // A reply ends the blank of its own channel and no other: channel 4 stays empty although
    // channel 3 has answered since.
    QTest::newRow("blanked, another channel answers")
        << Steps{reply, Blank(4), Reply(3, kSecond, {100})} << 0 << "" << none << false << "温度组4 1#：读取中";
    QTest::newRow("refreshed by a complete pass")
        << Steps{reply, kPassStart, Blank(4), Reply(4, kSecond, {2400, 0xBAD2, 0xB492}), kPassEnd} << 0
        << Local("24.00") << none << false << Local("温度组4 1#：24.00 ℃（12:01:36）");
    QTest::newRow("channel failed in a complete pass: stale")
        << Steps{reply, kPassStart, Blank(4), kPassEnd} << 0 << Local("23.69") << none << true
        << Local("温度组4 1#：23.69 ℃（12:01:33，已过时）");
    QTest::newRow("stale not wired keeps its background")
        << Steps{reply, kPassStart, Blank(4), kPassEnd} << 1 << "未接线" << NotWiredBackground() << true
        << "温度组4 2#：未接线（12:01:33，已过时）";
    // The reply carries the first of three registers. Sensor 3 gets nothing new, so at the end of
    // the pass it falls back to what it held at 12:01:33.
    QTest::newRow("reply cut short in a complete pass: the rest is stale")
        << Steps{reply, kPassStart, Blank(4), Reply(4, kSecond, {2400}), kPassEnd} << 2 << "未识别"
        << NotRecognisedBackground() << true << "温度组4 3#：未识别（12:01:33，已过时）";
    QTest::newRow("reply cut short, pass still running: the rest is being read")
        << Steps{reply, kPassStart, Blank(4), Reply(4, kSecond, {2400})} << 2 << "" << none << false
        << "温度组4 3#：读取中";
    // Such a pass proves nothing about a silent channel, so the old value comes back without the
    // mark.
    QTest::newRow("channel failed in a pass that did not ask every channel: not stale")
        << Steps{reply, kPassStart, Blank(4), kPassBroken} << 0 << Local("23.69") << none << false
        << Local("温度组4 1#：23.69 ℃（12:01:33）");
    // Being missed by an earlier pass leaves no trace: a reply that comes after its end counts as
    // new.
    QTest::newRow("single read after a complete pass: fresh")
        << Steps{kPassStart, Blank(4), kPassEnd, reply} << 0 << Local("23.69") << none << false
        << Local("温度组4 1#：23.69 ℃（12:01:33）");
    // There is no earlier value to fall back to, so the cell returns to its first state and is not
    // grey.
    QTest::newRow("never answered, pass over") << Steps{kPassStart, Blank(4), kPassEnd} << 0 << "" << none << false
                                               << "温度组4 1#：尚未读取";
}

void TestReadingModels::sensorCells()
{
    QFETCH(Steps, steps);
    QFETCH(int, k);
    QFETCH(QString, text);
    QFETCH(QColor, background);
    QFETCH(bool, grey);
    QFETCH(QString, toolTip);
    Models m;
    Run(m.readings, steps);
    QCOMPARE(m.cell(4, k).toString(), text);
    QCOMPARE(m.cell(4, k, Qt::BackgroundRole).value<QColor>(), background);
    // Compares with the stale colour alone; for a cell that is not stale, any other foreground or
    // none passes.
    QCOMPARE(m.cell(4, k, Qt::ForegroundRole).value<QColor>() == StaleText(), grey);
    QCOMPARE(m.cell(4, k, Qt::ToolTipRole).toString(), toolTip);
}

void TestReadingModels::channelSummary_data()
{
    QTest::addColumn<Steps>("steps");
    // 已读, 正常, 未接线, 未识别, 无读数, 最低, 最高, 平均, 更新时间, 故障位置
    QTest::addColumn<QStringList>("figures");

    // Registers are signed hundredths: 65386 − 65536 = −150, so −1.50. The mean of the two
    // temperatures is (2369 − 150) / 2 = 1109.5 hundredths, rounded to 11.10; the unwired sensor
    // takes no part in it.
    const Step mixed = Reply(2, kFirst, {2369, 0xBAD2, 65386});
    const QStringList mixedFigures{"3", "2", "1", "0", "0", Local("-1.50"), Local("23.69"), Local("11.10"), "12:01:33", "2#"};
    QTest::newRow("never read") << Steps{} << QStringList{"0", "0", "0", "0", "0", "", "", "", "", ""};
    QTest::newRow("normal and not wired") << Steps{mixed} << mixedFigures;
    // 65533 and 65532 are −3 and −4 hundredths. Their mean, −3.5, must become −0.04; rounding half
    // up would give −0.03.
    QTest::newRow("mean rounds half away from zero, faults in order")
        << Steps{Reply(2, kFirst, {0xB492, 65533, 65532})}
        << QStringList{"3", "2", "0", "1", "0", Local("-0.04"), Local("-0.03"), Local("-0.04"), "12:01:33", "1#"};
    QTest::newRow("two faults") << Steps{Reply(2, kFirst, {0xBAD2, 100, 0xB492})}
                                << QStringList{"3", "1", "1", "1", "0", Local("1.00"), Local("1.00"), Local("1.00"),
                                               "12:01:33", "1#, 3#"};
    QTest::newRow("being read: nothing counts, the time stays")
        << Steps{mixed, Blank(2)} << QStringList{"0", "0", "0", "0", "0", "", "", "", "12:01:33", ""};
    // Once the pass is over the old values are back in the cells, and the figures are the same as
    // before the blank, time included.
    QTest::newRow("stale values count") << Steps{mixed, kPassStart, Blank(2), kPassEnd}
                                        << mixedFigures;
    QTest::newRow("a partial reply updates the time")
        << Steps{mixed, Blank(2), Reply(2, kSecond, {500})}
        << QStringList{"1", "1", "0", "0", "0", Local("5.00"), Local("5.00"), Local("5.00"), "12:01:36", ""};
    // No valid reading is counted on its own and stays out of the figures;
    // a sensor at 0 °C is an ordinary reading.
    QTest::newRow("no reading is not a temperature")
        << Steps{Reply(2, kFirst, {0xFFFF, 1000, 0xFFFF})}
        << QStringList{"3", "1", "0", "0", "2", Local("10.00"), Local("10.00"), Local("10.00"), "12:01:33", ""};
    // The zero takes part as the lowest value and in the mean: (0.00 + 10.00) / 2 = 5.00. The
    // third register does not.
    QTest::newRow("zero is") << Steps{Reply(2, kFirst, {0, 1000, 0xFFFF})}
                             << QStringList{"3", "2", "0", "0", "1", Local("0.00"), Local("10.00"), Local("5.00"),
                                            "12:01:33", ""};
    // Without a single temperature the lowest, highest and mean stay empty instead of showing
    // 0.00. The sensors still count as read, and they are not listed as faults.
    QTest::newRow("nothing but no reading") << Steps{Reply(2, kFirst, {0xFFFF, 0xFFFF, 0xFFFF})}
                                            << QStringList{"3", "0", "0", "0", "3", "", "", "", "12:01:33", ""};
}

void TestReadingModels::channelSummary()
{
    QFETCH(Steps, steps);
    QFETCH(QStringList, figures);
    Models m;
    Run(m.readings, steps);
    QCOMPARE(m.figure(2, ChannelSummaryModel::Channel), QStringLiteral("通道2"));
    QStringList shown;
    // Collects the columns in the order of the enum, so the expected list must follow it. A column
    // added before ColumnCount makes the lists differ in length and fails every row.
    for (int column = ChannelSummaryModel::Read; column < ChannelSummaryModel::ColumnCount; ++column)
        shown << m.figure(2, column);
    QCOMPARE(shown, figures);
}

// The views hear of a reply, a blank and a pass end once each, whatever the
// number of sensors: a cycle of 160 sensors a channel does not flood them.
void TestReadingModels::oneChangeSignalPerReplyBlankAndPass()
{
    // The registers are handed over directly below, because 160 of them would not fit the one-byte
    // count that Decoded writes.
    Readings readings(160);
    SensorTableModel table(readings, 10);
    ChannelSummaryModel summary(readings, 10);
    QSignalSpy tableSpy(&table, &QAbstractItemModel::dataChanged);
    QSignalSpy summarySpy(&summary, &QAbstractItemModel::dataChanged);

    readings.passStarted();
    readings.blank(7);
    readings.record(ChannelReading{1, 7, QVector<quint16>(160, 2000), kFirst});
    readings.passFinished(true);
    // Four calls but three signals: the start of a pass is not announced. This fixes the positions
    // used below: 0 is the blank, 1 the reply, 2 the end of the pass.
    QCOMPARE(tableSpy.count(), 3);
    QCOMPARE(summarySpy.count(), 3);
    // The reply's change spans the channel's column.
    QCOMPARE(tableSpy.at(1).at(0).value<QModelIndex>(), table.index(0, 6));
    // Channel 7 is column 6, and its 160 sensors are rows 0 to 159; one signal covers them from
    // first to last.
    QCOMPARE(tableSpy.at(1).at(1).value<QModelIndex>(), table.index(159, 6));
    QCOMPARE(summarySpy.at(1).at(0).value<QModelIndex>(), summary.index(6, 0));
}

void TestReadingModels::headers()
{
    Models m;
    QCOMPARE(m.table.columnCount(), 4);
    QCOMPARE(m.table.rowCount(), 3);
    QCOMPARE(m.table.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("通道1"));
    QCOMPARE(m.table.headerData(2, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("3#"));
    QStringList columns;
    for (int c = 0; c < m.summary.columnCount(); ++c)
        columns << m.summary.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(columns.join(','), QStringLiteral("通道,已读,正常,未接线,未识别,无读数,最低,最高,平均,更新时间,故障位置"));
    QCOMPARE(m.summary.rowCount(), 4);
}

void TestReadingModels::copiedSelection_data()
{
    QTest::addColumn<QList<QPoint>>("cells"); // (column, row)
    QTest::addColumn<bool>("rowHeaders");
    QTest::addColumn<QString>("text");
    QTest::newRow("a block") << QList<QPoint>{{0, 0}, {1, 0}, {0, 1}, {1, 1}} << true
                             << Local("\t通道1\t通道2\n1#\t1.00\t未接线\n2#\t\t\n");
    // The copied grid is made of the rows and columns that hold a selected cell, in table order
    // whatever the order of selection: (3, 2) and (1, 0) give channels 2 and 4 by sensors 1 and 3.
    // Crossings that were not selected stay empty.
    QTest::newRow("scattered cells leave holes") << QList<QPoint>{{3, 2}, {1, 0}} << true
                                                 << QString("\t通道2\t通道4\n1#\t未接线\t\n3#\t\t\n");
    // Dropping the row headers also drops the leading tab of the header line.
    QTest::newRow("without row headers") << QList<QPoint>{{1, 0}} << false << QString("通道2\n未接线\n");
    // An empty selection gives an empty string, not a header line on its own.
    QTest::newRow("nothing selected") << QList<QPoint>{} << true << QString();
}

void TestReadingModels::copiedSelection()
{
    QFETCH(QList<QPoint>, cells);
    QFETCH(bool, rowHeaders);
    QFETCH(QString, text);
    Models m;
    // One register per reply, so sensors 2 and 3 of both channels have no value and copy as empty
    // cells.
    Run(m.readings, {Reply(1, kFirst, {100}), Reply(2, kFirst, {0xBAD2})});
    QModelIndexList selected;
    for (const QPoint& p : cells)
        selected << m.table.index(p.y(), p.x());
    QCOMPARE(SelectionText(m.table, selected, rowHeaders), text);
}

void TestReadingModels::ctrlCCopiesTheSelection()
{
    Models m;
    // Two faults and one temperature, so lowest, highest and mean are all 12.34 and the fault list
    // reads "1#, 2#".
    Run(m.readings, {Reply(2, kFirst, {0xBAD2, 0xB492, 1234})});
    CopyTableView view;
    view.setModel(&m.summary);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.show();
    // Row 1 is channel 2, the one that has a reply.
    view.selectRow(1);
    // Emptied first, so that the text compared below can only come from the key press.
    QApplication::clipboard()->clear();
    QTest::keySequence(&view, QKeySequence::Copy);
    // The row headers show: the first column of each line is the row's number.
    QCOMPARE(QApplication::clipboard()->text(),
             Local("\t通道\t已读\t正常\t未接线\t未识别\t无读数\t最低\t最高\t平均\t更新时间\t故障位置\n"
                   "2\t通道2\t3\t1\t1\t1\t0\t12.34\t12.34\t12.34\t12:01:33\t1#, 2#\n"));
}

// Creates the QApplication that the view and the clipboard need.
QTEST_MAIN(TestReadingModels)
#include "test_readingmodels.moc"
