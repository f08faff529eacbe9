#pragma once
#include "core/serials/memoryplan.h"
#include "core/settings/settingsfile.h"
#include "ops/memoryjob.h"
#include "ui/serials/memoryfiles.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace kx {

class Dialogs;
class TemperatureCycles;

// What the memory window uses of the tool.
struct MemoryWindowLinks {
    LinkMaster& link;
    TemperatureCycles& cycles; // stopped before every job
    Dialogs& dialogs;
    MemoryFileChooser& files;
    QString settingsFolder; // the backups go into its folder backups/
    ModuleSettings module; // the first values of the boxes
    // The last imported serial-number list as a record (channel and
    // positions as imported); an image without channels: none imported.
    std::function<MemoryImage()> importedList;
};

// frmMemory, "序列号存储": a module's serial-number memory as a record, for
// the channels (txtMemChannels, "1-10") and positions (txtMemPositions) of
// the module txtMemAddress.
//  - cmdMemBackup "备份": every channel read back and saved as one file
//    per module in backups/ (MemoryFileName);
//  - cmdMemVerify "校验": read back and compared position by position with
//    a backup file or the last imported list (cboVerifyWith);
//  - cmdMemRestore "恢复": a backup file's serial numbers written to their
//    positions once the operator confirms, then verified;
//  - cmdMemCompare "比较": two backup files, or a backup and the module now
//    (cboCompareWith): the sensors replaced, moved, added and removed.
// prgMemory shows the progress, cmdMemStop "停止" ends a job once the request
// on the line has its answer; lstMemResults lists what a job found, and
// cmdSaveDiff "保存差异" saves the differences listed. A separate window.
class MemoryWindow : public QWidget {
    Q_OBJECT
public:
    MemoryWindow(const MemoryWindowLinks& links, QWidget* owner);

    // Opens the window, or brings it to the front.
    void open();

    void backup();
    void verify();
    // The verify against the last imported list (the button beside the
    // automatic import): the window opened, the choice set, the verify run.
    void verifyImported();
    void restore();
    void compare();
    void stop();
    void saveDifferences();

    bool running() const { return m_job.running(); }
    MemoryJob& job() { return m_job; }
    // The lines of lstMemResults, and the differences among them.
    QStringList results() const;
    QStringList differences() const { return m_differences; }
    // The file the last backup went to.
    QString lastBackup() const { return m_lastBackup; }
    QString backupFolder() const;

signals:
    // A job ended and its outcome is shown.
    void jobShown();

protected:
    // Closing the window stops a job under way.
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Action { None, Backup, Verify, Restore, CompareModule };

    void buildControls();
    void showRunning(bool running);
    // The span in the boxes, or its refusal shown.
    std::optional<MemorySpan> span();
    // The port open (or its message shown); then the cycles stopped.
    bool readyForJob();
    // A backup file chosen and read, or the reason shown.
    std::optional<MemoryImage> chooseBackup(const QString& title);
    // The record within the span, or the message that it holds none of it.
    std::optional<MemoryImage> within(const MemoryImage& image, const MemorySpan& span, QStringList* notes);
    // The span, a backup file chosen and read, and its part within the span.
    struct Chosen {
        MemorySpan span;
        MemoryImage file;
        MemoryImage part;
        QStringList notes; // the span's channels the file holds nothing of
    };
    std::optional<Chosen> chooseWithin(const QString& title);
    void started(Action action, const MemorySpan& span, const QString& heading);

    void finished(const MemoryJob::Outcome& outcome);
    void showBackup(const MemoryJob::Outcome& outcome);
    void showVerify(const MemoryJob::Outcome& outcome);
    void showRestore(const MemoryJob::Outcome& outcome);
    void showCompare(const MemoryJob::Outcome& outcome);
    // The differences of a verify, over the channels that were read back.
    void listDifferences(const MemoryJob::Outcome& outcome);
    void listChanges(const QList<MemoryChange>& changes);
    // The job's last word, in the summary and at the end of the list.
    void conclude(const QString& text);
    void list(const QStringList& lines);
    void listDifference(const QString& line);
    // A job's fault in a message box (and in the list).
    void tellFault(const QString& what, const QString& fault);

    MemoryWindowLinks m_links;
    MemoryJob m_job;
    Action m_action = Action::None;
    MemorySpan m_span;
    MemoryImage m_against; // what the verify or the compare holds the module to
    QString m_heading; // the first line of a saved difference file
    QStringList m_differences;
    QString m_lastBackup;

    QLineEdit* m_address = nullptr;
    QLineEdit* m_channels = nullptr;
    QLineEdit* m_positions = nullptr;
    QPushButton* m_backup = nullptr;
    QPushButton* m_verify = nullptr;
    QComboBox* m_verifyWith = nullptr;
    QPushButton* m_restore = nullptr;
    QPushButton* m_compare = nullptr;
    QComboBox* m_compareWith = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_saveDiff = nullptr;
    QProgressBar* m_progress = nullptr;
    QListWidget* m_results = nullptr;
    QLabel* m_summary = nullptr;
};

} // namespace kx
