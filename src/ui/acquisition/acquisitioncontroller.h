#pragma once
#include "ui/acquisition/acquisitionpage.h"
#include "core/common/boxnumber.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QTimer;

namespace kx {

struct ToolContext;

// The temperature readers: the single-channel read and its cycle (Timer2),
// the all-channel pass and its cycle (Timer7), and the decoder DoData that
// both feed. Starting either cycle stops the other; every pass stops the
// single-channel cycle.
class AcquisitionController : public QObject {
    Q_OBJECT
public:
    AcquisitionController(ToolContext& context, const AcquisitionUi& ui, QObject* parent = nullptr);

    // Single-channel reading (Frame11).
    void comDoOnceClick();   // read once
    void cmdOneMClick();     // start the cycle
    void cmdStopOnceClick(); // stop the cycle
    void Timer2Tick();
    // Sends one temperature read request and waits for its reply, which the
    // receive handler decodes.
    void ReadModule(quint8 D1, quint8 d2, quint8 d3, quint8 d4, quint8 d5);

    // All-channel reading (Frame18).
    void cmdOnceDo1Click(); // one pass
    void CmdReadDataCircleClick();
    void cmdStopCircleClick();
    void Timer7Tick();

    // Shows a temperature reply in txtState and writes its values into
    // group Sno (1 to 10), at most MaxLength of them.
    void DoData(const QByteArray& inx, int Sno, int MaxLength);

    bool singleReadWaiting() const { return m_singleReads > 0; }
    bool passRunning() const { return m_passes > 0; }

    // The request values as last read from the inputs; ReqChannel also
    // counts the channels of a pass.
    quint8 ReqStationID = 0;
    quint8 ReqFunID = 0;
    quint8 ReqStartID = 0;
    quint8 ReqDataLength = 0;
    quint8 ReqChannel = 0;

private:
    // Reads the request inputs into the Req fields (txtChannel only when
    // asked). Gives the refusal message of the first box that holds no
    // byte, or an empty text.
    QString readRequest(Rounding rounding, bool withChannel);
    // The refusal message for a cycle interval box that is no whole number
    // 0 to 65535, or an empty text; the interval in `ms`.
    QString readInterval(const QLineEdit* box, int* ms) const;
    // Starts a cycle timer with the interval of its box once the interval
    // and the request inputs are sound; otherwise the message, and the
    // cycle does not run.
    void startCycle(QTimer* cycle, const QLineEdit* intervalBox, Rounding rounding, bool withChannel);

    // One pass over all channels; a cycle tick stops its cycle when a box
    // refuses the pass.
    void runPass(bool cycleTick);
    // One channel of the pass; false when the program is closing.
    bool readChannel(quint8 channel);
    void waitForQuietLine(quint32 quietMs);

    void decodeSingleReply(const QByteArray& reply);

    ToolContext& m_ctx;
    AcquisitionUi m_ui;
    // Counts every request the readers send, so a wait knows whether the
    // request it waits for is still the last one.
    quint64 m_requestSerial = 0;
    quint64 m_decodedSerial = 0;
    int m_singleReads = 0; // single-channel reads waiting for their reply
    int m_passes = 0;      // passes under way
};

} // namespace kx
