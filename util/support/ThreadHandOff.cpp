/*
 * Turns a hand-over between threads into ThreadSanitizer calls when the build has that sanitizer,
 * and into nothing otherwise. The token is never read: its address is only the key that pairs a
 * release with its acquire.
 */
#include "ThreadHandOff.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUORVIA_TSAN 1
#endif
#endif
#if !defined(QUORVIA_TSAN) && defined(__SANITIZE_THREAD__)
// Compilers without __has_feature, such as older GCC, announce the sanitizer by this macro.
#define QUORVIA_TSAN 1
#endif

#ifdef QUORVIA_TSAN
#include <sanitizer/tsan_interface.h>

// The sanitizer runtime's dynamic annotations (no public header declares them).
extern "C" {
void AnnotateIgnoreReadsBegin(const char* file, int line);
void AnnotateIgnoreReadsEnd(const char* file, int line);
void AnnotateIgnoreWritesBegin(const char* file, int line);
void AnnotateIgnoreWritesEnd(const char* file, int line);
}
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

namespace detail {

UnwatchedScope::UnwatchedScope()
{
#ifdef QUORVIA_TSAN
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
    AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
#endif
}

UnwatchedScope::~UnwatchedScope()
{
#ifdef QUORVIA_TSAN
    // Undoes the constructor in reverse order; the ignore state belongs to the thread, so both
    // must run on the same one.
    AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
    AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
#endif
}

} // namespace detail

} // namespace ThreadHandOff
