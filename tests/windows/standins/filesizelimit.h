#pragma once
// Windows stand-in for tests/support/filesizelimit.h: Windows has no limit
// on a process's file size; the cases that need one skip (KX_UNIX_ONLY).
#include "unixonly.h"

#include <cstdint>

using rlim_t = std::uint64_t;

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t) {}
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
};
