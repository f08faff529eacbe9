#pragma once
#include "cli/cliargs.h"
#include "cli/console.h"
#include "link/linkmaster.h"
#include "link/serialcommport.h"

#include <QObject>
#include <memory>

namespace kx::cli {

class StopSignals;

// What a command works with: the options given, over the settings folder's
// files, over the designed values.
struct LineSetup {
    QString folder;    // the settings folder; empty when none was given
    QString linkFolder; // where dev/COMn links are looked for
    QString portText;  // as given, or "COMn" of comm.set
    int commPort = 0;  // n when the port is COMn
    QString device;    // a device path given
    int baud = 9600;
    int address = 1;
    QList<int> modules; // read: the modules of a round (always at least one)
    QList<int> channels;
    int sensors = 40;
};

// Resolves the setup. Messages about settings files that could not be used
// as they stand go to the console; a setup without any port is refused
// when `needsPort`.
Result<LineSetup> ResolveSetup(const Options& options, Console& console, bool needsPort);

// "COM4", "com4" -> 4; 0 for a text that is no COMn.
int CommNumber(const QString& text);

// A command's run (Run): the port, its link master, the console and the stop
// signals. A command starts with start() and ends with finished(code).
class Run : public QObject {
    Q_OBJECT
public:
    Run(const Options& options, Console& console, StopSignals& stops, QObject* parent = nullptr);
    ~Run() override;

    virtual void start() = 0;

signals:
    void finished(int code);

protected:
    // Resolves the setup and opens the port; false (after finish()) when
    // it could not.
    bool openLine(bool needsPort = true);
    // A signal came: the command ends after the request on the line.
    virtual void stop() = 0;
    // The port is made and about to be opened.
    virtual void portMade() {}
    // Ends with `code`; later calls are ignored. A signal that came wins
    // over the code (130, 143).
    void finish(int code);
    int stopCode() const;
    bool stopping() const;
    LinkMaster& link() { return *m_link; }
    SerialCommPort& port() { return *m_port; }

    const Options m_options;
    LineSetup m_setup;
    Console& m_console;
    StopSignals& m_stops;

private:
    std::unique_ptr<SerialCommPort> m_port;
    std::unique_ptr<LinkMaster> m_link;
    bool m_finished = false;
};

// The verdict of an exchange as the status frame gives it, or why it was
// not answered.
QString ExchangeText(const LinkExchange& exchange);

} // namespace kx::cli
