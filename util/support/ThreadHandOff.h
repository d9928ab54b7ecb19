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

// While a scope lives, this thread's own memory accesses are not watched:
// Qt allocates and fills the queued call's slot object on the handing
// thread and frees it on the receiving one, with only its own lock between.
struct UnwatchedScope
{
    UnwatchedScope();
    ~UnwatchedScope();
    UnwatchedScope(const UnwatchedScope&) = delete;
    UnwatchedScope& operator=(const UnwatchedScope&) = delete;
};

template <class F>
void runAndDelete(F* work)
{
    (*work)();
    delete work;
}

// What Qt's queue carries: only a pointer to the work, built and released
// before the call was queued, so that everything the work holds is read
// under the acquire. A blocking call's caller waits for done to be released
// after the work ran, so that it sees what the work wrote.
template <class F>
class Carrier
{
public:
    Carrier(F* work, const void* done) : _work(work), _done(done) {}
    Carrier(Carrier&& other) noexcept : _work(other._work), _done(other._done) { other._work = nullptr; }
    Carrier(const Carrier&) = delete;
    Carrier& operator=(const Carrier&) = delete;
    Carrier& operator=(Carrier&&) = delete;

    ~Carrier()
    {
        // A call Qt dropped (its context went first) frees its work here.
        if (F* work = _work) {
            acquire(work);
            delete work;
        }
    }

    void operator()()
    {
        F* work = _work;
        _work = nullptr;
        acquire(work);
        runAndDelete(work);
        if (_done)
            release(_done);
    }

private:
    F* _work;
    const void* _done;
};

} // namespace detail

/**
 * Runs work on context's thread as QMetaObject::invokeMethod(context, work,
 * type) does (a queued call is dropped when context goes before it runs),
 * with the hand-over visible to ThreadSanitizer. A direct call, and on
 * context's own thread an automatic or blocking-queued one, runs at once
 * (a blocking-queued call there would dead-lock). After a blocking call the
 * caller sees what the work wrote. Returns what invokeMethod returns.
 */
template <class F>
bool invoke(QObject* context, F&& work, Qt::ConnectionType type = Qt::QueuedConnection)
{
    using Work = std::decay_t<F>;
    const bool here = QThread::currentThread() == context->thread();
    if (type == Qt::DirectConnection ||
        (here && (type == Qt::AutoConnection || type == Qt::BlockingQueuedConnection))) {
        work();
        return true;
    }
    auto* held = new Work(std::forward<F>(work));
    release(held);
    const bool blocking = type == Qt::BlockingQueuedConnection;
    const char done = 0;
    bool invoked = false;
    {
        detail::UnwatchedScope unwatched;
        invoked = QMetaObject::invokeMethod(context, detail::Carrier<Work>(held, blocking ? &done : nullptr), type);
    }
    if (blocking && invoked)
        acquire(&done);
    return invoked;
}

} // namespace ThreadHandOff
