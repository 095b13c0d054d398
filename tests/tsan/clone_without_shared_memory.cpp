// Linked into the test programs of the ThreadSanitizer build only.
//
// Qt starts a QProcess's program with a vfork-style clone (CLONE_VM | CLONE_VFORK): until it
// execs, the child runs in the parent's memory, on the parent's thread state. The C library calls
// it makes there pass through ThreadSanitizer's interceptors, which then change the parent's
// bookkeeping as if the parent had made them (after one such start in a process with threads,
// the sanitizer takes the parent for a forked child and dies at its next thread, or stops seeing
// its locks and reports races that are none). ThreadSanitizer turns vfork() into fork() for that
// reason, but GCC 12's does not look at clone(); this does the same for it: the child gets a
// copy of the memory, and the parent still waits until it has exec'd.
#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

extern "C" int clone(int (*entry)(void*), void* stack, int flags, void* argument, ...) {
    va_list rest;
    va_start(rest, argument);
    pid_t* const parentTid = va_arg(rest, pid_t*);
    void* const tls = va_arg(rest, void*);
    pid_t* const childTid = va_arg(rest, pid_t*);
    va_end(rest);
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    static const Clone next = reinterpret_cast<Clone>(::dlsym(RTLD_NEXT, "clone"));
    if ((flags & CLONE_VM) && (flags & CLONE_VFORK)) flags &= ~CLONE_VM;
    return next(entry, stack, flags, argument, parentTid, tls, childTid);
}
