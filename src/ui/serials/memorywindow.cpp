/*
 * Backs up, verifies, restores and compares a module's serial-number memory, with one MemoryJob
 * doing the work on the line. An operation parses the span in the boxes, picks the record it
 * needs, passes readyForJob and hands a plan to the job; once the job accepts it, started notes
 * the action and lists a heading. The job's finished signal then leads through m_action to the
 * matching show method. m_against holds the record a read-back is measured against, m_differences
 * the lines that can be saved. A comparison of two backup files needs no job and shows its result
 * at once.
 */
#include "ui/serials/memorywindow.h"

#include "core/common/atomicfile.h"
#include "link/commport.h"
#include "ui/acquisition/temperaturecycles.h"
#include "ui/shell/controls.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/texts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace kx {

namespace {
// Checked before readAll, so that a large file picked by mistake is not loaded into memory. A file
// of exactly 4194304 bytes still passes.
constexpr qint64 kLargestBackupBytes = 4 * 1024 * 1024; // ten channels of 160 take about 70 kB

// The channels come separately from the span, because a record may cover fewer of them: with 1-4
// in the box and a record of 1 and 2, the job gets just 1 and 2. Address and position count are
// taken from the span.
MemoryJob::Plan PlanOf(const MemorySpan& span, const QList<int>& channels)
{
    return MemoryJob::Plan{span.address, channels, span.positions};
}

// The width limit is that of the text `widest` in the box's own font plus 16 pixels. It is a
// maximum, so the layout may still make the box narrower, and it does not limit what can be typed.
QLineEdit* Box(QWidget* parent, const QString& name, const QString& text, const QString& widest)
{
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(widest) + 16);
    return box;
}

QComboBox* Choice(QWidget* parent, const QString& name, const QStringList& items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(items);
    return combo;
}

// A second backup within the same second does not replace the first:
// "模块1_序列号_20261218-094005-2.csv".
QString FreePath(const QString& path)
{
    const QFileInfo info(path);
    QString free = path;
    // The loop ends at the first name not in use. Each candidate is built from the original name,
    // so the third backup ends in "-3" and not in "-2-3".
    for (int n = 2; QFileInfo::exists(free); ++n)
        free = info.dir().filePath(QStringLiteral("%1-%2.%3").arg(info.completeBaseName()).arg(n).arg(info.suffix()));
    return free;
}

QString Place(int channel, int position) { return QStringLiteral("通道%1 %2#").arg(channel).arg(position); }

} // namespace

// ---- frmMemory ----

MemoryWindow::MemoryWindow(const MemoryWindowLinks& links, QWidget* owner)
    : QWidget(owner, Qt::Window)
    , m_links(links)
    , m_job(links.link)
{
    // m_links copies the struct, but its link, cycles, dialogs and files are references, so those
    // objects must outlive the window.
    setObjectName(QStringLiteral("frmMemory"));
    setWindowTitle(QStringLiteral("序列号存储"));
    resize(720, 560);
    // Must come before the connects and showRunning: the control pointers are null until it has
    // run.
    buildControls();
    connect(m_backup, &QPushButton::clicked, this, &MemoryWindow::backup);
    connect(m_verify, &QPushButton::clicked, this, &MemoryWindow::verify);
    connect(m_restore, &QPushButton::clicked, this, &MemoryWindow::restore);
    connect(m_compare, &QPushButton::clicked, this, &MemoryWindow::compare);
    connect(m_stop, &QPushButton::clicked, this, &MemoryWindow::stop);
    connect(m_saveDiff, &QPushButton::clicked, this, &MemoryWindow::saveDifferences);
    connect(&m_job, &MemoryJob::progress, this, [this](int done, int total, const QString& step) {
        // A range of 0 to 0 would turn a QProgressBar into a busy indicator, so a total of 0
        // becomes a range of 0 to 1.
        m_progress->setRange(0, std::max(1, total));
        m_progress->setValue(done);
        m_progress->setFormat(step.isEmpty() ? QStringLiteral("%p%") : QStringLiteral("%p%  ") + step);
    });
    connect(&m_job, &MemoryJob::finished, this, &MemoryWindow::finished);
    showRunning(false);
}

void MemoryWindow::buildControls()
{
    const ModuleSettings& m = m_links.module;
    // A channel count outside 1 to 10 is pulled to the nearer end: 0 offers channel 1, 12 offers
    // channels 1 to 10. These are first values; the operator can change them.
    QList<int> inUse;
    for (int c = 1; c <= qBound(1, m.ChannelCount, 10); ++c)
        inUse << c;
    m_address = Box(this, QStringLiteral("txtMemAddress"), QString::number(m.DefaultAddress), QStringLiteral("0000"));
    m_channels = Box(this, QStringLiteral("txtMemChannels"), ChannelListText(inUse), QStringLiteral("1,3,5-10xx"));
    m_positions
        = Box(this, QStringLiteral("txtMemPositions"), QString::number(m.SensorsPerChannel), QStringLiteral("0000"));
    m_backup = MakeButton(this, QStringLiteral("cmdMemBackup"), QStringLiteral("备份"));
    m_verify = MakeButton(this, QStringLiteral("cmdMemVerify"), QStringLiteral("校验"));
    // The order of the items matters: verify and verifyImported go by the index, 0 for a backup
    // file and 1 for the imported list.
    m_verifyWith
        = Choice(this, QStringLiteral("cboVerifyWith"), {QStringLiteral("与备份文件"), QStringLiteral("与导入列表")});
    m_restore = MakeButton(this, QStringLiteral("cmdMemRestore"), QStringLiteral("恢复"));
    m_compare = MakeButton(this, QStringLiteral("cmdMemCompare"), QStringLiteral("比较"));
    // Here too the index decides: compare takes 0 as two files and anything else as a backup
    // against the module.
    m_compareWith = Choice(
        this, QStringLiteral("cboCompareWith"), {QStringLiteral("两个备份文件"), QStringLiteral("备份与模块当前")});
    m_stop = MakeButton(this, QStringLiteral("cmdMemStop"), QStringLiteral("停止"));
    m_saveDiff = MakeButton(this, QStringLiteral("cmdSaveDiff"), QStringLiteral("保存差异"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("prgMemory"));
    m_progress->setTextVisible(true);
    m_progress->setFormat(QString());
    // A new QProgressBar stands below its minimum, as if reset; this gives it a real value of 0
    // before the first job.
    m_progress->setValue(m_progress->minimum());
    m_results = new QListWidget(this);
    m_results->setObjectName(QStringLiteral("lstMemResults"));
    m_results->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("lblMemSummary"));

    auto* plan = new QHBoxLayout;
    plan->addWidget(new QLabel(QStringLiteral("设备地址"), this));
    plan->addWidget(m_address);
    plan->addSpacing(12);
    plan->addWidget(new QLabel(QStringLiteral("通道"), this));
    plan->addWidget(m_channels);
    plan->addSpacing(12);
    plan->addWidget(new QLabel(QStringLiteral("每通道位置数"), this));
    plan->addWidget(m_positions);
    plan->addStretch(1);
    auto* jobs = new QHBoxLayout;
    jobs->addWidget(m_backup);
    jobs->addSpacing(8);
    jobs->addWidget(m_verify);
    jobs->addWidget(m_verifyWith);
    jobs->addSpacing(8);
    jobs->addWidget(m_restore);
    jobs->addSpacing(8);
    jobs->addWidget(m_compare);
    jobs->addWidget(m_compareWith);
    jobs->addStretch(1);
    jobs->addWidget(m_stop);
    auto* foot = new QHBoxLayout;
    foot->addWidget(m_summary, 1);
    foot->addWidget(m_saveDiff);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(plan);
    layout->addLayout(jobs);
    layout->addWidget(m_progress);
    layout->addWidget(m_results, 1);
    layout->addLayout(foot);
    layout->activate();
}

void MemoryWindow::open()
{
    show();
    raise();
    activateWindow();
}

QString MemoryWindow::backupFolder() const { return QDir(m_links.settingsFolder).filePath(QStringLiteral("backups")); }

QStringList MemoryWindow::results() const
{
    QStringList lines;
    for (int i = 0; i < m_results->count(); ++i)
        lines << m_results->item(i)->text();
    return lines;
}

// Locks the inputs while a job runs and leaves Stop as the one job button in reach. Whether
// differences can be saved is read from m_differences at this moment, so call it after that list
// has been filled or cleared.
void MemoryWindow::showRunning(bool running)
{
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_address, m_channels, m_positions, m_backup, m_verify, m_verifyWith, m_restore, m_compare, m_compareWith})
        w->setEnabled(!running);
    m_stop->setEnabled(running);
    m_saveDiff->setEnabled(!running && !m_differences.isEmpty());
}

// All the reasons for a refusal are shown in one message, one to a line. Callers just return on
// nullopt, since the operator has been told.
std::optional<MemorySpan> MemoryWindow::span()
{
    const Result<MemorySpan> span = ParseMemorySpan(m_address->text(), m_channels->text(), m_positions->text());
    if (!span) {
        m_links.dialogs.tell(span.reasons().join(QLatin1Char('\n')));
        return std::nullopt;
    }
    return *span;
}

// Called last before a job starts, after the file choice and the confirmation. A cancelled dialog
// therefore leaves the cycles running, and the port is checked as it stands after the dialogs, not
// before them. A job already running is refused without a message.
bool MemoryWindow::readyForJob()
{
    if (m_job.running())
        return false;
    if (!m_links.link.port().portOpen()) {
        m_links.dialogs.tell(QStringLiteral("串口未打开，无法读写模块的序列号存储。请先在“仪器设置”页打开串口。"));
        return false;
    }
    // The job has the line to itself, as every serial-number sender has.
    m_links.cycles.stopCycles();
    return true;
}

std::optional<MemoryImage> MemoryWindow::chooseBackup(const QString& title)
{
    const QString path = m_links.files.openBackup(title, backupFolder());
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    // The size of a file that does not exist is 0, so such a path passes here and is reported by
    // the failing open below.
    if (QFileInfo(path).size() > kLargestBackupBytes) {
        m_links.dialogs.tell(QStringLiteral("文件 %1 太大，不是序列号备份文件。").arg(QDir::toNativeSeparators(path)));
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_links.dialogs.tell(
            QStringLiteral("无法读取文件 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return std::nullopt;
    }
    const Result<MemoryImage> image = ParseMemoryFile(file.readAll());
    if (!image) {
        m_links.dialogs.tell(QStringLiteral("%1\n%2").arg(QDir::toNativeSeparators(path), image.refusal()));
        return std::nullopt;
    }
    return *image;
}

// A record that covers part of the span is enough. With channels 1-3 asked for and a record of 1
// and 3, the result holds 1 and 3, and a note names channel 2 as not processed. Only a record with
// none of the channels is refused. `notes` is appended to and must not be null.
std::optional<MemoryImage> MemoryWindow::within(const MemoryImage& image, const MemorySpan& span, QStringList* notes)
{
    const MemoryImage part = MemoryWithin(image, span);
    if (part.channels.isEmpty()) {
        m_links.dialogs.tell(QStringLiteral("所选记录中没有%1的序列号。").arg(ChannelNames(span.channels)));
        return std::nullopt;
    }
    const QList<int> missing = ChannelsMissing(image, span);
    if (!missing.isEmpty())
        *notes << QStringLiteral("%1：记录中没有，未处理").arg(ChannelNames(missing));
    return part;
}

std::optional<MemoryWindow::Chosen> MemoryWindow::chooseWithin(const QString& title)
{
    // The boxes are checked first, so a mistyped span is refused before the operator has to pick a
    // file.
    const std::optional<MemorySpan> s = span();
    if (!s)
        return std::nullopt;
    std::optional<MemoryImage> file = chooseBackup(title);
    if (!file)
        return std::nullopt;
    // The whole file is kept beside its part because restore compares the address it was taken
    // from with the address in the box.
    Chosen chosen{*s, *file, {}, {}};
    const std::optional<MemoryImage> part = within(*file, *s, &chosen.notes);
    if (!part)
        return std::nullopt;
    chosen.part = *part;
    return chosen;
}

// Call this once the job has accepted its plan, so that a refused start leaves the previous
// results on screen. finished goes by the m_action set here; with Action::None it would show no
// outcome.
void MemoryWindow::started(Action action, const MemorySpan& span, const QString& heading)
{
    m_action = action;
    m_span = span;
    m_heading = heading;
    m_differences.clear();
    m_results->clear();
    m_summary->clear();
    m_progress->setValue(0);
    m_progress->setFormat(QString());
    // The heading has to be row 0: the summaries are later inserted at row 1, directly below it.
    list({heading});
    showRunning(true);
}

// The image read back is not at hand here; showBackup saves it when the job has finished.
void MemoryWindow::backup()
{
    const std::optional<MemorySpan> s = span();
    if (!s || !readyForJob())
        return;
    if (m_job.backup(PlanOf(*s, s->channels)))
        started(Action::Backup, *s,
            QStringLiteral("备份 设备%1 %2，每通道 %3 个位置")
                .arg(s->address)
                .arg(ChannelNames(s->channels))
                .arg(s->positions));
}

void MemoryWindow::verify()
{
    const std::optional<MemorySpan> s = span();
    if (!s || m_job.running())
        return;
    const bool imported = m_verifyWith->currentIndex() == 1;
    std::optional<MemoryImage> expected;
    QString against;
    if (imported) {
        // Calling an empty std::function would throw, so a missing importedList counts as an empty
        // image and gets the same message as no import.
        expected = m_links.importedList ? m_links.importedList() : MemoryImage{};
        if (expected->channels.isEmpty())
            return m_links.dialogs.tell(QStringLiteral("还没有导入的序列号列表，无法校验。"));
        against = QStringLiteral("导入列表");
    } else {
        expected = chooseBackup(QStringLiteral("校验：选择序列号备份文件"));
        if (!expected)
            return;
        against = QStringLiteral("备份（%1）").arg(expected->taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    QStringList notes;
    const std::optional<MemoryImage> part = within(*expected, *s, &notes);
    // The record is cut to the span first, so a record without any of the channels is refused
    // before readyForJob stops the cycles.
    if (!part || !readyForJob())
        return;
    // The plan takes its channels from the record's part, not from the box: a channel without
    // expected values is not read at all, and the notes tell of it.
    if (!m_job.verify(PlanOf(*s, part->channels.keys()), *part))
        return;
    // Set after the job has accepted, and kept until the outcome arrives: listDifferences counts
    // the expected positions from it.
    m_against = *part;
    started(Action::Verify, *s,
        QStringLiteral("校验 设备%1 %2 与%3").arg(s->address).arg(ChannelNames(part->channels.keys()), against));
    list(notes);
}

// The choice must be set before verify runs, since verify reads it from the box. It stays on the
// imported list afterwards.
void MemoryWindow::verifyImported()
{
    open();
    m_verifyWith->setCurrentIndex(1);
    verify();
}

// The target is the address in the box, not the one in the file. With a file from device 3 and 5
// in the box, device 5 is written, and the question adds that the backup came from device 3.
// Nothing is written before the operator confirms.
void MemoryWindow::restore()
{
    if (m_job.running())
        return;
    const std::optional<Chosen> chosen = chooseWithin(QStringLiteral("恢复：选择序列号备份文件"));
    if (!chosen)
        return;
    const MemorySpan& s = chosen->span;
    const MemoryImage& image = chosen->file;
    const MemoryImage& part = chosen->part;
    const QStringList& notes = chosen->notes;
    const QList<int> channels = part.channels.keys();
    const QString from
        = image.address == s.address ? QString() : QStringLiteral("（此备份取自设备%1）").arg(image.address);
    const QString question = QStringLiteral("将把备份文件中的序列号写入设备%1 的%2（每通道 %3 个位置）%4，"
                                            "这些位置原有的序列号将被覆盖，写完后读回校验。\n确定要恢复吗？")
                                 .arg(s.address)
                                 .arg(ChannelNames(channels))
                                 .arg(s.positions)
                                 .arg(from);
    if (!m_links.dialogs.confirm(question, AppTitle()) || !readyForJob())
        return;
    if (!m_job.restore(PlanOf(s, channels), part))
        return;
    // Kept for the outcome: showRestore checks the failed writes against it and listDifferences
    // the whole read-back.
    m_against = part;
    started(Action::Restore, s,
        QStringLiteral("恢复 设备%1 %2，每通道 %3 个位置").arg(s.address).arg(ChannelNames(channels)).arg(s.positions));
    list(notes);
}

void MemoryWindow::compare()
{
    if (m_job.running())
        return;
    // Two files are compared without the span boxes, the port or a job. Both are read before the
    // old results are cleared, so cancelling either dialog leaves the list as it was.
    if (m_compareWith->currentIndex() == 0) {
        const std::optional<MemoryImage> before = chooseBackup(QStringLiteral("比较：选择较早的序列号备份文件"));
        if (!before)
            return;
        const std::optional<MemoryImage> after = chooseBackup(QStringLiteral("比较：选择较新的序列号备份文件"));
        if (!after)
            return;
        m_results->clear();
        m_differences.clear();
        m_heading = QStringLiteral("比较 备份（%1，设备%2）与备份（%3，设备%4）")
                        .arg(before->taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                        .arg(before->address)
                        .arg(after->taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                        .arg(after->address);
        // No span was parsed on this path, but saveDifferences takes the device number for its
        // file name from m_span; the later backup supplies it.
        m_span.address = after->address;
        list({m_heading});
        listChanges(CompareMemory(*before, *after));
        // No job ends here to refresh the buttons, so the save button is brought in line with the
        // new differences by hand.
        showRunning(false);
        emit jobShown();
        return;
    }
    const std::optional<Chosen> chosen = chooseWithin(QStringLiteral("比较：选择序列号备份文件"));
    if (!chosen || !readyForJob())
        return;
    const MemorySpan& s = chosen->span;
    const MemoryImage& part = chosen->part;
    const QStringList& notes = chosen->notes;
    // The module's present state is fetched with a backup job. Action::CompareModule then sends
    // the image to showCompare instead of showBackup, so no backup file is written.
    if (!m_job.backup(PlanOf(s, part.channels.keys())))
        return;
    m_against = part;
    started(Action::CompareModule, s,
        QStringLiteral("比较 备份（%1）与设备%2 当前 %3")
            .arg(part.taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
            .arg(s.address)
            .arg(ChannelNames(part.channels.keys())));
    list(notes);
}

// This is a request: the job ends through finished, with outcome.stopped set. The button goes off
// at once, so a second click cannot add the "stopping" text again.
void MemoryWindow::stop()
{
    if (m_job.running()) {
        m_job.stop();
        m_stop->setEnabled(false);
        m_progress->setFormat(m_progress->format() + QStringLiteral("  正在停止…"));
    }
}

void MemoryWindow::finished(const MemoryJob::Outcome& outcome)
{
    // Reading and resetting in one step means that a further finished signal without a new started
    // would show no outcome.
    const Action action = std::exchange(m_action, Action::None);
    if (outcome.complete)
        m_progress->setValue(m_progress->maximum());
    switch (action) {
    case Action::Backup: showBackup(outcome); break;
    case Action::Verify: showVerify(outcome); break;
    case Action::Restore: showRestore(outcome); break;
    case Action::CompareModule: showCompare(outcome); break;
    case Action::None: break;
    }
    // Comes after the show method, which fills m_differences, on which the save button depends.
    // jobShown is last, so whoever listens finds the results complete.
    showRunning(false);
    emit jobShown();
}

// The fault may have several lines: each becomes a row of its own in the list, while the message
// box shows them together under `what`.
void MemoryWindow::tellFault(const QString& what, const QString& fault)
{
    list(fault.split(QLatin1Char('\n')));
    m_summary->setText(what);
    m_links.dialogs.tell(what + QLatin1Char('\n') + fault);
}

void MemoryWindow::showBackup(const MemoryJob::Outcome& outcome)
{
    // A stopped or faulty job leaves before any file is written, so an incomplete image never
    // becomes a backup file.
    if (outcome.stopped)
        return conclude(QStringLiteral("备份已停止，未保存。"));
    if (!outcome.fault.isEmpty())
        return tellFault(QStringLiteral("备份未完成，未保存。"), outcome.fault);
    const QString path
        = FreePath(QDir(backupFolder()).filePath(MemoryFileName(outcome.image.address, outcome.image.taken)));
    if (const Status written = WriteFileReplacing(path, MemoryFileBytes(outcome.image)); !written) {
        m_summary->setText(QStringLiteral("备份未保存。"));
        return m_links.dialogs.tell(written.refusal());
    }
    // Set after a successful write; a failed one leaves lastBackup at the previous file.
    m_lastBackup = path;
    list({MemorySensorCounts(outcome.image)});
    list(MemoryCheckLines(outcome.image));
    list({QStringLiteral("已保存到 %1").arg(QDir::toNativeSeparators(path))});
    m_summary->setText(QStringLiteral("备份完成：%1").arg(QFileInfo(path).fileName()));
    m_links.dialogs.message(
        QStringLiteral("序列号备份保存成功\n%1").arg(QDir::toNativeSeparators(path)), SystemNoticeTitle());
}

// `same` starts as the number of expected entries in the channels read back and loses one for each
// difference there. With 160 entries, two different and one missing, it ends at 157. Channels not
// read back enter none of the counts and are named at the end of the summary.
void MemoryWindow::listDifferences(const MemoryJob::Outcome& outcome)
{
    int same = 0;
    // Indexed directly by the kind's value, so those values must stay within 0 to 2; a further
    // kind needs a larger array.
    int kinds[3] = {0, 0, 0};
    QStringList unread;
    for (auto it = m_against.channels.cbegin(); it != m_against.channels.cend(); ++it) {
        if (!outcome.image.channels.contains(it.key()))
            unread << QString::number(it.key());
        else
            same += int(it->size());
    }
    for (const MemoryDifference& d : outcome.differences) {
        if (!outcome.image.channels.contains(d.channel))
            continue; // not read back: told as a fault, not as differences
        --same;
        ++kinds[int(d.kind)];
        listDifference(DifferenceText(d));
    }
    QString summary = QStringLiteral("校验：相同 %1 个，不同 %2 个，缺少 %3 个，多出 %4 个")
                          .arg(same)
                          .arg(kinds[int(MemoryDifference::Kind::Different)])
                          .arg(kinds[int(MemoryDifference::Kind::Missing)])
                          .arg(kinds[int(MemoryDifference::Kind::Extra)]);
    if (!unread.isEmpty())
        summary += QStringLiteral("；通道%1 未读回").arg(unread.join(QStringLiteral("、")));
    // After a verify the label is still empty from started. After a restore it holds the write
    // counts, and the comparison is joined to them.
    m_summary->setText(m_summary->text().isEmpty() ? summary : m_summary->text() + QStringLiteral("；") + summary);
    m_results->insertItem(1, summary);
}

void MemoryWindow::showVerify(const MemoryJob::Outcome& outcome)
{
    if (outcome.stopped)
        return conclude(QStringLiteral("校验已停止。"));
    // Done even when there was a fault, so the channels that were read still get their result. It
    // must precede tellFault, which takes the finished summary as its text.
    listDifferences(outcome);
    if (!outcome.fault.isEmpty())
        tellFault(m_summary->text(), outcome.fault);
}

// Reports in two parts: first the writes, then the read-back through listDifferences. Stopped jobs
// end with the write counts alone.
void MemoryWindow::showRestore(const MemoryJob::Outcome& outcome)
{
    const QString writes
        = QStringLiteral("恢复：写入 %1 个位置，失败 %2 个").arg(outcome.written).arg(outcome.failedWrites.size());
    if (outcome.stopped)
        return conclude(writes + QStringLiteral("；已停止，其后未再写入。"));
    // A write whose answer was lost or refused may still have been stored:
    // the read-back tells.
    for (const MemoryJob::FailedWrite& f : outcome.failedWrites) {
        const bool readBack = outcome.image.channels.contains(f.channel);
        // Without the channel's read-back nothing can be said about the position, so the remark
        // that it matches the backup needs both conditions. These lines go through listDifference
        // and so into a saved file as well.
        const bool same
            = readBack && outcome.image.serialAt(f.channel, f.position) == m_against.serialAt(f.channel, f.position);
        listDifference(
            QStringLiteral("%1：写入失败（已重试）%2%3")
                .arg(Place(f.channel, f.position), f.reason, same ? QStringLiteral("；读回与备份相同") : QString()));
    }
    m_summary->setText(writes);
    // listDifferences later inserts its own summary at row 1 too, so the final order is heading,
    // comparison, writes.
    m_results->insertItem(1, writes);
    // A fault with no channel read back leaves nothing to compare, so the comparison counts are
    // left out.
    if (!outcome.fault.isEmpty() && outcome.image.channels.isEmpty())
        return tellFault(QStringLiteral("恢复中止：") + writes, outcome.fault);
    listDifferences(outcome);
    // One message box at most: a fault takes precedence over the notice of failed writes, whose
    // number is in the summary anyway.
    if (!outcome.fault.isEmpty())
        tellFault(m_summary->text(), outcome.fault);
    else if (!outcome.failedWrites.isEmpty())
        m_links.dialogs.tell(
            QStringLiteral("有 %1 个位置写入失败（已各重试一次），见结果列表。").arg(outcome.failedWrites.size()));
}

void MemoryWindow::showCompare(const MemoryJob::Outcome& outcome)
{
    if (outcome.stopped)
        return conclude(QStringLiteral("比较已停止。"));
    // Unlike a verify, a partial read-back is not compared: a sensor moved to an unread channel
    // could not be told from a removed one.
    if (!outcome.fault.isEmpty())
        return tellFault(QStringLiteral("读回未完成，未比较。"), outcome.fault);
    // The order gives the direction: the backup is the earlier state, the module the later one.
    listChanges(CompareMemory(m_against, outcome.image));
}

// Both callers have already listed the heading, so the summary lands between it and the changes.
// The kind's value indexes `counts` and must stay within 0 to 3.
void MemoryWindow::listChanges(const QList<MemoryChange>& changes)
{
    int counts[4] = {0, 0, 0, 0};
    for (const MemoryChange& c : changes) {
        ++counts[int(c.kind)];
        listDifference(ChangeText(c));
    }
    const QString summary = changes.isEmpty() ? QStringLiteral("比较：没有变化")
                                              : QStringLiteral("比较：更换 %1 个，移动 %2 个，新增 %3 个，移除 %4 个")
                                                    .arg(counts[int(MemoryChange::Kind::Replaced)])
                                                    .arg(counts[int(MemoryChange::Kind::Moved)])
                                                    .arg(counts[int(MemoryChange::Kind::Added)])
                                                    .arg(counts[int(MemoryChange::Kind::Removed)]);
    m_summary->setText(summary);
    m_results->insertItem(1, summary);
}

void MemoryWindow::conclude(const QString& text)
{
    m_summary->setText(text);
    list({text});
}

void MemoryWindow::list(const QStringList& lines) { m_results->addItems(lines); }

// The one place that adds to m_differences. Headings, notes and summaries go to the list box by
// other ways and so stay out of it.
void MemoryWindow::listDifference(const QString& line)
{
    m_differences << line;
    m_results->addItem(line);
}

void MemoryWindow::saveDifferences()
{
    // The button is off in this case, but the method is public and can be called without it.
    if (m_differences.isEmpty())
        return m_links.dialogs.tell(QStringLiteral("没有列出的差异可保存。"));
    const QString name = QStringLiteral("模块%1_差异_%2.txt")
                             .arg(m_span.address)
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    const QString path = m_links.files.saveDifferences(backupFolder(), name);
    if (path.isEmpty())
        return;
    // Heading and summary are put in front here, as m_differences holds neither. Two differences
    // make a file of four lines, each ended by CR LF, the last one too.
    const QStringList lines = QStringList{m_heading, m_summary->text()} + m_differences;
    if (const Status written
        = WriteFileReplacing(path, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        !written)
        return m_links.dialogs.tell(written.refusal());
    m_links.dialogs.message(QStringLiteral("差异保存成功"), SystemNoticeTitle());
}

void MemoryWindow::closeEvent(QCloseEvent* event)
{
    // Asks the job to stop and does not wait for it, so the event is passed on and the window
    // closes at once.
    m_job.stop();
    QWidget::closeEvent(event);
}

} // namespace kx
