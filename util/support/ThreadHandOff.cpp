#include "ThreadHandOff.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUORVIA_TSAN 1
#endif
#endif
#if !defined(QUORVIA_TSAN) && defined(__SANITIZE_THREAD__)
#define QUORVIA_TSAN 1
#endif

#ifdef QUORVIA_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace ThreadHandOff {

void release(const void* token)
{
#ifdef QUORVIA_TSAN
    __tsan_release(const_cast<void*>(token));
#else
    (void)token;
#endif
}

void acquire(const void* token)
{
#ifdef QUORVIA_TSAN
    __tsan_acquire(const_cast<void*>(token));
#else
    (void)token;
#endif
}

} // namespace ThreadHandOff
