/*
 * Backs up, verifies and restores a module's memory through one asynchronous job, and compares two
 * backup files without using a port. For the module commands, start() reads the file if one is
 * needed, opens the line, has prepare() build the plan and hands it to the job. The job's outcome
 * comes back to done(), which prints it and picks the exit code; only a complete backup goes on to
 * saveBackup().
 */
#include "cli/memorycommands.h"

#include "core/common/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kx::cli {

Result<MemoryImage> ReadMemoryFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Refuse(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    const Result<MemoryImage> image = ParseMemoryFile(file.readAll());
    if (!image)
        return Refuse(QStringLiteral("%1: %2").arg(path, image.refusal()));
    return image;
}

void MemoryCommand::start()
{
    const bool backup = m_options.command == Command::Backup;
    // Refused before the file is read or the line is opened, so a forgotten --yes touches nothing.
    if (m_options.command == Command::Restore && !m_options.yes) {
        m_console.error(QStringLiteral("restore overwrites the module's serial-number memory: add --yes"));
        return finish(ExitUsage);
    }
    MemoryImage image;
    // Verify and restore need a readable file; a bad one ends the run before the line is opened.
    if (!backup) {
        const Result<MemoryImage> read = ReadMemoryFile(m_options.files.first());
        if (!read) {
            m_console.error(read.refusal());
            return finish(ExitFile);
        }
        image = *read;
    }
    if (!openLine())
        return;
    MemoryJob::Plan plan;
    if (!prepare(plan, image))
        return;
    // The signals are connected before the job starts, so that none of its reports is missed.
    m_job = std::make_unique<MemoryJob>(link());
    connect(m_job.get(), &MemoryJob::progress, this, [this](int done, int total, const QString& step) {
        m_console.progress(done, total, step);
    });
    connect(m_job.get(), &MemoryJob::finished, this, &MemoryCommand::done);
    bool started = false;
    switch (m_options.command) {
    case Command::Backup: started = m_job->backup(plan); break;
    case Command::Verify: started = m_job->verify(plan, image); break;
    case Command::Restore: started = m_job->restore(plan, image); break;
    default: break;
    }
    // A job that did not start brings no outcome to done(), so the run has to end here.
    if (!started)
        finish(ExitPort);
}

// The plan: for a backup the options' (or the settings'); otherwise the
// file's module, channels and positions, the channels narrowed by
// --channels.
bool MemoryCommand::prepare(MemoryJob::Plan& plan, MemoryImage& image)
{
    if (m_options.command == Command::Backup) {
        plan.address = m_setup.address;
        plan.channels = m_setup.channels;
        plan.positions = m_setup.sensors;
        return true;
    }
    // An address in the options wins over the file's. A file with address 0 is refused when none
    // is given; with 5 given, the same file goes to module 5.
    plan.address = m_options.address.value_or(image.address);
    if (plan.address < 1 || plan.address > 249) {
        m_console.error(QStringLiteral("the file's address %1 names no module: give --address").arg(image.address));
        finish(ExitUsage);
        return false;
    }
    // A file with channels 1, 2 and 3 and options naming 2 and 5 keeps only 2; channel 5 is passed
    // over without a message. The image is narrowed along with the plan, so the job gets the same
    // channels in both.
    QMap<int, QStringList> kept;
    for (auto it = image.channels.cbegin(); it != image.channels.cend(); ++it) {
        if (m_options.channels.isEmpty() || m_options.channels.contains(it.key()))
            kept.insert(it.key(), it.value());
    }
    image.channels = kept;
    plan.channels = kept.keys();
    // Held to 1..160: an image of 0 positions gives 1, one of 200 gives 160.
    plan.positions = qBound(1, image.positions(), 160);
    if (plan.channels.isEmpty()) {
        m_console.error(QStringLiteral("the file holds none of the channels given"));
        finish(ExitUsage);
        return false;
    }
    return true;
}

int MemoryCommand::saveBackup(const MemoryImage& image)
{
    QString path = m_options.files.first();
    // A directory gets a file name made from the image's address and time; another path is used as
    // given.
    if (QFileInfo(path).isDir())
        path = QDir(path).filePath(MemoryFileName(image.address, image.taken));
    const Status written = WriteFileReplacing(path, MemoryFileBytes(image));
    if (!written) {
        m_console.error(written.refusal());
        return ExitFile;
    }
    m_console.data(path);
    return ExitOk;
}

void MemoryCommand::done(const MemoryJob::Outcome& outcome)
{
    m_console.endProgress();
    for (const MemoryJob::FailedWrite& failed : outcome.failedWrites)
        m_console.error(QStringLiteral("通道%1 %2#：%3").arg(failed.channel).arg(failed.position).arg(failed.reason));
    // The order of these tests decides the exit code: a stop outranks a lost port, which outranks
    // an incomplete job, which outranks differences.
    if (outcome.stopped)
        return finish(stopCode());
    if (!port().portOpen()) {
        m_console.error(QStringLiteral("the port was lost: %1").arg(port().lastError()));
        return finish(ExitPort);
    }
    const bool backup = outcome.kind == MemoryJob::Kind::Backup;
    if (outcome.kind == MemoryJob::Kind::Restore)
        m_console.note(QStringLiteral("%1 position(s) written").arg(outcome.written));
    if (!backup) {
        for (const MemoryDifference& difference : outcome.differences)
            m_console.data(DifferenceText(difference));
    }
    // The differences found were printed above, but an incomplete job cannot tell whether the rest
    // agrees, so it ends with neither ExitOk nor ExitDiffers.
    if (!outcome.complete) {
        if (!outcome.fault.isEmpty())
            m_console.error(outcome.fault);
        // A backup with channels missing is no backup: nothing is written.
        return finish(ExitReplies);
    }
    if (backup)
        return finish(saveBackup(outcome.image));
    if (outcome.differences.isEmpty())
        m_console.note(QStringLiteral("the module holds what the file holds"));
    finish(outcome.differences.isEmpty() ? ExitOk : ExitDiffers);
}

void MemoryCommand::stop()
{
    // A running job ends through done(), where outcome.stopped gives the stop code. With no job
    // running nothing would call done(), so the run ends here.
    if (m_job && m_job->running())
        m_job->stop();
    else
        finish(stopCode());
}

void CompareCommand::start()
{
    QList<MemoryImage> images;
    for (const QString& path : m_options.files) {
        const Result<MemoryImage> image = ReadMemoryFile(path);
        if (!image) {
            m_console.error(image.refusal());
            return finish(ExitFile);
        }
        images << *image;
    }
    // The options must hold at least two files, as at(1) has no fallback; further ones would be
    // read but not compared.
    const QList<MemoryChange> changes = CompareMemory(images.at(0), images.at(1));
    for (const MemoryChange& change : changes)
        m_console.data(ChangeText(change));
    if (changes.isEmpty())
        m_console.note(QStringLiteral("no sensor changed"));
    finish(changes.isEmpty() ? ExitOk : ExitDiffers);
}

} // namespace kx::cli
