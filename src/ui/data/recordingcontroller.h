#pragma once
#include "core/acquisition/temperaturedecode.h"
#include "core/records/recorder.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class QCheckBox;
class QTimer;

namespace kx {

class Dialogs;

// chkRecord "记录数据": while it is checked, every decoded reply goes into
// the day's record file under `folder`. A write that fails stops the
// recording, unchecks the box and tells the operator once; the readings go
// on. The message waits until no read is under way (`busy`), so its box
// does not hold up a pass or a single read half-way.
class RecordingController : public QObject {
    Q_OBJECT
public:
    struct Links {
        Dialogs& dialogs;
        std::function<bool()> busy;      // a read or a pass is under way
        std::function<QDateTime()> now;  // the day the recording starts in
    };

    RecordingController(QCheckBox* chkRecord, const QString& folder, const Links& links, QObject* parent = nullptr);

    void record(const ChannelReading& reading);
    // A read of a channel that failed: one line with its verdict.
    void record(const FailedRead& read);
    const Recorder& recorder() const { return m_recorder; }

private:
    template <typename Line>
    void write(const Line& line);
    void toggled(bool on);
    void failed(const QString& message);
    void tellWhenIdle();

    QCheckBox* m_box;
    Recorder m_recorder;
    Links m_links;
    QTimer* m_messageTimer;
    QString m_message;
};

} // namespace kx
