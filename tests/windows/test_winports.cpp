// The serial ports as Windows knows them: the system's list and the reasons
// for a failed open, in Windows' own words. Windows only; under Wine
// (scripts/wine-tests.sh) COM4 leads to the simulator's terminal.
#include "link/winports.h"
#include "unixonly.h"

#include <QTest>

#include <algorithm>

#include <windows.h>

using namespace kx;

namespace {

// COMn held open by this process, as another program would hold it.
class HeldPort {
public:
    // Share mode 0 refuses others any access while this handle lives, which is what makes a later
    // open of the same port fail.
    explicit HeldPort(const wchar_t* path)
        : m_handle(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr))
    {
    }
    ~HeldPort()
    {
        // A failed open leaves INVALID_HANDLE_VALUE, which must not reach CloseHandle.
        if (held())
            CloseHandle(m_handle);
    }
    // A copy would close the same handle a second time.
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;
    bool held() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

} // namespace

class TestWinPorts : public QObject {
    Q_OBJECT
private slots:
    void portsComeInNumberOrder();
    void missingPortIsNoSuchPort();
    void heldPortIsInUse();
};

void TestWinPorts::portsComeInNumberOrder()
{
    const QList<SystemPort> ports = ListWindowsPorts();
    // Dropping the three letters of "COM" compares numbers, not text: COM9 comes before COM10,
    // though as strings "COM10" sorts first. The strict comparison also rejects a port listed
    // twice; a list of none or one passes.
    for (int i = 1; i < ports.size(); ++i)
        QVERIFY2(ports.at(i - 1).name.mid(3).toInt() < ports.at(i).name.mid(3).toInt(),
                 qPrintable(ports.at(i - 1).name + QStringLiteral(" before ") + ports.at(i).name));
    for (const SystemPort& port : ports) {
        QVERIFY2(port.name.startsWith(QLatin1String("COM")), qPrintable(port.name));
        QVERIFY(port.location.endsWith(port.name));
    }
    // Only with the relay's host set is COM4 sure to be expected; elsewhere the machine's ports
    // are unknown.
    if (qEnvironmentVariableIsSet("KX_WINE_SIM_HOST")) {
        const bool listed = std::any_of(ports.cbegin(), ports.cend(),
                                        [](const SystemPort& p) { return p.name == QLatin1String("COM4"); });
        QVERIFY2(listed, "COM4, listed in the device map, is missing from the system's ports");
    }
}

void TestWinPorts::missingPortIsNoSuchPort()
{
    QString words;
    QCOMPARE(WindowsOpenFailure(QStringLiteral("COM251"), &words), CommPort::OpenFailure::Missing);
    QVERIFY(!words.isEmpty());
    // The device path form of the name must give the same answer as the bare one.
    QCOMPARE(WindowsOpenFailure(QStringLiteral("\\\\.\\COM251"), &words), CommPort::OpenFailure::Missing);
}

void TestWinPorts::heldPortIsInUse()
{
    KX_NOT_UNDER_WINE("Wine lets a second handle open a COM port that one holds");
    // A named object keeps the port open until the test returns, so it is still held during the
    // check below.
    const HeldPort other(L"\\\\.\\COM4");
    if (!other.held())
        QSKIP("no COM4 on this machine to hold");
    QString words;
    QCOMPARE(WindowsOpenFailure(QStringLiteral("COM4"), &words), CommPort::OpenFailure::Busy);
    QVERIFY(!words.isEmpty());
}

QTEST_GUILESS_MAIN(TestWinPorts)
#include "test_winports.moc"
