#pragma once

#include "ThreadHandOff.h"

#include <osg/ref_ptr>
#include <osgEarth/Progress>

#include <QObject>
#include <QString>
#include <QThread>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

/**
 * Runs one job at a time on a worker thread of its own and reports back to
 * the thread the task object lives on (the GUI thread): progress through
 * progressed(), the end through finished() with the job's outcome. The job
 * polls the progress callback it is given for a cancel request. Every
 * hand-over between the two threads goes through this class (a mutex and
 * condition for the run's state, ThreadHandOff for queued calls), so
 * ThreadSanitizer sees each of them.
 *
 * A job may hand work to the task's thread with post() (queued) and call()
 * (waits for it, and gives up when the task is cancelled or goes away).
 * Destroying the task cancels a running job and waits for its end. Classes
 * named as workers derive from it: their start() runs their run() through
 * start(job), and their end signal follows finished().
 */
class BackgroundTask : public QObject
{
    Q_OBJECT
public:
    enum class Outcome
    {
        Finished,  // the job ran to its end
        Cancelled, // a cancel request stopped it (or came before its end)
        Failed     // the job reported an error (fail() or an exception)
    };
    Q_ENUM(Outcome)

    /** The work: runs on the worker, reports to and polls progress. */
    using Job = std::function<void(osgEarth::ProgressCallback& progress)>;

    explicit BackgroundTask(QObject* parent = nullptr);
    ~BackgroundTask() override;

    /**
     * The callback the next jobs report to and poll. The default one forwards
     * each report to progressed(), at most one pending report at a time;
     * another (a dialog's own) is used as it is. Not while a job runs.
     */
    void setProgressCallback(osgEarth::ProgressCallback* progress);
    osgEarth::ProgressCallback* progressCallback() const;

    /**
     * Starts job on the worker. False (and nothing runs) while a job runs. A
     * finished() of the last job still queued is emitted first.
     */
    bool start(Job job);

    /** Asks the running job to stop at its next check (any thread). */
    void cancel();

    /** Whether the current or last job was asked to stop. */
    bool isCancelRequested() const;

    /** Whether a job was started and has not yet returned. */
    bool isRunning() const;

    /** Whether the last job returned (its finished() may still be queued). */
    bool isFinished() const;

    /**
     * Waits at most msecs (all the time it takes when negative) for the job to
     * return; true when none runs. Does not serve this thread's events: a job
     * making blocking calls to it needs them served meanwhile.
     */
    bool wait(int msecs = -1);

    /** Outcome and message of the last job that returned. */
    Outcome outcome() const;
    QString message() const;

    /** From the job: the run ends as Failed with message (the first wins). */
    void fail(const QString& message);

    /** From the job: runs work on the task's thread, queued. */
    template <class F>
    bool post(F&& work)
    {
        return ThreadHandOff::invoke(this, std::forward<F>(work), Qt::QueuedConnection);
    }

    /**
     * Runs work on the task's thread: at once when called there (a job's
     * step run directly, as tests do), queued from the worker. For signals
     * a job emits as it goes.
     */
    template <class F>
    void report(F&& work)
    {
        if (QThread::currentThread() == thread())
            work();
        else
            post(std::forward<F>(work));
    }

    /**
     * From the job: runs work on the task's thread and waits for it. Returns
     * false without waiting further when the task is cancelled or goes away
     * before work ran (work then does not run). On the task's own thread it
     * runs work directly.
     */
    bool call(std::function<void()> work);

    /** The text of an outcome: "finished", "cancelled", "failed". */
    static QString outcomeText(Outcome outcome);

protected:
    /**
     * Cancels a running job and waits for it. A class deriving from the task
     * whose job uses its members calls this in its own destructor, before
     * they go.
     */
    void stopAndWait();

signals:
    /** A report of the default progress callback (on the task's thread). */
    void progressed(double current, double total, const QString& message);

    /** The job returned (on the task's thread). */
    void finished(BackgroundTask::Outcome outcome, const QString& message);

private:
    class Reporter;
    struct Call;

    void runJob();
    // Emits the last job's finished() unless it was emitted already.
    void deliverFinished();
    void joinWorker();

    osg::ref_ptr<Reporter> _reporter;
    osg::ref_ptr<osgEarth::ProgressCallback> _progress;
    std::thread _worker;
    Job _job;
    osg::ref_ptr<osgEarth::ProgressCallback> _runProgress;

    mutable std::mutex _mutex;
    std::condition_variable _changed;
    bool _running = false;
    bool _returned = false;
    bool _finishPending = false;
    bool _closing = false;
    Outcome _outcome = Outcome::Finished;
    QString _message;
    QString _failure;
};
