// The real serial port (QSerialPort) on a pseudo-terminal that the program
// folder's dev/COM4 links to, with this test as the module at the far end.
#include "ui/shell/listcombo.h"
#include "ui/shell/statusview.h"
#include "link/commport.h"
#include "core/protocol/frames.h"
#include "link/transaction.h"
#include "toolfixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSocketNotifier>
#include <QTest>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using namespace kx;

namespace {

// The far end of the line: a pseudo-terminal master that records what the
// tool sends and answers as told.
class PtyPeer {
public:
    PtyPeer()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            qFatal("no pseudo-terminal");
        m_slavePath = QString::fromLocal8Bit(ptsname(m_master));
        // Holding the slave open keeps the master readable when the tool closes it.
        m_slave = ::open(ptsname(m_master), O_RDWR | O_NOCTTY);
        m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
            char buffer[512];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0)
                received.append(buffer, int(n));
        });
    }
    ~PtyPeer() { hangUp(); }

    QString slavePath() const { return m_slavePath; }
    void linkAs(const QString& folder, int n) const
    {
        QDir(folder).mkpath(QStringLiteral("dev"));
        const QString link = QDir(folder).filePath(QStringLiteral("dev/COM%1").arg(n));
        QFile::remove(link);
        QVERIFY(QFile::link(m_slavePath, link));
    }
    void send(const QByteArray& bytes) const { QCOMPARE(::write(m_master, bytes.constData(), bytes.size()), ssize_t(bytes.size())); }
    // The adapter is pulled out: the far end of the line is gone.
    void hangUp()
    {
        m_notifier.reset();
        if (m_slave >= 0)
            ::close(m_slave);
        if (m_master >= 0)
            ::close(m_master);
        m_slave = m_master = -1;
    }

    QByteArray received;

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace

class TestSerialPortPty : public QObject {
    Q_OBJECT
private slots:
    void requestAndReplyOverTheRealPort();
    void peerGoneIsAnUnpluggedAdapter();
};

void TestSerialPortPty::requestAndReplyOverTheRealPort()
{
    ToolFixture tool("1,1,40,1", "4,19200");
    PtyPeer peer;
    peer.linkAs(tool.folder(), 4);
    tool.start();
    ToolContext& ctx = tool.context();
    QVERIFY(ctx.port->portOpen());
    QVERIFY(tool.window().findChild<QLabel*>("lblDevice")->text().contains(QStringLiteral("已打开")));

    QList<QByteArray> decoded;
    ctx.transaction->setDecoder(99, [&](const QByteArray& reply) {
        decoded.append(reply);
        return true;
    });
    ctx.transaction->PendingRequest = 99;
    ctx.transaction->resetPort();
    QVERIFY(ctx.transaction->send(ReadAddressFrame(), 7, 6));
    QTRY_COMPARE(peer.received, QByteArray::fromHex("FA2502000001 99FE"));
    QCOMPARE(tool.stateText(), QStringLiteral("等待响应中...(如果3秒内未响应，请检查命令或硬件！)"));

    // The reply comes in two pieces; the event waits for the threshold.
    peer.send(QByteArray::fromHex("FA2502"));
    QTest::qWait(50);
    QVERIFY(decoded.isEmpty());
    peer.send(QByteArray::fromHex("070012340000"));
    QTRY_COMPARE(decoded.size(), 1);
    QCOMPARE(decoded[0], QByteArray::fromHex("FA25020700 1234"));
    QCOMPARE(tool.stateText(), QStringLiteral(" FA 25 02 07 00 12 34"));
    QCOMPARE(ctx.status->lights()->front(), Light::Green);
}

void TestSerialPortPty::peerGoneIsAnUnpluggedAdapter()
{
    ToolFixture tool("1,1,40,1", "4,9600");
    auto peer = std::make_unique<PtyPeer>();
    peer->linkAs(tool.folder(), 4);
    tool.start();
    ToolContext& ctx = tool.context();
    QVERIFY(ctx.port->portOpen());

    peer->hangUp();
    QTRY_VERIFY(!ctx.port->portOpen());
    QVERIFY(!ctx.PortOpenFlag);
    QCOMPARE(ctx.status->lights()->front(), Light::Red);
    QVERIFY(tool.window().findChild<QLabel*>("lblDevice")->text().contains(QStringLiteral("连接中断")));
    QTest::qWait(100); // no flood of errors, no crash
    QVERIFY(tool.dialogs.messages.isEmpty());

    // The adapter is back (a new line behind the same COM4): opening works.
    peer = std::make_unique<PtyPeer>();
    peer->linkAs(tool.folder(), 4);
    tool.click("cmdOpenComm");
    QVERIFY(ctx.port->portOpen());
    QVERIFY(ctx.PortOpenFlag);
    QVERIFY(ctx.port->output(QByteArray("\x01", 1)));
    QTRY_COMPARE(peer->received, QByteArray("\x01", 1));
}

QTEST_MAIN(TestSerialPortPty)
#include "test_serialport_pty.moc"
