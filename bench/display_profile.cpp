// Display profile: all-channel passes on a memory line that answers every
// read with a full reply at line speed, the page "数据查询" in front
// (offscreen). No device: what the process does is what showing a pass
// costs: the link's work for each exchange, blanking, decoding, texts,
// colours, repaints. Run it under
// valgrind's callgrind with --toggle-collect=*MeasuredPasses* (as
// bench/profile-display.sh does) for instruction counts that do not depend
// on the machine's load; alone it prints the processor time per pass.
//
// Usage: display_profile [--channels C] [--sensors N] [--passes P] [--steady]
#include "ui/acquisition/acquisitioncontroller.h"
#include "ui/shell/tabcontrol.h"
#include "core/protocol/crc16.h"
#include "answeringport.h"
#include "toolfixture.h"
#include "benchsupport.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTest>

#include <cstdio>

namespace {

// A module on a memory line that answers every temperature read with its
// channel's registers, as a module on the line would: once the request and
// the reply have had their line time, and a few milliseconds more. The
// window paints the blanked group meanwhile; under valgrind the program
// only waits longer for the reply.
class ModulePort : public AnsweringPort {
public:
    ModulePort()
    {
        answer = [this](const QByteArray& request) {
            if (request.size() != 8 || request[1] != '\x03')
                return;
            const QByteArray bytes = replyTo(request);
            injectLater(bytes, int(kx::LineTimeMs(int(request.size() + bytes.size()), baudRate())) + 3);
        };
    }
    // Every pass shows the values of the pass before (a site whose
    // temperatures hold still): every box is copied as drawn before.
    void setSteady(bool steady) { m_steady = steady; }

private:
    // Every value differs from the pass before, so that no box looks as it
    // did: the most a pass can cost.
    QByteArray replyTo(const QByteArray& request)
    {
        const int count = quint8(request[5]);
        const int channel = quint8(request[2]);
        if (channel == 1)
            ++m_pass;
        QByteArray r;
        r.append(request[0]).append('\x03').append(char(2 * count));
        for (int k = 0; k < count; ++k) {
            const int pass = m_steady ? 0 : m_pass;
            const quint16 value = quint16(1000 + (pass * 1601 + channel * 160 + k) % 20000);
            r.append(char(value >> 8)).append(char(value & 0xFF));
        }
        return kx::WithCrc(r);
    }

    int m_pass = 0;
    bool m_steady = false;
};

// The passes callgrind counts; kept out of line so its name is there.
__attribute__((noinline)) void MeasuredPasses(ToolFixture& tool, int passes)
{
    for (int p = 0; p < passes; ++p) {
        tool.click("cmdOnceDo1");
        QCoreApplication::sendPostedEvents(); // the last group is painted
    }
}

} // namespace

int main(int argc, char** argv)
{
    PreferOffscreen();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("All-channel passes on a memory line, for profiling the display"));
    parser.addHelpOption();
    const QCommandLineOption channelsOption("channels", "Channels in use.", "C", "10");
    const QCommandLineOption sensorsOption("sensors", "Sensors per channel.", "N", "160");
    const QCommandLineOption passesOption("passes", "Passes measured (after one not measured).", "P", "5");
    const QCommandLineOption steadyOption("steady", "Every pass shows the values of the pass before.");
    parser.addOptions({channelsOption, sensorsOption, passesOption, steadyOption});
    parser.process(app);
    const int passes = std::max(1, parser.value(passesOption).toInt());

    ModulePort port;
    port.setSteady(parser.isSet(steadyOption));
    ToolFixture tool("1," + parser.value(channelsOption).toLatin1() + "," + parser.value(sensorsOption).toLatin1() + ",1",
                     "4,19200");
    tool.start(&port);
    tool.window().tabs()->setCurrentIndex(0);
    tool.window().show();
    if (!QTest::qWaitForWindowExposed(&tool.window()))
        return 1;
    tool.click("cmdOnceDo1"); // the first pass lays out and caches what later ones reuse
    if (parser.isSet(steadyOption))
        tool.click("cmdOnceDo1"); // values seen twice are kept as drawn
    QTest::qWait(100);

    int decoded = 0;
    QObject::connect(tool.window().acquisition(), &kx::AcquisitionController::readingDecoded, [&] { ++decoded; });
    const double cpu0 = CpuSeconds();
    MeasuredPasses(tool, passes);
    const double cpu = CpuSeconds() - cpu0;
    if (decoded != passes * tool.channels()) {
        std::fprintf(stderr, "%d replies decoded in %d passes of %d channels\n", decoded, passes, tool.channels());
        return 1;
    }
    std::printf("%d x %d sensors, %d passes: %.1f ms of processor time per pass\n", tool.channels(), tool.sensors(),
                passes, 1000.0 * cpu / passes);
    return 0;
}
