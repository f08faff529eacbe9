#pragma once
#include "cli/mqttpublisher.h"
#include "cli/readingformat.h"
#include "cli/session.h"
#include "link/reconnectwatch.h"
#include "ops/temperaturepass.h"

#include <QElapsedTimer>
#include <QTimer>
#include <memory>

namespace kx::cli {

// read: the pass over the modules' channels, once or every S seconds, each
// channel read printed (CSV or JSON) and published to the broker. A signal
// ends the pass after the request on the line; with --every a lost port is
// waited for and the passes go on when it is back.
class ReadCommand : public Run {
public:
    using Run::Run;
    void start() override;

protected:
    void stop() override;
    void portMade() override;

private:
    void startPass();
    void channelRead(int address, int channel, const LinkExchange& exchange);
    void passEnded(bool complete);
    void portLost(const QString& reason);
    void wrapUp(int code);
    int resultCode();

    std::unique_ptr<TemperaturePass> m_pass;
    std::unique_ptr<ReconnectWatch> m_watch;
    std::unique_ptr<MqttPublisher> m_publisher;
    QTimer m_next;
    QElapsedTimer m_passClock;
    int m_passes = 0;
    int m_failedChannels = 0;
    int m_missedPasses = 0;
    int m_channelsDone = 0;
    bool m_wrappingUp = false;
};

} // namespace kx::cli
