#pragma once
#include "core/acquisition/temperaturedecode.h"
#include "core/records/recordline.h"
#include "core/common/result.h"

#include <QDate>
#include <QFile>
#include <QString>

namespace kx {

// Appends decoded temperatures to one record file a day, <folder>/YYYY-MM-DD.csv
// (format: recordline.h). Each reply's lines go out in one write and are
// flushed at once, so a crash loses at most the reply being written. A file
// that already holds lines is appended to as it is; a new file starts with
// the byte-order mark and the header. Any failure to write stops the
// recording and is answered with the message for the operator.
class Recorder {
public:
    explicit Recorder(const QString& folder);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Opens the file of `today`. Each file opened makes the folder first
    // when it is not there.
    Status start(const QDate& today);
    void stop();
    bool recording() const { return m_recording; }

    // The reply's lines, in the file of the day of its time: a reply of a
    // new day opens that day's file.
    Status append(const ChannelReading& reading);
    // The line of a read that failed, likewise.
    Status append(const FailedRead& read);

    QString filePath(const QDate& day) const;

private:
    // Bytes for the file of `day`, opened first when it is not the one open.
    Status writeOn(const QDate& day, const QByteArray& bytes);
    Status open(const QDate& day);
    Status write(const QByteArray& bytes);
    // Stops the recording; the message starts with `what`.
    Refusal fail(const QString& what);

    QString m_folder;
    QFile m_file;
    QDate m_day;
    bool m_recording = false;
};

} // namespace kx
