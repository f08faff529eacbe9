#pragma once
#include "moduleanswer.h"
#include "toolfixture.h"

#include "core/acquisition/temperaturedecode.h"
#include "core/protocol/crc16.h"
#include "ui/acquisition/acquisitioncontroller.h"
#include "ui/acquisition/displaygrid.h"
#include "ui/shell/controls.h"
#include "ui/shell/statusview.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>

// The temperature readers' window on a memory line with a module whose
// registers tell where they come from.
namespace acq {
using namespace kx;

// The register of sensor k + 1 of a channel as the module at `address`
// reads it.
inline quint16 Register(int channel, int k, int address = 1)
{
    return quint16(channel * 1000 + (address - 1) * 200 + k);
}

inline QString Text(int channel, int k, int address = 1)
{
    return TemperatureText(Register(channel, k, address), QLocale::system().decimalPoint());
}

// The full reply to a read of `count` registers of a channel.
inline QByteArray Reply(int address, int channel, int count)
{
    QByteArray reply;
    reply.append(char(address));
    reply.append('\x03');
    reply.append(char(2 * count));
    for (int k = 0; k < count; ++k) {
        reply.append(char(Register(channel, k, address) >> 8));
        reply.append(char(Register(channel, k, address) & 0xFF));
    }
    return WithCrc(reply);
}

// The answers of the module of these tests to its other requests.
inline QByteArray SearchAnswer(const QByteArray& request) // 40 sensors on every channel asked
{
    return WithCrc(request.left(3) + QByteArray(quint8(request.at(5)), char(40)));
}
inline QByteArray ReadBackAnswer(const QByteArray& request) // 28 k 11 22 33 00 00 k
{
    QByteArray reply = request.left(3);
    for (int k = 1; k <= quint8(request.at(5)); ++k) {
        QByteArray serial = QByteArray::fromHex("2800112233000000");
        serial[1] = char(k);
        serial[7] = char(k);
        reply += serial;
    }
    return WithCrc(reply);
}
inline QByteArray ReadInAnswer(const QByteArray& request)
{
    return WithCrc(request.left(3) + QByteArray::fromHex("28FF4C1A0016029B"));
}
inline QByteArray AddressAnswer() // the module is at address 1
{
    return WithCrc(QByteArray::fromHex("FA25020100"));
}

// The module of these tests on a memory line.
class ModulePort : public AnsweringPort {
public:
    // Answers every temperature read with the registers of its channel.
    void answerEveryRead()
    {
        answer = [this](const QByteArray& request) { answerRead(request); };
    }
    void answerRead(const QByteArray& request)
    {
        AnswerAsModule(*this, Reply(quint8(request[0]), quint8(request[2]), quint8(request[5])));
    }
    // Answers every request it knows: temperature reads, searches,
    // read-backs, read-ins and the address read.
    void answerEverything()
    {
        answer = [this](const QByteArray& request) { answerAny(request); };
    }
    void answerAny(const QByteArray& request)
    {
        const quint8 function = quint8(request.at(1));
        if (function == 0x03)
            answerRead(request);
        else if (function == 0x06)
            AnswerAsModule(*this, SearchAnswer(request));
        else if (function == 0x22 && request.at(2) == 0x02)
            AnswerAsModule(*this, ReadBackAnswer(request));
        else if (function == 0x22 && request.at(2) == 0x01)
            AnswerAsModule(*this, ReadInAnswer(request));
        else if (function == 0x25)
            AnswerAsModule(*this, AddressAnswer());
    }
};

struct Rig {
    ModulePort port;
    ToolFixture tool;

    explicit Rig(const QByteArray& modSet = "1,10,40,1")
        : tool(modSet, "4,9600")
    {
        tool.start(&port);
        // Cycle timers that are started stay quiet during a test.
        tool.setText("txtTimerSet(0)", "60000");
        tool.setText("txtTimerSet(1)", "60000");
    }
    ToolFixture& ctx() { return tool; }
    AcquisitionController& acq() { return *tool.window().acquisition(); }
    QLabel* counter() { return tool.window().findChild<QLabel*>("lblCounter"); }
    Light light() { return ctx().status()->lights()->front(); }
    void setRequest(const QString& station, const QString& function, const QString& start,
                    const QString& length, const QString& channel)
    {
        tool.setText("txtStationID", station);
        tool.setText("txtFunID", function);
        tool.setText("txtStartID", start);
        tool.setText("txtDataLength", length);
        tool.setText("txtChannel", channel);
    }

    // What group g shows: boxes 0 to `count` - 1 hold the channel's values
    // (of the module at `address`) in black.
    bool holds(int group, int channel, int count, int address = 1)
    {
        for (int k = 0; k < count; ++k) {
            QLineEdit* box = ctx().grid()->box(group, k);
            if (box->text() != Text(channel, k, address) || TextColor(box) != QColor(Qt::black))
                return false;
        }
        return true;
    }
    // Boxes `from` to the last are red and empty.
    bool blank(int group, int from = 0)
    {
        for (int k = from; k < ctx().sensors(); ++k) {
            QLineEdit* box = ctx().grid()->box(group, k);
            if (!box->text().isEmpty() || TextColor(box) != QColor(Qt::red))
                return false;
        }
        return true;
    }
    // No read has touched the group: every box still shows the designed "0".
    bool untouched(int group)
    {
        for (int k = 0; k < ctx().sensors(); ++k) {
            if (ctx().grid()->box(group, k)->text() != QLatin1String("0"))
                return false;
        }
        return true;
    }
    bool allUntouched()
    {
        for (int g = 1; g <= 10; ++g) {
            if (!untouched(g))
                return false;
        }
        return true;
    }
};

} // namespace acq
