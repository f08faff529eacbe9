/*
 * Drives a libmosquitto client from Qt's event loop and holds messages for resending until the
 * broker acknowledges them. They enter m_queue through enqueue(), flush() moves them to m_inflight
 * under the library's id, and onPublish() removes them. Socket notifiers and the m_misc timer feed
 * the library through step(); its callbacks lead to onConnect(), onPublish() and lost(). After a
 * loss the unacknowledged readings go back to the queue and m_retry calls connectNow(). close()
 * sends what is left and ends in endClose(), after which nothing reconnects.
 */
#include "cli/mqttpublisher.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QUrl>

#include <mosquitto.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kx::cli {

namespace {
constexpr int kKeepAliveSeconds = 10;
constexpr int kMaxInflight = 64;
constexpr int kRetryFirstMs = 500;
constexpr int kRetryMaxMs = 2000;
constexpr int kMiscEveryMs = 1000;

struct Library {
    Library() { mosquitto_lib_init(); }
    ~Library() { mosquitto_lib_cleanup(); }
};
void UseLibrary()
{
    // A function's static is built once, on the first call, so the library is set up before the
    // first client and cleaned up at exit, however many publishers there are.
    static Library library;
}
} // namespace

Result<BrokerAddress> ParseBrokerUrl(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    // A lone slash is the only path taken, and a user name or password is refused instead of being
    // dropped silently.
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("mqtt") || parsed.host().isEmpty()
        || !(parsed.path().isEmpty() || parsed.path() == QLatin1String("/")) || !parsed.userInfo().isEmpty())
        return Refuse(QStringLiteral("--mqtt takes mqtt://HOST[:PORT], not '%1'").arg(url));
    return BrokerAddress{parsed.host(), parsed.port(1883)};
}

// The process id in the client id keeps two runs on one machine apart: a broker drops the older of
// two clients with the same id. Nothing connects until start().
MqttPublisher::MqttPublisher(const BrokerAddress& broker, const QString& statusTopic, int keep, QObject* parent)
    : QObject(parent)
    , m_broker(broker)
    , m_statusTopic(statusTopic.toUtf8())
    , m_keep(keep)
    , m_clientId("kx7300e-cli-" + QByteArray::number(QCoreApplication::applicationPid()))
{
    UseLibrary();
    m_misc.setInterval(kMiscEveryMs);
    connect(&m_misc, &QTimer::timeout, this, &MqttPublisher::onMisc);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &MqttPublisher::connectNow);
    m_closeDeadline.setSingleShot(true);
    connect(&m_closeDeadline, &QTimer::timeout, this, &MqttPublisher::endClose);
}

MqttPublisher::~MqttPublisher()
{
    teardown();
}

void MqttPublisher::start()
{
    connectNow();
}

void MqttPublisher::connectNow()
{
    // One client at a time: teardown() must have cleared m_client before a retry gets past here,
    // and a closed publisher stays closed.
    if (m_client || m_closed)
        return;
    m_lostPending = false;
    // A clean session: the broker keeps nothing for this client between connections, so resending
    // rests on m_inflight alone.
    m_client = mosquitto_new(m_clientId.constData(), true, this);
    if (!m_client)
        return lost(QStringLiteral("cannot make an MQTT client"));
    mosquitto_int_option(m_client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    const QByteArray will = R"({"online":false})";
    // Set before the connect, because the will travels in the CONNECT packet. It is retained, so
    // later subscribers see it too.
    mosquitto_will_set(m_client, m_statusTopic.constData(), int(will.size()), will.constData(), 1, true);
    mosquitto_connect_callback_set(m_client, &MqttPublisher::ConnectCallback);
    mosquitto_disconnect_callback_set(m_client, &MqttPublisher::DisconnectCallback);
    mosquitto_publish_callback_set(m_client, &MqttPublisher::PublishCallback);
    const int rc = mosquitto_connect_async(m_client, m_broker.host.toUtf8().constData(), m_broker.port,
                                           kKeepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) {
        const QString why = rc == MOSQ_ERR_ERRNO ? QString::fromLocal8Bit(strerror(errno))
                                                 : QString::fromUtf8(mosquitto_strerror(rc));
        return lost(why);
    }
    // The descriptor belongs to this connection only, so the notifiers are made anew with each
    // client.
    const int fd = mosquitto_socket(m_client);
    m_readNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &MqttPublisher::onRead);
    m_writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &MqttPublisher::onWrite);
    m_misc.start();
    watchWrites();
}

void MqttPublisher::teardown()
{
    m_misc.stop();
    // The notifiers go before the socket they watch.
    delete m_readNotifier;
    m_readNotifier = nullptr;
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    if (m_client) {
        mosquitto_destroy(m_client);
        m_client = nullptr;
    }
    m_connected = false;
}

// The connection failed or is gone: what was not acknowledged goes back to
// the front of the list, and a new connection is tried after a pause. Called
// from inside the library too, so the client is let go from the event loop.
void MqttPublisher::lost(const QString& why)
{
    // One failure can be reported twice, by the library's callback and by the return code of the
    // call it came from; the first report counts.
    if (m_lostPending)
        return;
    m_lostPending = true;
    // The library may have closed the socket already: not watched any more.
    if (m_readNotifier)
        m_readNotifier->setEnabled(false);
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
    // Read now, since m_connected is cleared at once to keep flush() from sending before the
    // queued part runs.
    const bool wasConnected = m_connected;
    m_connected = false;
    QMetaObject::invokeMethod(this, [this, why, wasConnected] {
        teardown();
        QList<Message> back = m_inflight.values();
        m_inflight.clear();
        // Highest number first, because each goes to the front: 7, 6 and 5 pushed in turn leave 5,
        // 6, 7 ahead of what was waiting. The map's order is by message id, which belongs to the
        // old client.
        std::sort(back.begin(), back.end(), [](const Message& a, const Message& b) { return a.seq > b.seq; });
        // The status is sent afresh on the next connection.
        for (const Message& message : back) {
            if (message.topic != m_statusTopic)
                m_queue.push_front(message);
        }
        // A broker that cannot be reached is noted only while the pause is at its first value, so
        // a long absence gives one note and not one per try.
        if (wasConnected)
            emit note(QStringLiteral("MQTT broker %1:%2 lost (%3); keeping the readings").arg(m_broker.host)
                          .arg(m_broker.port).arg(why));
        else if (m_retryMs == kRetryFirstMs)
            emit note(QStringLiteral("MQTT broker %1:%2 not reached (%3); trying again").arg(m_broker.host)
                          .arg(m_broker.port).arg(why));
        if (m_closing)
            return endClose();
        // The pauses run 500, 1000, 2000, 2000 ms; onConnect() sets them back to 500.
        m_retry.start(m_retryMs);
        m_retryMs = qMin(2 * m_retryMs, kRetryMaxMs);
    }, Qt::QueuedConnection);
}

void MqttPublisher::watchWrites()
{
    // A socket is writable nearly all the time, so a notifier left on with nothing to send would
    // keep waking the event loop.
    if (m_writeNotifier && m_client)
        m_writeNotifier->setEnabled(mosquitto_want_write(m_client));
}

// One step of the library's loop: the socket readable or writable, or the
// keep-alive's time.
void MqttPublisher::step(int (*work)(mosquitto*))
{
    // After a loss the client lives on until the queued teardown() and must not be worked on in
    // between.
    if (!m_client || m_lostPending)
        return;
    const int rc = work(m_client);
    if (rc != MOSQ_ERR_SUCCESS)
        return lost(QString::fromUtf8(mosquitto_strerror(rc)));
    watchWrites();
}

void MqttPublisher::onRead()
{
    step([](mosquitto* client) { return mosquitto_loop_read(client, 1); });
}

void MqttPublisher::onWrite()
{
    step([](mosquitto* client) { return mosquitto_loop_write(client, 1); });
}

void MqttPublisher::onMisc()
{
    step(&mosquitto_loop_misc);
}

void MqttPublisher::onConnect(int rc)
{
    // A non-zero code is the broker's refusal. It is retried like a failed connection, and the
    // pauses keep growing because m_retryMs is reset only below.
    if (rc != 0)
        return lost(QString::fromUtf8(mosquitto_connack_string(rc)));
    m_connected = true;
    m_retryMs = kRetryFirstMs;
    emit note(QStringLiteral("MQTT broker %1:%2 connected; %3 reading(s) to send").arg(m_broker.host)
                  .arg(m_broker.port).arg(kept()));
    // Goes to the front, ahead of the waiting readings. While closing it is left out, as close()
    // has queued the offline status already.
    if (!m_closing)
        enqueue(Message{0, m_statusTopic, R"({"online":true})", true}, true);
    flush();
}

void MqttPublisher::onPublish(int mid)
{
    // An acknowledgement frees a place among the messages in flight, which the flush() below can
    // fill.
    if (m_inflight.remove(mid) > 0)
        ++m_delivered;
    flush();
    // Not from inside the library's callback.
    if (m_closing)
        QMetaObject::invokeMethod(this, &MqttPublisher::maybeClosed, Qt::QueuedConnection);
}

void MqttPublisher::enqueue(Message message, bool front)
{
    message.seq = ++m_seq;
    if (front)
        m_queue.push_front(message);
    else
        m_queue.push_back(message);
    // The bound counts messages in flight too, but only waiting ones can be dropped. With a keep
    // of 100, 64 in flight and 36 waiting, one more at the back drops the oldest waiting one.
    while (kept() > m_keep && !m_queue.empty()) {
        m_queue.pop_front();
        ++m_dropped;
    }
}

void MqttPublisher::publish(const QString& topic, const QByteArray& payload)
{
    if (m_closing)
        return;
    enqueue(Message{0, topic.toUtf8(), payload, false});
    // With one drop per call the notes come at 1, 101 and 201 dropped.
    if (m_dropped > m_droppedReported) {
        // Once per hundred: a broker away for long would fill the log.
        if (m_droppedReported == 0 || m_dropped - m_droppedReported >= 100) {
            emit note(QStringLiteral("%1 reading(s) dropped while the MQTT broker is away (at most %2 kept)")
                          .arg(m_dropped).arg(m_keep));
            m_droppedReported = m_dropped;
        }
    }
    flush();
}

void MqttPublisher::flush()
{
    if (!m_client || !m_connected || m_lostPending)
        return;
    while (!m_queue.empty() && m_inflight.size() < kMaxInflight) {
        const Message& message = m_queue.front();
        int mid = 0;
        const int rc = mosquitto_publish(m_client, &mid, message.topic.constData(), int(message.payload.size()),
                                         message.payload.constData(), 1, message.retain);
        if (rc != MOSQ_ERR_SUCCESS) {
            // On a connection error the message stays in the queue for the next connection, and
            // lost() puts the readings in flight ahead of it.
            if (rc == MOSQ_ERR_NO_CONN || rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_ERRNO)
                lost(QString::fromUtf8(mosquitto_strerror(rc)));
            else // a message the library refuses (too large, a bad topic) would block the others
                m_queue.pop_front();
            break;
        }
        // Stored before pop_front(), which ends the life of the object the reference names.
        m_inflight.insert(mid, message);
        m_queue.pop_front();
    }
    watchWrites();
}

void MqttPublisher::close(int waitMs)
{
    if (m_closing)
        return;
    m_closing = true;
    m_retry.stop();
    // With a connect still under way the client exists but is not connected. That case goes on
    // below: onConnect() flushes if it comes before the deadline.
    if (!m_client || !m_connected) {
        // Away: nothing can be sent now; the will has said it already.
        if (!m_client || m_lostPending)
            return endClose();
    }
    enqueue(Message{0, m_statusTopic, R"({"online":false})", true});
    m_closeDeadline.start(waitMs);
    flush();
    maybeClosed();
}

void MqttPublisher::maybeClosed()
{
    if (!m_closing || m_closed || !m_queue.empty() || !m_inflight.isEmpty())
        return;
    if (m_client && m_connected) {
        // The library closes the socket once the disconnect is out: the
        // notifiers go first, and its callback is no loss.
        delete m_readNotifier;
        m_readNotifier = nullptr;
        delete m_writeNotifier;
        m_writeNotifier = nullptr;
        m_disconnecting = true;
        mosquitto_disconnect(m_client);
        // Pushes the disconnect packet out by hand, since no notifier is left to do it.
        mosquitto_loop_write(m_client, 1);
    }
    endClose();
}

void MqttPublisher::endClose()
{
    if (m_closed)
        return;
    // The deadline, the last acknowledgement and a loss can each end the close; whichever comes
    // first sets this, so closed() is emitted once.
    m_closed = true;
    m_closeDeadline.stop();
    m_retry.stop();
    // Messages of the status are no readings.
    int readings = 0;
    for (const Message& message : m_queue)
        readings += message.topic != m_statusTopic ? 1 : 0;
    for (const Message& message : std::as_const(m_inflight))
        readings += message.topic != m_statusTopic ? 1 : 0;
    // Queued, so that closed() does not arrive inside close() and the client is not destroyed from
    // within its own callback.
    QMetaObject::invokeMethod(this, [this, readings] {
        teardown();
        emit closed(readings);
    }, Qt::QueuedConnection);
}

void MqttPublisher::ConnectCallback(mosquitto*, void* self, int rc)
{
    static_cast<MqttPublisher*>(self)->onConnect(rc);
}

void MqttPublisher::DisconnectCallback(mosquitto*, void* self, int rc)
{
    auto* publisher = static_cast<MqttPublisher*>(self);
    // The disconnect asked for in maybeClosed() also lands here and must not count as a loss.
    if (!publisher->m_closed && !publisher->m_disconnecting)
        publisher->lost(QString::fromUtf8(mosquitto_strerror(rc)));
}

void MqttPublisher::PublishCallback(mosquitto*, void* self, int mid)
{
    static_cast<MqttPublisher*>(self)->onPublish(mid);
}

} // namespace kx::cli
