#pragma once
// Small helpers shared by the benchmark programs.
#include <QByteArray>
#include <QtGlobal>

#include <sys/resource.h>

// Processor time (user + system) the process has used so far, in seconds.
inline double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Windows go to the offscreen platform unless QT_QPA_PLATFORM says otherwise.
inline void PreferOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
