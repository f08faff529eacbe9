#pragma once
#include "core/common/result.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>

struct mosquitto;
class QSocketNotifier;

namespace kx::cli {

// Where the readings go: mqtt://HOST[:PORT] (1883 when not given).
struct BrokerAddress {
    QString host;
    int port = 1883;
};
Result<BrokerAddress> ParseBrokerUrl(const QString& url);

// Publishes messages to an MQTT broker with QoS 1 through libmosquitto, on
// the event loop: the client's socket is watched by notifiers, no thread of
// its own. Every message stays in the publisher's own list until the broker
// has acknowledged it; while the broker is away the list keeps at most
// `keep` messages, the oldest dropped first (and counted). A connection that
// fails or is lost is made anew after a short pause (0.5 s, doubling up to
// 2 s); the messages not acknowledged go out again then, so a message may
// come twice but none within the bound is lost.
//
// On every connection the retained message {"online":true} goes to
// <topic>/status; the broker's last will puts {"online":false} there when the
// connection is lost, and close() sends it itself before it disconnects.
class MqttPublisher : public QObject {
    Q_OBJECT
public:
    MqttPublisher(const BrokerAddress& broker, const QString& statusTopic, int keep, QObject* parent = nullptr);
    ~MqttPublisher() override;

    void start();
    // Queues a message.
    void publish(const QString& topic, const QByteArray& payload);
    // Sends what is kept and the offline status, then disconnects; gives up
    // after `waitMs`. Then closed().
    void close(int waitMs);

    bool connected() const { return m_connected; }
    int kept() const { return int(m_queue.size() + m_inflight.size()); }
    int dropped() const { return m_dropped; }
    int delivered() const { return m_delivered; }

signals:
    void note(const QString& text);
    // `undelivered`: messages never acknowledged.
    void closed(int undelivered);

private:
    struct Message {
        quint64 seq = 0;
        QByteArray topic;
        QByteArray payload;
        bool retain = false;
    };
    void connectNow();
    void lost(const QString& why);
    void teardown();
    void flush();
    void watchWrites();
    void step(int (*work)(mosquitto*));
    void onRead();
    void onWrite();
    void onMisc();
    void onConnect(int rc);
    void onPublish(int mid);
    void maybeClosed();
    void endClose();
    void enqueue(Message message, bool front = false);

    static void ConnectCallback(mosquitto*, void* self, int rc);
    static void DisconnectCallback(mosquitto*, void* self, int rc);
    static void PublishCallback(mosquitto*, void* self, int mid);

    BrokerAddress m_broker;
    QByteArray m_statusTopic;
    int m_keep;
    QByteArray m_clientId;
    mosquitto* m_client = nullptr;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QTimer m_misc;
    QTimer m_retry;
    QTimer m_closeDeadline;
    int m_retryMs = 500;
    bool m_connected = false;
    bool m_lostPending = false;
    bool m_closing = false;
    bool m_closed = false;
    bool m_disconnecting = false;
    std::deque<Message> m_queue;
    QMap<int, Message> m_inflight; // message id -> message
    quint64 m_seq = 0;
    int m_dropped = 0;
    int m_droppedReported = 0;
    int m_delivered = 0;
};

} // namespace kx::cli
