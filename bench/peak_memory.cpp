/*
 * Reads each process's parent, resident size and processor ticks from /proc and sums the resident
 * memory of the process tree below this process, plus the process itself when asked. The
 * constructor starts a thread that samples every 20 ms until stop() clears running_. stop() then
 * joins the thread and takes one last sample on the calling thread. The peak lives in an atomic
 * that a compare-exchange loop only ever raises. ticks_ keeps each process's last-seen ticks;
 * processorSeconds() reads it and must come after stop().
 */
#include "peak_memory.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include <dirent.h>
#include <unistd.h>

namespace {

struct ProcessEntry {
    int parent = 0;
    long long rssKiB = 0;
    unsigned long long ticks = 0;  // user and system time
};

// Every process's parent and resident size, from /proc.
std::map<int, ProcessEntry> readProcesses() {
    std::map<int, ProcessEntry> processes;
    DIR* proc = ::opendir("/proc");
    if (!proc) return processes;
    // Computed once per process; with 4096-byte pages this is 4 KiB per page.
    static const long pageKiB = ::sysconf(_SC_PAGESIZE) / 1024;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Only entries whose whole name is a positive number are processes; names such as "self"
        // leave characters after the digits and are skipped.
        if (*end != 0 || pid <= 0) continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        FILE* file = std::fopen(path, "r");
        // A process can exit between readdir and fopen; it is then simply left out of this sample.
        if (!file) continue;
        char line[1024];
        // The stat file is a single line; fgets keeps at most 1023 characters of it.
        const bool read = std::fgets(line, sizeof line, file) != nullptr;
        std::fclose(file);
        if (!read) continue;
        // The command name may hold spaces and parentheses; the fields follow the last ")".
        const char* after = std::strrchr(line, ')');
        if (!after) continue;
        char state = 0;
        int parent = 0;
        long long rssPages = 0;
        unsigned long long user = 0;
        unsigned long long system = 0;
        // Fields 3 and 4 are the state and the parent; 14 and 15 the user and system time;
        // field 24 the resident pages.
        if (std::sscanf(after + 2,
                        "%c %d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu %*d %*d %*d %*d %*d "
                        "%*d %*u %*u %lld",
                        &state, &parent, &user, &system, &rssPages) != 5)
            continue;
        // Resident pages become KiB, and user and system ticks are added into one total.
        processes[static_cast<int>(pid)] = {parent, rssPages * pageKiB, user + system};
    }
    ::closedir(proc);
    return processes;
}

}  // namespace

PeakMemory::PeakMemory(bool includeSelf) : includeSelf_(includeSelf) {
    // The lambda captures this, so the object must outlive the thread; the destructor's stop()
    // joins it first.
    thread_ = std::thread([this] {
        while (running_) {
            sample();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
}

PeakMemory::~PeakMemory() {
    stop();
}

double PeakMemory::stop() {
    // exchange lets only the first call join and take the final sample. Later calls, including the
    // one from the destructor, just return the peak.
    if (running_.exchange(false)) {
        thread_.join();
        sample();
    }
    // KiB to MiB: a peak of 2048 KiB returns 2.0.
    return static_cast<double>(peakKiB_) / 1024.0;
}

// Sums the last ticks seen for every process ever sampled, including ones that have since exited,
// and divides by clock ticks per second. At 100 ticks per second, 250 ticks give 2.5 s. ticks_ is
// read without a lock, so this relies on stop() having joined the sampler.
double PeakMemory::processorSeconds() const {
    unsigned long long ticks = 0;
    for (const auto& [pid, used] : ticks_) ticks += used;
    return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

void PeakMemory::sample() {
    const std::map<int, ProcessEntry> processes = readProcesses();
    const int self = static_cast<int>(::getpid());
    std::multimap<int, int> children;
    // Indexes children by parent pid for the walk below.
    for (const auto& [pid, entry] : processes) children.emplace(entry.parent, pid);
    long long total = 0;
    if (includeSelf_) {
        if (const auto it = processes.find(self); it != processes.end()) {
            total += it->second.rssKiB;
            // This process ran before the sampling began; only what it uses from now counts.
            if (!selfStart_) selfStart_ = it->second.ticks;
            ticks_[self] = it->second.ticks - *selfStart_;
        }
    }
    // Depth-first walk over every descendant of this process; its own size is added only above,
    // never in the walk.
    std::vector<int> pending{self};
    while (!pending.empty()) {
        const int parent = pending.back();
        pending.pop_back();
        const auto [from, to] = children.equal_range(parent);
        for (auto it = from; it != to; ++it) {
            total += processes.at(it->second).rssKiB;
            // A descendant's ticks are its total since it started, not since sampling began; only
            // this process gets the offset.
            ticks_[it->second] = processes.at(it->second).ticks;
            pending.push_back(it->second);
        }
    }
    // Raises peakKiB_ to total unless it already holds more. On failure compare_exchange_weak
    // reloads peak, so the loop ends once the stored peak is at least total.
    long long peak = peakKiB_;
    while (total > peak && !peakKiB_.compare_exchange_weak(peak, total)) {
    }
}
