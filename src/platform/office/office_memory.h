#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace slidevane {

// How much memory an office holds: the resident set of the office process, read from /proc while
// it runs. A sandboxed office runs a few levels below the process the program started, and only
// shows up there a moment after the start, so it is looked for by name until it is found.
// One reader serves one watched call; a reading costs a read of one small /proc file.
class OfficeMemory {
  public:
    // `process` itself when `name` is empty or its own; else the first process named `name`
    // below it. `processRoot`: where /proc is.
    explicit OfficeMemory(pid_t process, std::string name = {}, std::string processRoot = "/proc");

    // Bytes resident now; none while the process is not found or has ended.
    std::optional<std::uint64_t> resident();
    // The process measured; 0 while none was found.
    pid_t measured() const { return measured_; }

    // What one office may hold unless told otherwise: a quarter of the machine's memory, at
    // most 4 GiB. Decks that need more are rare; an office that swells past it takes the rest
    // of the machine with it.
    static std::uint64_t defaultLimit();
    // What all the offices of a pool may hold together unless told otherwise: the memory
    // available now less kPoolMemoryReserve, at least defaultLimit(); 0 (no limit) when the
    // memory available cannot be read.
    static std::uint64_t defaultPoolLimit(const std::string& processRoot = "/proc");
    // Bytes of memory available to new processes now (MemAvailable); 0 when it cannot be read.
    static std::uint64_t available(const std::string& processRoot = "/proc");
    // A limit as people read it: "512 MiB", "4 GiB", "1.5 GiB".
    static std::string describe(std::uint64_t bytes);

  private:
    struct Status {
        std::string name;
        std::optional<std::uint64_t> resident;
    };
    std::optional<Status> status(pid_t process) const;
    pid_t find() const;

    pid_t process_;
    std::string name_;
    std::string processRoot_;
    pid_t measured_ = 0;
};

}  // namespace slidevane
