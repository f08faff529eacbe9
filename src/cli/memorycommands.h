#pragma once
#include "cli/session.h"
#include "ops/memoryjob.h"

#include <memory>

// The module's serial-number memory as a record: backup, verify, restore,
// and compare of two backup files.
namespace kx::cli {

class MemoryCommand : public Run {
public:
    using Run::Run;
    void start() override;

protected:
    void stop() override;

private:
    bool prepare(MemoryJob::Plan& plan, MemoryImage& image);
    void done(const MemoryJob::Outcome& outcome);
    int saveBackup(const MemoryImage& image);

    std::unique_ptr<MemoryJob> m_job;
};

class CompareCommand : public Run {
public:
    using Run::Run;
    void start() override;

protected:
    void stop() override {}
};

// Reads a backup file; the refusal names the file.
Result<MemoryImage> ReadMemoryFile(const QString& path);

} // namespace kx::cli
