/*
 * Asks the system for the CPU time of the whole process, user and system together, and for its
 * resident memory.
 */
#include "ProcessStats.h"

#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double ResidentMegabytes() {
    long pages = 0, resident = 0;
    // The second field counts pages: 25600 of 4096 bytes make 100 megabytes.
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}
