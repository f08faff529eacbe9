/*
 * Ties a check box to a recorder and passes each reading or failed read on to it while it is
 * recording. A refusal to start or to append ends in failed(), which clears the box and parks the
 * message; a single-shot timer then calls tellWhenIdle(), which starts it again for as long as the
 * links are busy.
 */
#include "ui/data/recordingcontroller.h"

#include "ui/shell/dialogs.h"

#include <QCheckBox>
#include <QTimer>

namespace kx {

namespace {
// How often a waiting message looks for a moment without a read.
constexpr int kMessageRetryMs = 50;
} // namespace

RecordingController::RecordingController(QCheckBox* chkRecord, const QString& folder, const Links& links,
                                         QObject* parent)
    : QObject(parent)
    , m_box(chkRecord)
    , m_recorder(folder)
    , m_links(links)
    , m_messageTimer(new QTimer(this))
{
    m_messageTimer->setSingleShot(true);
    connect(m_messageTimer, &QTimer::timeout, this, &RecordingController::tellWhenIdle);
    connect(m_box, &QCheckBox::toggled, this, &RecordingController::toggled);
}

void RecordingController::toggled(bool on)
{
    if (!on) {
        m_recorder.stop();
        return;
    }
    if (m_recorder.recording())
        return;
    const Status started = m_recorder.start(m_links.now().date());
    if (!started)
        failed(started.refusal());
}

template <typename Line>
void RecordingController::write(const Line& line)
{
    if (!m_recorder.recording())
        return;
    const Status written = m_recorder.append(line);
    if (!written)
        failed(written.refusal());
}

void RecordingController::record(const ChannelReading& reading)
{
    write(reading);
}

void RecordingController::record(const FailedRead& read)
{
    write(read);
}

void RecordingController::failed(const QString& message)
{
    // The recorder has stopped; unchecking the box only says so.
    m_box->setChecked(false);
    // There is room for one message: a later failure replaces one that is still waiting.
    m_message = message;
    // Even with no delay the message comes from the event loop, after the code that ran into the
    // failure has returned.
    m_messageTimer->start(0);
}

void RecordingController::tellWhenIdle()
{
    if (m_message.isEmpty())
        return;
    if (m_links.busy()) {
        m_messageTimer->start(kMessageRetryMs);
        return;
    }
    // Taken out before the dialog opens, so that a failure reported while it is open keeps its own
    // message.
    const QString message = m_message;
    m_message.clear();
    m_links.dialogs.tell(message);
}

} // namespace kx
