/*
 * Measures an office's resident memory from /proc and derives the default memory limits.
 * resident() looks for the process lazily through find(), a breadth-first walk from the started
 * process through each thread's children list, until a process with the wanted name turns up. It
 * then reads VmRSS on each call and drops the process once its status is gone or names another
 * program. The static helpers read physical and available memory and format byte counts.
 */
#include "platform/office/office_memory.h"

#include "platform/office/office_tunables.h"
#include "platform/office/proc_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <set>

#include <dirent.h>
#include <unistd.h>

namespace slidevane {

namespace {

// The kernel keeps this much of a process's name (TASK_COMM_LEN less its terminator).
constexpr std::size_t kNameLength = 15;

constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;
constexpr std::uint64_t kGiB = std::uint64_t(1) << 30;

}  // namespace

OfficeMemory::OfficeMemory(pid_t process, std::string name, std::string processRoot)
    : process_(process), name_(std::move(name)), processRoot_(std::move(processRoot)) {
    // The status file's Name holds at most 15 characters, so a longer name would never compare
    // equal.
    if (name_.size() > kNameLength) name_.resize(kNameLength);
}

std::optional<std::uint64_t> OfficeMemory::resident() {
    // 0 means not found yet; each call searches again until a process is found.
    if (measured_ == 0) measured_ = find();
    if (measured_ == 0) return std::nullopt;
    const std::optional<Status> now = status(measured_);
    // Gone, or its id already went to another process.
    if (!now || (!name_.empty() && now->name != name_)) {
        // Forgotten, so the next call searches from the started process again.
        measured_ = 0;
        return std::nullopt;
    }
    return now->resident;
}

std::optional<OfficeMemory::Status> OfficeMemory::status(pid_t process) const {
    const ProcFile file(processRoot_ + '/' + std::to_string(process) + "/status");
    if (file.empty()) return std::nullopt;
    Status status;
    if (const auto name = file.field("Name")) status.name = std::string(*name);
    // "VmRSS:	  123456 kB"; a process that has ended but is not yet reaped has none.
    if (const auto kib = file.number("VmRSS"); kib && *kib >= 0)
        status.resident = std::uint64_t(*kib) * 1024;
    return status;
}

pid_t OfficeMemory::find() const {
    if (process_ <= 1) return 0;
    std::deque<pid_t> pending{process_};
    std::set<pid_t> seen;
    // `seen` keeps a process from being visited twice, and its size caps the walk at
    // kMostProcessesSearched distinct processes.
    while (!pending.empty() && seen.size() < kMostProcessesSearched) {
        const pid_t process = pending.front();
        pending.pop_front();
        if (!seen.insert(process).second) continue;
        const std::optional<Status> found = status(process);
        if (!found) continue;
        // With no name, the started process itself is returned on the first step.
        if (name_.empty() || found->name == name_) return process;
        // Each thread lists the children it started.
        const std::string tasks = processRoot_ + '/' + std::to_string(process) + "/task";
        DIR* folder = ::opendir(tasks.c_str());
        if (!folder) continue;
        while (const dirent* entry = ::readdir(folder)) {
            if (entry->d_name[0] == '.') continue;
            const std::string children = ProcFile(tasks + '/' + entry->d_name + "/children").text();
            const char* at = children.c_str();
            char* end = nullptr;
            // Parses the space-separated ids until strtol consumes nothing. For example, "12 34\n"
            // yields 12, then 34, then stops.
            for (long child = std::strtol(at, &end, 10); end != at;
                 child = std::strtol(at, &end, 10)) {
                if (child > 1) pending.push_back(static_cast<pid_t>(child));
                at = end;
            }
        }
        ::closedir(folder);
    }
    return 0;
}

std::uint64_t OfficeMemory::defaultLimit() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 4 * kGiB;
    // An 8 GiB machine gives 2 GiB; a 32 GiB one is capped at 4 GiB.
    return std::min(std::uint64_t(pages) * std::uint64_t(pageSize) / 4, 4 * kGiB);
}

std::uint64_t OfficeMemory::defaultPoolLimit(const std::string& processRoot) {
    const std::uint64_t now = available(processRoot);
    if (now == 0) return 0;
    // A machine short of memory still runs one office with a deck of its size.
    return std::max(now > kPoolMemoryReserve ? now - kPoolMemoryReserve : 0, defaultLimit());
}

std::uint64_t OfficeMemory::available(const std::string& processRoot) {
    const std::optional<long long> kib = ProcFile(processRoot + "/meminfo").number("MemAvailable");
    // The value is in kB; a missing, zero or negative value gives 0.
    return kib && *kib > 0 ? std::uint64_t(*kib) * 1024 : 0;
}

std::string OfficeMemory::describe(std::uint64_t bytes) {
    char text[32];
    // Rounded to the nearest MiB, so 1.5 MiB prints "2 MiB".
    if (bytes < kGiB) {
        std::snprintf(text, sizeof text, "%llu MiB",
                      static_cast<unsigned long long>((bytes + kMiB / 2) / kMiB));
        return text;
    }
    // Rounded to tenths of a GiB. 1.5 GiB gives 15, printed "1.5 GiB"; 4 GiB gives 40, printed "4
    // GiB"; 1.04 GiB gives 10, printed "1 GiB".
    const unsigned long long tenths = (bytes * 10 + kGiB / 2) / kGiB;
    if (tenths % 10 == 0)
        std::snprintf(text, sizeof text, "%llu GiB", tenths / 10);
    else
        std::snprintf(text, sizeof text, "%llu.%llu GiB", tenths / 10, tenths % 10);
    return text;
}

}  // namespace slidevane
