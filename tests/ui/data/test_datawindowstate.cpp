// What the data window and the record say besides the values: a search
// whose count differs from the settings, a cycle that another page's
// sender stopped, and the temperature reads that failed.
#include "answeringport.h"
#include "core/protocol/crc16.h"
#include "core/protocol/linetiming.h"
#include "testfiles.h"
#include "toolfixture.h"
#include "ui/acquisition/acquisitioncontroller.h"
#include "ui/data/copytableview.h"
#include "ui/data/dataviews.h"
#include "ui/data/datawindow.h"
#include "ui/data/readingmodels.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace kx;

namespace {

constexpr int kSensors = 4;
const QDateTime kTime(QDate(2026, 12, 15), QTime(12, 1, 33, 250));

// A module at address 1 on a memory line: it answers every temperature read
// (sensor k + 1 of channel c at c * 10 + k degrees) but those `fault`
// changes, and every search with the counts set for it.
struct Module : AnsweringPort {
    QList<int> searchCounts; // per channel, from 1
    std::function<QByteArray(int channel, const QByteArray& good)> fault;

    Module()
    {
        answer = [this](const QByteArray& request) { respond(request); };
    }
    void respond(const QByteArray& request)
    {
        QByteArray reply;
        if (request.at(1) == '\x03') {
            const int channel = quint8(request.at(2));
            reply = request.left(2) + char(2 * quint8(request.at(5)));
            for (int k = 0; k < quint8(request.at(5)); ++k) {
                const quint16 r = quint16(channel * 1000 + k * 100);
                reply += char(r >> 8);
                reply += char(r & 0xFF);
            }
            reply = WithCrc(reply);
            if (fault)
                reply = fault(channel, reply);
        } else if (request.at(1) == '\x06') {
            reply = request.left(3);
            for (int c = quint8(request.at(3)); c < quint8(request.at(3)) + quint8(request.at(5)); ++c)
                reply += char(searchCounts.value(c - 1, kSensors));
            reply = WithCrc(reply);
        }
        // The whole answer, once it has come over the line after the request.
        if (!reply.isEmpty())
            this->reply(reply, int(LineTimeMs(int(reply.size()), baudRate())) + 3);
    }
};

struct Window {
    Module port;
    ToolFixture tool{"1,4,4,1", "4,9600"};

    Window()
    {
        tool.start(&port);
        views().setClock([] { return kTime; });
    }
    DataViews& views() { return *tool.window().dataViews(); }
    AcquisitionController& acq() { return *tool.window().acquisition(); }
    DataWindow& data()
    {
        DataWindow& window = views().dataWindow();
        window.show();
        return window;
    }
    QCheckBox* record() { return views().chkRecord(); }
    bool search(int first, int count, const QList<int>& counts)
    {
        port.searchCounts = counts;
        tool.setText("txtSearchChannel", QString::number(first));
        tool.setText("txtSearchNum", QString::number(count));
        return tool.click("cmdAutoSearch");
    }
    QVariant valueColour(int channel, int k)
    {
        return data().tblData()->model()->index(k, channel - 1).data(Qt::ForegroundRole);
    }
    QByteArray recordFile()
    {
        return ReadFileBytes(QDir(tool.folder()).filePath("records/2026-12-15.csv"));
    }
};

} // namespace

class TestDataWindowState : public QObject {
    Q_OBJECT
private slots:
    void searchAgainstThePlan();
    void stoppedCycleLeavesTheValuesStale();
    void failedReadsAreRecorded();
};

// A channel whose search found another count than the settings' is named
// until a later search of that channel agrees; a search of other channels
// leaves it.
void TestDataWindowState::searchAgainstThePlan()
{
    Window w;
    QVERIFY(w.search(1, 3, {4, 3, 4}));
    QLabel* plan = w.data().lblPlan(); // opened after the search: it names it all the same
    QVERIFY(plan->isVisible());
    QCOMPARE(plan->text(), QStringLiteral("搜索与设定不符（设备地址1）：通道2 发现 3 个，设定 4 个"));

    QVERIFY(w.search(1, 1, {4}));
    QCOMPARE(plan->text(), QStringLiteral("搜索与设定不符（设备地址1）：通道2 发现 3 个，设定 4 个"));
    QVERIFY(w.search(2, 2, {4, 4, 2}));
    QCOMPARE(plan->text(), QStringLiteral("搜索与设定不符（设备地址1）：通道3 发现 2 个，设定 4 个"));
    QVERIFY(w.search(3, 1, {4, 4, 4}));
    QVERIFY(!plan->isVisible());
}

// A sender of another page stops the cycle: the values go grey and the
// window says they are no longer refreshed; the record box, still checked,
// says the recording waits. A whole pass by hand refreshes the values; the
// cycle started again ends the pause, and the recording goes on.
void TestDataWindowState::stoppedCycleLeavesTheValuesStale()
{
    Window w;
    DataWindow& data = w.data();
    w.record()->setChecked(true);
    QSignalSpy passes(&w.acq(), &AcquisitionController::passFinished);
    w.tool.setText("txtTimerSet(1)", "100");
    w.tool.press("CmdReadDataCircle");
    QVERIFY(passes.wait(5000));
    QVERIFY(!w.valueColour(2, 1).isValid());
    QVERIFY(!data.lblStale()->isVisible());

    QVERIFY(w.search(1, 1, {4}));
    QVERIFY(!w.acq().Timer7()->isActive());
    QVERIFY(data.lblStale()->isVisible());
    QCOMPARE(data.lblStale()->text(), QStringLiteral("循环已停止，数据未刷新"));
    QCOMPARE(w.valueColour(2, 1).value<QColor>(), StaleText());
    QCOMPARE(w.record()->text(), QStringLiteral("记录数据（已暂停）"));
    QVERIFY(w.record()->isChecked());
    QVERIFY2(w.record()->sizeHint().width() <= w.record()->width(), "the text fits its box");

    QVERIFY(w.tool.click("cmdOnceDo1"));
    QVERIFY(!data.lblStale()->isVisible());
    QVERIFY(!w.valueColour(2, 1).isValid());
    QCOMPARE(w.record()->text(), QStringLiteral("记录数据（已暂停）"));

    const qsizetype recorded = w.recordFile().size();
    passes.clear();
    w.tool.press("CmdReadDataCircle");
    QVERIFY(!data.lblStale()->isVisible());
    QCOMPARE(w.record()->text(), QStringLiteral("记录数据"));
    QVERIFY(passes.wait(5000));
    QVERIFY(!w.valueColour(2, 1).isValid());
    QVERIFY(w.recordFile().size() > recorded);

    // Stopped again, then unchecked: nothing waits, the box says only what it is.
    QVERIFY(w.search(1, 1, {4}));
    QCOMPARE(w.record()->text(), QStringLiteral("记录数据（已暂停）"));
    w.record()->setChecked(false);
    QCOMPARE(w.record()->text(), QStringLiteral("记录数据"));
    // The operator's own stop is no sender's: nothing to say.
    w.tool.press("CmdReadDataCircle");
    w.record()->setChecked(true);
    w.tool.press("cmdStopCircle");
    QVERIFY(w.tool.settle());
    QCOMPARE(w.record()->text(), QStringLiteral("记录数据"));
    QVERIFY(!data.lblStale()->isVisible());
}

// A channel whose reply fails the check, or that does not answer, is one
// line of the record with the verdict as its state, among the lines of the
// channels read; a single read likewise.
void TestDataWindowState::failedReadsAreRecorded()
{
    Window w;
    w.port.fault = [](int channel, const QByteArray& good) {
        if (channel == 2) {
            QByteArray bad = good;
            bad[bad.size() - 1] = char(bad.at(bad.size() - 1) ^ 0x55);
            return bad;
        }
        if (channel == 3)
            return QByteArray();
        return good;
    };
    w.record()->setChecked(true);
    QVERIFY(w.tool.click("cmdOnceDo1"));
    const QByteArray at = "2026-12-15T12:01:33.250,1,";
    QByteArray expected = "\xEF\xBB\xBF" "时间,设备地址,通道,传感器,温度,状态\r\n";
    for (int k = 0; k < kSensors; ++k)
        expected += at + "1," + QByteArray::number(k + 1) + "," + QByteArray::number(10 + k) + ".00,正常\r\n";
    expected += at + "2,,,CRC 校验错误\r\n" + at + "3,,,超时\r\n";
    for (int k = 0; k < kSensors; ++k)
        expected += at + "4," + QByteArray::number(k + 1) + "," + QByteArray::number(40 + k) + ".00,正常\r\n";
    QCOMPARE(w.recordFile(), expected);

    w.port.fault = [](int, const QByteArray& good) { return WithCrc(good.left(1) + "\x83\x02"); };
    w.tool.setText("txtChannel", "4");
    QVERIFY(w.tool.click("comDoOnce"));
    QCOMPARE(w.recordFile(), expected + at + "4,,,异常应答 02\r\n");

    // Not recording: nothing is written.
    w.record()->setChecked(false);
    QVERIFY(w.tool.click("comDoOnce"));
    QCOMPARE(w.recordFile(), expected + at + "4,,,异常应答 02\r\n");
}

QTEST_MAIN(TestDataWindowState)
#include "test_datawindowstate.moc"
