#pragma once
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

namespace kx {

class CommPort;

// Kinds of request; the kind of the last request sent picks the decoder of
// the next reply.
enum PendingKind : int {
    PendingNone = 0,
    PendingTemperature = 1,
    PendingManualRead = 2,
    PendingReadBack = 3,
    PendingWriteSerial = 6,
    PendingSearch = 10,
    PendingAddress = 16,
};

enum class Light { Green, Yellow, Red };

// Where the transaction shows itself: the status frame and the status lights.
class LinkView {
public:
    virtual ~LinkView() = default;
    virtual void setCommandText(const QString& text) = 0; // txtCommand
    virtual void setStateText(const QString& text) = 0;   // txtState
    virtual void showWaiting() = 0;                       // txtState: the request is out
    virtual void showLight(Light light) = 0;              // brought to the front
};

// One request in flight at a time: the kind of the last request, the reply
// length it expects, its hex line, and the receive handler that shows each
// reply and passes it to the decoder registered for the kind.
class Transaction : public QObject {
    Q_OBJECT
public:
    // A decoder returns false when it ended the handling early (the light
    // then stays as it is).
    using Decoder = std::function<bool(const QByteArray& reply)>;

    Transaction(CommPort& port, LinkView& view, QObject* parent = nullptr);

    int PendingRequest = PendingNone;
    int ExpectedReplyLength = 0;
    QString RequestHexText;

    void setDecoder(int pendingRequest, Decoder decoder);

    // Resets the port for a new request: unread bytes discarded, reads take
    // the whole buffer, binary input, no receive event.
    void resetPort();

    enum class InputLenRule { WholeBuffer, ReplyLength };
    // Records the expected reply length, builds and shows the request line,
    // arms the receive threshold and, when the port is open, brings the green
    // light to the front, writes the frame and shows the waiting text; when it
    // is closed, the red light and nothing is sent. A write the port refuses
    // brings the red light too, without the waiting text. Returns true when
    // the frame was written.
    bool send(const QByteArray& frame, int expectedLength, int threshold,
              InputLenRule inputLen = InputLenRule::WholeBuffer);

    // The receive handler (the port's receive event).
    void onComm(int commEvent);

    CommPort& port() { return m_port; }
    LinkView& view() { return m_view; }

signals:
    // After a reply was shown and its decoder ran.
    void replyHandled();

private:
    CommPort& m_port;
    LinkView& m_view;
    QHash<int, Decoder> m_decoders;
};

} // namespace kx
