// The commissioning report of a session on the simulated module with fixed
// temperatures: two passes, the serial numbers of two channels read back,
// then the PDF, read back with pdftotext and pdffonts.
#include "simtool.h"
#include "testfiles.h"
#include "ui/acquisition/acquisitioncontroller.h"
#include "ui/data/dataviews.h"
#include "ui/serials/serialnumbercontroller.h"
#include "ui/shell/texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace kx;

namespace {

constexpr int kTimeoutMs = 10000;
// Three channels of four sensors; sensor 3 of channel 2 is off the bus,
// sensor 2 of channel 3 is not recognised.
const QStringList kSimArgs{"--fixed", "--sensors", "4", "--not-wired", "2:3", "--not-recognised", "3:2"};

// The serial numbers the simulated module holds for a channel, position 1 first.
QStringList SimSerials(int channel)
{
    QStringList serials;
    for (const QString& line : SimProcess::listSerials(KX_SIM_PATH, kSimArgs)) {
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() >= 11 && f.at(0) == QLatin1String("1") && f.at(1).toInt() == channel)
            serials << f.mid(3, 8).join(QLatin1Char(' '));
    }
    return serials;
}

// The output of a poppler tool on the file; empty with a warning when it
// does not run.
QString Poppler(const QString& tool, const QStringList& args)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        qWarning("%s is not installed (poppler-utils; scripts/install-deps.sh installs it)", qPrintable(tool));
        return {};
    }
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(tool), process.readAllStandardError().constData());
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The heights, in pixels, of the rows of the tables that span the page's
// width, on every page of the PDF rendered at 100 dpi: the gaps between
// neighbouring lines that run across the page.
QList<int> FullWidthRowHeights(const QString& pdf, const QString& folder)
{
    const QString prefix = QDir(folder).filePath(QStringLiteral("page"));
    Poppler("pdftoppm", {"-r", "100", "-gray", pdf, prefix}); // writes the pages, prints nothing
    QList<int> heights;
    const QStringList pages = QDir(folder).entryList({QStringLiteral("page*.pgm")}, QDir::Files, QDir::Name);
    for (const QString& page : pages) {
        const QImage image(QDir(folder).filePath(page));
        // 15 mm margins: the content runs from 59 to width - 59 pixels.
        const int left = 62;
        const int right = image.width() - 62;
        int last = -1;
        for (int y = 0; y < image.height(); ++y) {
            const uchar* row = image.constScanLine(y);
            int dark = 0;
            for (int x = left; x < right; ++x)
                dark += row[x] < 230;
            if (dark < (right - left) * 95 / 100)
                continue;
            if (last >= 0 && y - last > 1)
                heights << y - last;
            last = y;
        }
    }
    return heights;
}

} // namespace

class TestReportSim : public QObject {
    Q_OBJECT
private slots:
    void reportOfAFixedSession();
    void reportOf160SensorsWhileAChannelIsRead();
};

void TestReportSim::reportOfAFixedSession()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7"));
    SimTool line{"1,3,4,1", 9600};
    QVERIFY(line.start(kSimArgs));
    ToolFixture& tool = line.tool;
    QVERIFY(tool.click("cmdOnceDo1"));
    QVERIFY(tool.click("cmdOnceDo1"));
    // The simulator logs what it sent as it goes: its log may lag the tool.
    QTRY_COMPARE_WITH_TIMEOUT(line.sim.replies().size(), 6, kTimeoutMs);

    QSignalSpy readBacks(tool.window().serialNumbers(), &SerialNumberController::serialsReadBack);
    tool.setText("TXTsensorID", "4");
    for (const char* channel : {"1", "2"}) {
        tool.setText("txtChnId", channel);
        QVERIFY(tool.click("cmdReadSensorID"));
        QTRY_VERIFY_WITH_TIMEOUT(readBacks.size() == QString::fromLatin1(channel).toInt(), kTimeoutMs);
    }

    // The name chosen lacks ".pdf", in a folder not made yet.
    const QString chosen = QDir(tool.folder()).filePath(QStringLiteral("报告/调试"));
    tool.dialogs.saveAnswers << chosen;
    QVERIFY(tool.click("cmdReport"));
    const QString file = chosen + ".pdf";
    QVERIFY(ReadFileBytes(file).startsWith("%PDF-"));
    QCOMPARE(QDir(tool.folder() + "/报告").entryList(QDir::Files), QStringList({"调试.pdf"}));
    QCOMPARE(tool.dialogs.fileRequests.size(), 1);
    QVERIFY(tool.dialogs.fileRequests.first().fileName.startsWith(QStringLiteral("调试报告_")));
    QCOMPARE(tool.dialogs.messages.size(), 1);
    QCOMPARE(tool.dialogs.messages.first().title, SystemNoticeTitle());

#ifdef Q_OS_WIN
    QSKIP("the PDF is read back with poppler's pdftotext and pdffonts, which Windows lacks");
#endif
    const QString text = Poppler("pdftotext", {"-layout", file, "-"});
    QVERIFY(!text.isEmpty());
    for (const QString& fact : {QStringLiteral("KX7300E温度采集模块调试报告"), QStringLiteral("软件版本：9.8.7"),
                                QStringLiteral("串口：COM4，波特率：9600"), QStringLiteral("设备地址：1"),
                                QStringLiteral("模块设置：默认地址1，通道数3，每通道传感器数4，模块数1"),
                                QStringLiteral("趋势图：通道1 最低、通道1 平均、通道1 最高")})
        QVERIFY2(text.contains(fact), qPrintable(fact));

    // Each channel's summary row, and its sensors' last values.
    const QString time = QStringLiteral("\\d\\d:\\d\\d:\\d\\d");
    const QStringList rows{
        QStringLiteral("通道1\\s+4\\s+4\\s+0\\s+0\\s+0\\s+-9\\.89\\s+-9\\.59\\s+-9\\.74\\s+") + time,
        QStringLiteral("通道2\\s+4\\s+3\\s+1\\s+0\\s+0\\s+0\\.11\\s+0\\.41\\s+0\\.24\\s+") + time + QStringLiteral("\\s+3#"),
        QStringLiteral("通道3\\s+4\\s+3\\s+0\\s+1\\s+0\\s+10\\.11\\s+10\\.41\\s+10\\.28\\s+") + time + QStringLiteral("\\s+2#"),
        QStringLiteral("1# -9\\.89\\s+2# -9\\.79\\s+3# -9\\.69\\s+4# -9\\.59"),
        QStringLiteral("1# 0\\.11\\s+2# 0\\.21\\s+3# 未接线\\s+4# 0\\.41"),
        QStringLiteral("1# 10\\.11\\s+2# 未识别\\s+3# 10\\.31\\s+4# 10\\.41"),
    };
    for (const QString& row : rows)
        QVERIFY2(text.contains(QRegularExpression(row)), qPrintable(row + "\n" + text));

    // The serial numbers read back, each checked; channel 3 had none.
    for (int channel : {1, 2}) {
        const QStringList serials = SimSerials(channel);
        QCOMPARE(serials.size(), 4);
        QVERIFY(text.contains(QStringLiteral("序列号（设备地址1，通道%1，").arg(channel)));
        for (int i = 0; i < serials.size(); ++i) {
            const QString row = QStringLiteral("%1#\\s+%2\\s+正确").arg(i + 1).arg(serials.at(i));
            QVERIFY2(text.contains(QRegularExpression(row)), qPrintable(row));
        }
    }
    QCOMPARE(text.count(QStringLiteral("本次运行未读回该通道的序列号")), 1);

    // The text is set in the CJK font, embedded.
    const QString fonts = Poppler("pdffonts", {file});
    const QRegularExpression embeddedCjk(QStringLiteral("NotoSansCJK\\S*\\s.*\\syes\\s+\\S+\\s+yes"));
    QVERIFY2(fonts.contains(embeddedCjk), qPrintable(fonts));
}

// Three channels of 160 sensors, read in full; then channel 2 is being read
// again when the report is made. The report shows channel 2 from its last
// complete read, every "n# value" on one line, each page of a channel's
// values naming the channel, the details given, a verdict per channel and
// the chart's legend.
void TestReportSim::reportOf160SensorsWhileAChannelIsRead()
{
    SimTool line{"1,3,160,1", 19200};
    QVERIFY(line.start({"--fixed", "--sensors", "160", "--not-wired", "3:150"}));
    ToolFixture& tool = line.tool;
    tool.click("cmdOnceDo1");
    QTRY_COMPARE_WITH_TIMEOUT(line.sim.replies().size(), 3, kTimeoutMs);
    emit tool.window().acquisition()->passStarted();
    emit tool.window().acquisition()->groupBlanked(2);
    tool.click("cmdTrend");

    QVERIFY(WriteFileBytes(tool.filePath("ReportInfo.set"), "东郊粮库\r\n3号仓\r\n王工\r\n"));
    const QString file = tool.filePath("report160.pdf");
    tool.dialogs.saveAnswers << file;
    tool.click("cmdReport");
    QVERIFY(ReadFileBytes(file).startsWith("%PDF-"));
    if (qEnvironmentVariableIsSet("KX_KEEP_REPORT"))
        QFile::copy(file, qEnvironmentVariable("KX_KEEP_REPORT"));

#ifdef Q_OS_WIN
    QSKIP("the PDF is read back with poppler's pdftotext, which Windows lacks");
#endif
    const QString text = Poppler("pdftotext", {"-layout", file, "-"});
    QVERIFY(!text.isEmpty());
    for (const QString& fact : {QStringLiteral("现场：东郊粮库"), QStringLiteral("安装位置：3号仓"),
                                QStringLiteral("调试人员：王工"), QStringLiteral("设备地址1 通道1 最低"),
                                QStringLiteral("设备地址1 通道1 最高")})
        QVERIFY2(text.contains(fact), qPrintable(fact));
    for (const QString& verdict :
         {QStringLiteral("通道1\\s+160\\s+160\\s+160\\s+0\\s+0\\s+合格"),
          QStringLiteral("通道2\\s+160\\s+160\\s+160\\s+0\\s+0\\s+合格"),
          QStringLiteral("通道3\\s+160\\s+160\\s+159\\s+1\\s+0\\s+不合格：故障1个")})
        QVERIFY2(text.contains(QRegularExpression(verdict)), qPrintable(verdict + "\n" + text));
    // Channel 2's values, as its last complete read left them, sensor 1 to
    // 160 each with its number on one line.
    const QRegularExpression value(QStringLiteral("(\\d+)# (-?\\d+\\.\\d\\d|未接线)(?!\\d)"));
    QMap<int, int> values;
    for (auto match = value.globalMatch(text); match.hasNext();)
        ++values[match.next().captured(1).toInt()];
    for (int n = 1; n <= 160; ++n)
        QVERIFY2(values.value(n) >= 3, qPrintable(QStringLiteral("%1#: %2").arg(n).arg(values.value(n))));
    QVERIFY(text.contains(QStringLiteral("150# 未接线")));
    QVERIFY(text.contains(QStringLiteral("160# 16.01")));
    // Values that run over a page name their channel there.
    QVERIFY2(text.contains(QStringLiteral("各传感器最后读数（℃）（续）")) || text.count(QStringLiteral("\f")) < 2,
             qPrintable(text));

    // Drawn: the rows of the value tables are all one line high; a number
    // that wrapped would make its row twice as high.
    const QList<int> heights = FullWidthRowHeights(file, tool.folder());
    QVERIFY(heights.size() >= 3 * 16);
    QList<int> sorted = heights;
    std::sort(sorted.begin(), sorted.end());
    const int row = sorted.at(sorted.size() / 2);
    for (int h : heights)
        QVERIFY2(h < row * 3 / 2 || h > row * 3, qPrintable(QStringLiteral("a row %1 px high among rows of %2 px").arg(h).arg(row)));
}

QTEST_MAIN(TestReportSim)
#include "test_report_sim.moc"
