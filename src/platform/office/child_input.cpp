/*
 * Builds in-memory files that a child process reads from an inherited descriptor, and places them
 * at the descriptor number the child expects.
 */
#include "platform/office/child_input.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace slidevane {

int ChildInputFile(const QByteArray& bytes, const char* name) {
    const int fd = ::memfd_create(name, MFD_CLOEXEC);
    if (fd < 0) return -1;
    // A short write or a failed rewind closes the file and gives -1.
    if (::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size() ||
        ::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void PlaceChildInput(int input, int target) {
    // dup2 onto itself would keep the close-on-exec flag.
    if (input == target)
        ::fcntl(target, F_SETFD, 0);
    else
        ::dup2(input, target);
}

}  // namespace slidevane
