#include "core/records/recorder.h"

#include "core/records/recordline.h"

#include <QDir>
#include <QFileInfo>

namespace kx {

namespace {
QString CannotWrite(const QFile& file)
{
    return QStringLiteral("无法写入记录文件“%1”：%2").arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
}
} // namespace

Recorder::Recorder(const QString& folder)
    : m_folder(folder)
{
}

Recorder::~Recorder() = default;

QString Recorder::filePath(const QDate& day) const
{
    return QDir(m_folder).filePath(day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".csv"));
}

Status Recorder::start(const QDate& today)
{
    stop();
    m_recording = true;
    return open(today);
}

void Recorder::stop()
{
    m_file.close();
    m_day = QDate();
    m_recording = false;
}

Status Recorder::append(const ChannelReading& reading)
{
    if (!m_recording || reading.registers.isEmpty())
        return {};
    return writeOn(reading.time.toLocalTime().date(), RecordLines(reading));
}

Status Recorder::append(const FailedRead& read)
{
    if (!m_recording)
        return {};
    return writeOn(read.time.toLocalTime().date(), FailedReadLine(read));
}

Status Recorder::writeOn(const QDate& day, const QByteArray& bytes)
{
    if (day != m_day) {
        const Status opened = open(day);
        if (!opened)
            return opened;
    }
    return write(bytes);
}

Status Recorder::open(const QDate& day)
{
    m_file.close();
    // The folder may have gone since the last file was opened. (mkpath is
    // not asked of a folder that is there: it fails where the folder above
    // may not be written.)
    if (!QFileInfo(m_folder).isDir() && !QDir().mkpath(m_folder))
        return fail(QStringLiteral("无法建立记录文件夹“%1”。").arg(QDir::toNativeSeparators(m_folder)));
    m_file.setFileName(filePath(day));
    // What is there already stays; a line that a crash cut short keeps a
    // line of its own.
    QByteArray lead;
    {
        QFile old(m_file.fileName());
        if (!old.exists() || old.size() == 0)
            lead = RecordFileStart();
        else if (old.open(QIODevice::ReadOnly) && old.seek(old.size() - 1) && old.read(1) != "\n")
            lead = "\r\n";
    }
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append))
        return fail(CannotWrite(m_file));
    m_day = day;
    return lead.isEmpty() ? Status() : write(lead);
}

Status Recorder::write(const QByteArray& bytes)
{
    if (m_file.write(bytes) != bytes.size() || !m_file.flush())
        return fail(CannotWrite(m_file));
    return {};
}

Refusal Recorder::fail(const QString& what)
{
    stop();
    return Refuse(what + QStringLiteral("\n记录已停止，已记录的数据完好。"));
}

} // namespace kx
