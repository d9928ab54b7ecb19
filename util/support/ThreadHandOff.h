#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <utility>

// Hands work and data from one thread to another in a way ThreadSanitizer
// can follow. Qt's own queues, thread pool and QThread::wait synchronise with
// locks compiled into Qt, which a sanitizer build of this program does not
// see; what one thread wrote before a queued call, a finished signal or a
// wait and the other thread reads after it would be reported as a race.
// release() on the handing side and acquire() on the receiving side, both on
// the same address, tell the sanitizer about the order Qt guarantees. Outside
// a ThreadSanitizer build both are empty.
namespace ThreadHandOff {

/** The handing thread's writes so far are ordered before an acquire(token). */
void release(const void* token);

/** Orders this thread after the release(token) that handed over to it. */
void acquire(const void* token);

namespace detail {

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUORVIA_HANDOFF_UNWATCHED __attribute__((no_sanitize("thread")))
#endif
#endif
#if !defined(QUORVIA_HANDOFF_UNWATCHED) && defined(__SANITIZE_THREAD__)
#define QUORVIA_HANDOFF_UNWATCHED __attribute__((no_sanitize_thread))
#endif
#ifndef QUORVIA_HANDOFF_UNWATCHED
#define QUORVIA_HANDOFF_UNWATCHED
#endif

template <class F>
void runAndDelete(F* work)
{
    (*work)();
    delete work;
}

template <class F>
void dropUnrun(F* work)
{
    delete work;
}

// What Qt's queue carries: only a pointer to the work, built and released
// before the call was queued. Qt moves and destroys the carrier inside its
// own code paths; those few accesses to the pointer are left unwatched so
// that everything the work holds is read under the acquire.
template <class F>
class Carrier
{
public:
    QUORVIA_HANDOFF_UNWATCHED explicit Carrier(F* work) : _work(work) {}
    QUORVIA_HANDOFF_UNWATCHED Carrier(Carrier&& other) noexcept : _work(other._work) { other._work = nullptr; }
    Carrier(const Carrier&) = delete;
    Carrier& operator=(const Carrier&) = delete;
    Carrier& operator=(Carrier&&) = delete;

    QUORVIA_HANDOFF_UNWATCHED ~Carrier()
    {
        // A call Qt dropped (its context went first) frees its work here.
        F* work = _work;
        if (work) {
            acquire(work);
            dropUnrun(work);
        }
    }

    QUORVIA_HANDOFF_UNWATCHED void operator()()
    {
        F* work = _work;
        _work = nullptr;
        acquire(work);
        runAndDelete(work);
    }

private:
    F* _work;
};

} // namespace detail

/**
 * Runs work on context's thread as QMetaObject::invokeMethod(context, work,
 * type) does (a queued call is dropped when context goes before it runs),
 * with the hand-over visible to ThreadSanitizer. Called on context's own
 * thread, a blocking-queued call runs directly instead of dead-locking.
 * Returns what invokeMethod returns.
 */
template <class F>
bool invoke(QObject* context, F&& work, Qt::ConnectionType type = Qt::QueuedConnection)
{
    using Work = std::decay_t<F>;
    if (type == Qt::BlockingQueuedConnection && QThread::currentThread() == context->thread())
        type = Qt::DirectConnection;
    auto* held = new Work(std::forward<F>(work));
    release(held);
    return QMetaObject::invokeMethod(context, detail::Carrier<Work>(held), type);
}

} // namespace ThreadHandOff
