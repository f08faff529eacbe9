// The real serial port (QSerialPort) on a pseudo-terminal that the program
// folder's dev/COM4 links to, with this test as the module at the far end.
#include "ui/shell/listcombo.h"
#include "ui/shell/statusview.h"
#include "link/commport.h"
#include "core/protocol/frames.h"
#include "core/protocol/linetiming.h"
#include "core/protocol/requests.h"
#include "link/linkmaster.h"
#include "toolfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSerialPort>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTest>
#include <QThread>

#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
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
    // Both give false when they failed; the test checks them.
    [[nodiscard]] bool linkAs(const QString& folder, int n) const
    {
        QDir(folder).mkpath(QStringLiteral("dev"));
        const QString link = QDir(folder).filePath(QStringLiteral("dev/COM%1").arg(n));
        QFile::remove(link);
        return QFile::link(m_slavePath, link);
    }
    [[nodiscard]] bool send(const QByteArray& bytes) const
    {
        return ::write(m_master, bytes.constData(), bytes.size()) == ssize_t(bytes.size());
    }
    // Up to `count` bytes the tool wrote, read straight from the line while
    // the tool's event loop stands still (at most two seconds for them).
    QByteArray readAtOnce(int count)
    {
        QByteArray bytes;
        pollfd line{m_master, POLLIN, 0};
        while (bytes.size() < count && ::poll(&line, 1, 2000) > 0) {
            char buffer[512];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            bytes.append(buffer, int(n));
        }
        return bytes;
    }
    // How many bytes the tool's side of the line waits for before it is
    // woken (the terminal's VMIN; the slave's settings are the tool's).
    int wakeAfter() const
    {
        termios tio;
        return ::tcgetattr(m_slave, &tio) == 0 ? tio.c_cc[VMIN] : -1;
    }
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

// The tool on COM4 at 19200 baud, on a pseudo-terminal with this test at
// its far end. started(): false when the port did not open.
struct PtyRig {
    ToolFixture tool{"1,1,40,1", "4,19200"};
    PtyPeer peer;
    [[nodiscard]] bool started()
    {
        if (!peer.linkAs(tool.folder(), 4))
            return false;
        tool.start();
        return tool.port()->portOpen();
    }
};

// A request through the tool's link; `done` holds what came of it.
bool Submit(ToolFixture& tool, const Request& request, std::optional<LinkExchange>& done)
{
    LinkMaster::Handlers handlers;
    handlers.done = [&done](const LinkExchange& e) { done = e; };
    return tool.link()->submit(request, &tool.window(), std::move(handlers)) != 0;
}

QString DeviceLabel(ToolFixture& tool)
{
    return tool.window().findChild<QLabel*>(QStringLiteral("lblDevice"))->text();
}

// Root may open any device; for as long as this lives the process acts as
// an unprivileged user, as a technician's login does.
class Unprivileged {
public:
    Unprivileged() : m_wasRoot(geteuid() == 0 && seteuid(65534) == 0) {}
    ~Unprivileged()
    {
        if (m_wasRoot && seteuid(0) != 0)
            qFatal("cannot take back the root identity");
    }
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;

private:
    bool m_wasRoot;
};

} // namespace

class TestSerialPortPty : public QObject {
    Q_OBJECT
private slots:
    void requestAndReplyOverTheRealPort();
    void requestLeavesAtOnceAndInOrder();
    void bytesInAreTakenInOnePiece();
    void shortReplyIsJudgedOnWhatCame();
    void peerGoneIsAnUnpluggedAdapter();
    void labelSaysWhyTheOpenFailed_data();
    void labelSaysWhyTheOpenFailed();
};

void TestSerialPortPty::requestAndReplyOverTheRealPort()
{
    // Outlives the rig: the link reports to it until the window closes.
    std::optional<LinkExchange> done;
    PtyRig rig;
    QVERIFY(rig.started());
    ToolFixture& tool = rig.tool;
    PtyPeer& peer = rig.peer;
    QVERIFY(DeviceLabel(tool).contains(QStringLiteral("已打开")));

    QElapsedTimer sent;
    sent.start();
    QVERIFY(Submit(tool, AddressReadRequest(), done));
    QTRY_COMPARE(peer.received, QByteArray::fromHex("FA2502000001 99FE"));

    // The reply comes in pieces; it is taken when all its seven bytes are
    // in. The tool is woken when an exception reply could be whole (five
    // bytes), then when the reply is, not for every byte; nothing is decided
    // before.
    QTRY_COMPARE(peer.wakeAfter(), 5);
    QSignalSpy pieces(tool.port(), &CommPort::bytesArrived);
    QVERIFY(peer.send(QByteArray::fromHex("FA2502")));
    QVERIFY(peer.send(QByteArray::fromHex("0700")));
    QTRY_COMPARE(pieces.count(), 1);
    QCOMPARE(pieces[0][0].toByteArray(), QByteArray::fromHex("FA25020700"));
    QCOMPARE(peer.wakeAfter(), 2);
    QVERIFY(!done);
    QVERIFY(peer.send(QByteArray::fromHex("54E80000")));
    QTRY_VERIFY(done.has_value());
    // Taken when whole (and the line quiet after it), not at the deadline.
    QVERIFY(sent.elapsed() < qint64(kAnswerWaitMs));
    QVERIFY(done->ok());
    QCOMPARE(done->reply.bytes, QByteArray::fromHex("FA25020700 54E8"));
    // After the reply every byte wakes the tool again: the line's quiet is timed by them.
    QCOMPARE(peer.wakeAfter(), 0);
}

// A request is on the line when the port has taken it, not at the event
// loop's next turn; what the terminal cannot take at once follows, and what
// is written after it comes after it.
void TestSerialPortPty::requestLeavesAtOnceAndInOrder()
{
    PtyRig rig;
    QVERIFY(rig.started());
    CommPort& port = *rig.tool.port();
    PtyPeer& peer = rig.peer;
    const QByteArray frame = ReadAddressFrame();
    QVERIFY(port.output(frame));
    QCOMPARE(peer.readAtOnce(int(frame.size())), frame);

    QByteArray large(256 * 1024, '\0'); // far more than a terminal's buffer
    for (int i = 0; i < large.size(); ++i)
        large[i] = char(i * 7 + i / 251);
    const QByteArray after = QByteArray::fromHex("0102030405");
    QVERIFY(port.output(large));
    QVERIFY(port.output(after));
    QTRY_COMPARE_WITH_TIMEOUT(peer.received.size(), large.size() + after.size(), 20000);
    QVERIFY(peer.received == large + after);
}

// What the terminal holds comes in one piece, however many reads of the
// terminal it takes (held for more than 64 bytes, a read takes at most 64):
// a long reply is handled once, not a piece at each turn of the event loop.
void TestSerialPortPty::bytesInAreTakenInOnePiece()
{
    // Outlives the rig: the link reports to it until the window closes.
    std::optional<LinkExchange> done;
    PtyRig rig;
    QVERIFY(rig.started());
    CommPort& port = *rig.tool.port();
    const Request readBack = ReadBackRequest(1, 1, 40); // a reply of 325 bytes
    QVERIFY(Submit(rig.tool, readBack, done));
    QTRY_COMPARE(rig.peer.received, readBack.frame);
    QSignalSpy pieces(&port, &CommPort::bytesArrived);
    QVERIFY(rig.peer.send(QByteArray::fromHex("0122024000")));
    QTRY_COMPARE(pieces.count(), 1);
    QCOMPARE(rig.peer.wakeAfter(), 255);
    QVERIFY(rig.peer.send(QByteArray(295, '\x5a')));
    // All in the terminal, the tool's event loop standing still meanwhile.
    QElapsedTimer waited;
    waited.start();
    while (port.undeliveredBytes() < 295 && waited.elapsed() < 5000)
        QThread::msleep(2);
    QCOMPARE(port.undeliveredBytes(), 295);
    QTRY_COMPARE(port.undeliveredBytes(), 0);
    QCOMPARE(pieces.count(), 2);
    QCOMPARE(pieces[1][0].toByteArray().size(), 295);
}

// A reply that stops short is held back by the line until its deadline, and
// judged there on every byte that came: too short, not missing.
void TestSerialPortPty::shortReplyIsJudgedOnWhatCame()
{
    // Outlives the rig: the link reports to it until the window closes.
    std::optional<LinkExchange> done;
    PtyRig rig;
    QVERIFY(rig.started());
    QVERIFY(Submit(rig.tool, AddressReadRequest(), done));
    QTRY_COMPARE(rig.peer.received.size(), 8);
    QVERIFY(rig.peer.send(QByteArray::fromHex("FA2502")));
    QTRY_VERIFY_WITH_TIMEOUT(done.has_value(), 10000);
    QCOMPARE(done->end, RequestEnd::Answered);
    QCOMPARE(done->reply.bytes, QByteArray::fromHex("FA2502"));
    QCOMPARE(done->reply.verdict.status, ReplyStatus::WrongLength);
    QCOMPARE(rig.peer.wakeAfter(), 0);
}

void TestSerialPortPty::peerGoneIsAnUnpluggedAdapter()
{
    ToolFixture tool("1,1,40,1", "4,9600");
    auto peer = std::make_unique<PtyPeer>();
    QVERIFY(peer->linkAs(tool.folder(), 4));
    tool.start();
    CommPort& port = *tool.port();
    QVERIFY(port.portOpen());
    QSignalSpy lost(&port, &CommPort::portLost);

    peer->hangUp();
    QTRY_VERIFY(!port.portOpen());
    QVERIFY(!tool.portFlag());
    QCOMPARE(tool.status()->lights()->front(), Light::Red);
    QVERIFY(DeviceLabel(tool).startsWith(QStringLiteral("已断开，等待重新连接…")));
    // The closed device is gone once pending events (its deletion among
    // them) are handled: no flood of errors, one loss, no message.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCOMPARE(lost.count(), 1);
    QVERIFY(tool.dialogs.messages.isEmpty());

    // The adapter is back (a new line behind the same COM4): the port opens
    // again by itself, and what the tool sends reaches the new line.
    peer = std::make_unique<PtyPeer>();
    QVERIFY(peer->linkAs(tool.folder(), 4));
    QTRY_VERIFY(port.portOpen());
    QVERIFY(tool.portFlag());
    QVERIFY(DeviceLabel(tool).contains(QStringLiteral("已打开")));
    QVERIFY(port.output(QByteArray("\x01", 1)));
    QTRY_COMPARE(peer->received, QByteArray("\x01", 1));
    QVERIFY(tool.dialogs.messages.isEmpty());
}

// Why the real port could not be opened, as the label beside Combo1 says it.
void TestSerialPortPty::labelSaysWhyTheOpenFailed_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("label"); // its first line
    QTest::newRow("held by another program") << "busy" << QStringLiteral("被其他程序占用");
    QTest::newRow("no rights") << "denied" << QStringLiteral("无权限：请将当前用户加入 dialout 组后重新登录");
    QTest::newRow("device gone") << "missing" << QStringLiteral("设备不存在");
}

void TestSerialPortPty::labelSaysWhyTheOpenFailed()
{
    QFETCH(QString, failure);
    QFETCH(QString, label);
    ToolFixture tool("1,1,40,1", "4,9600");
    // Others may look into the folder (the unprivileged user below).
    QVERIFY(QFile::setPermissions(tool.folder(), QFile::permissions(tool.folder()) | QFile::ReadGroup
                                                     | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    PtyPeer peer;
    QVERIFY(peer.linkAs(tool.folder(), 4));
    const QString link = QDir(tool.folder()).filePath(QStringLiteral("dev/COM4"));
    QSerialPort holder(link);
    std::optional<Unprivileged> guard;
    if (failure == QLatin1String("busy")) {
        QVERIFY(holder.open(QIODevice::ReadWrite));
    } else if (failure == QLatin1String("denied")) {
        QVERIFY(QFile::setPermissions(peer.slavePath(), QFile::Permissions()));
        guard.emplace();
    } else {
        QVERIFY(QFile::remove(link));
        QVERIFY(QFile::link(QStringLiteral("/dev/pts/no-such-terminal"), link));
    }
    tool.start();
    guard.reset();
    QVERIFY(!tool.port()->portOpen());
    QVERIFY(tool.dialogs.messages.isEmpty()); // the start-up passes over it
    QCOMPARE(DeviceLabel(tool).section(QChar(0x3000), 0, 0), label);
}

QTEST_MAIN(TestSerialPortPty)
#include "test_serialport_pty.moc"
