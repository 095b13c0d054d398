/*
 * Reads a whole proc-style text file once, at construction, and answers lookups of its "Key:
 * value" lines from that copy. field finds a line's value, word takes its first blank-delimited
 * token, and number parses that token as a decimal. A file that cannot be opened leaves the text
 * empty, so every lookup gives nothing.
 */
#include "platform/office/proc_file.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace slidevane {

namespace {

bool blank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

ProcFile::ProcFile(const std::string& path) {
    // O_CLOEXEC keeps the descriptor out of any child started later.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char buffer[4096];
    for (;;) {
        // The file is read in chunks until end of file; an error other than an interruption stops
        // the read, keeping what was read so far.
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text_.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
}

std::optional<std::string_view> ProcFile::field(std::string_view key) const {
    const std::string_view text = text_;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        // The key must be followed directly by ':', so "Vm" does not match "VmRSS: ...".
        if (line.size() > key.size() && line.substr(0, key.size()) == key &&
            line[key.size()] == ':') {
            std::string_view value = line.substr(key.size() + 1);
            while (!value.empty() && blank(value.front())) value.remove_prefix(1);
            while (!value.empty() && blank(value.back())) value.remove_suffix(1);
            // The view points into text_, so it is valid only while this ProcFile lives.
            return value;
        }
        at = end + 1;
    }
    return std::nullopt;
}

std::optional<std::string_view> ProcFile::word(std::string_view key) const {
    const std::optional<std::string_view> value = field(key);
    if (!value) return std::nullopt;
    std::size_t end = 0;
    while (end < value->size() && !blank((*value)[end])) ++end;
    return value->substr(0, end);
}

std::optional<long long> ProcFile::number(std::string_view key) const {
    const std::optional<std::string_view> value = word(key);
    if (!value || value->empty()) return std::nullopt;
    const std::string digits(*value);
    char* end = nullptr;
    const long long result = std::strtoll(digits.c_str(), &end, 10);
    // Without leading digits the result is nothing; any text after the digits is ignored.
    if (end == digits.c_str()) return std::nullopt;
    return result;
}

}  // namespace slidevane
