#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace slidevane {

// A small file of /proc (a process's status or children, /proc/meminfo), read whole in one go:
// the kernel writes such a file as it is read, so one read gives one consistent view. Without Qt,
// so that the watchdog's thread reads memory with plain system calls.
class ProcFile {
  public:
    // Empty when the file cannot be read (a process that has ended leaves none).
    explicit ProcFile(const std::string& path);

    bool empty() const { return text_.empty(); }
    const std::string& text() const { return text_; }

    // The value after "Key:" on the line of `key`, without the blanks around it; none without
    // that line.
    std::optional<std::string_view> field(std::string_view key) const;
    // Its first word ("Z" of "Z (zombie)").
    std::optional<std::string_view> word(std::string_view key) const;
    // The whole number it starts with ("123456" of "123456 kB"); none without one.
    std::optional<long long> number(std::string_view key) const;

  private:
    std::string text_;
};

}  // namespace slidevane
