#pragma once
// Members of a process's /proc status (Linux), for the memory figures of the benchmarks.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/resource.h>

namespace veltra::bench {

// A member of /proc/{pid}/status in KiB ("VmRSS", "RssAnon", ...); pid 0 is this process.
// -1 when it cannot be read.
inline qint64 statusKb(const QByteArray& name, qint64 pid = 0) {
    QFile status(pid == 0 ? QStringLiteral("/proc/self/status") : QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    const QByteArray prefix = name + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// User and system CPU time of this process, in seconds.
inline double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace veltra::bench
