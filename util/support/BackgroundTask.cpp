#include "BackgroundTask.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <exception>

// The default callback: each report goes to the task's thread as
// progressed(); while one is pending there, newer ones only replace its
// values, so a fast job does not flood the queue.
class BackgroundTask::Reporter : public osgEarth::ProgressCallback
{
public:
    explicit Reporter(BackgroundTask* task) : _task(task) {}

    bool reportProgress(double current, double total, unsigned, unsigned, const std::string& msg) override
    {
        bool post = false;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _current = current;
            _total = total;
            _text = QString::fromStdString(msg);
            post = !_pending;
            _pending = true;
        }
        if (post) {
            osg::ref_ptr<Reporter> self(this);
            _task->post([self] { self->deliver(); });
        }
        return isCanceled();
    }

private:
    void deliver()
    {
        double current = 0.0;
        double total = 0.0;
        QString text;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            current = _current;
            total = _total;
            text = _text;
            _pending = false;
        }
        emit _task->progressed(current, total, text);
    }

    BackgroundTask* _task;
    std::mutex _mutex;
    bool _pending = false;
    double _current = 0.0;
    double _total = 0.0;
    QString _text;
};

// One call() handed to the task's thread: the worker gives it up only while
// it has not started there, so the work never outlives the worker's frame.
struct BackgroundTask::Call
{
    bool started = false;
    bool done = false;
    bool abandoned = false;
};

BackgroundTask::BackgroundTask(QObject* parent) : QObject(parent)
{
    // Queued connections and signal spies carry the outcome as a value.
    qRegisterMetaType<BackgroundTask::Outcome>("BackgroundTask::Outcome");
}

BackgroundTask::~BackgroundTask()
{
    bool running = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _closing = true;
        running = _running;
    }
    // A job that already returned keeps its callback as it left it.
    if (running)
        cancel();
    joinWorker();
}

void BackgroundTask::setProgressCallback(osgEarth::ProgressCallback* progress)
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_running)
        _progress = progress;
}

osgEarth::ProgressCallback* BackgroundTask::progressCallback() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _progress.valid() ? _progress.get() : _reporter.get();
}

void BackgroundTask::deliverFinished()
{
    Outcome outcome = Outcome::Finished;
    QString message;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_finishPending)
            return;
        _finishPending = false;
        outcome = _outcome;
        message = _message;
    }
    emit finished(outcome, message);
}

bool BackgroundTask::start(Job job)
{
    if (!job)
        return false;
    // The last run's end is told before a new run begins, also when its
    // queued call has not come yet (a handler may start a run itself).
    deliverFinished();
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_running || _closing)
            return false;
    }
    // The previous worker has returned its job; let its thread end.
    joinWorker();
    osg::ref_ptr<osgEarth::ProgressCallback> progress;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // A cancel flag cannot be taken back: each run gets a fresh reporter.
        _reporter = new Reporter(this);
        progress = _progress.valid() ? _progress : osg::ref_ptr<osgEarth::ProgressCallback>(_reporter);
        _running = true;
        _returned = false;
        _failure.clear();
    }
    // The job and its callback are let go on this thread once the worker
    // ended (joinWorker), never on the worker.
    _job = std::move(job);
    _runProgress = progress;
    _worker = std::thread([this] { runJob(); });
    return true;
}

void BackgroundTask::runJob()
{
    osgEarth::ProgressCallback* progress = _runProgress.get();
    QString thrown;
    try {
        _job(*progress);
    } catch (const std::exception& e) {
        thrown = QString::fromLocal8Bit(e.what());
    } catch (...) {
        thrown = tr("unknown error");
    }
    // Asked outside the lock: a callback of the caller's may take its own.
    const bool cancelled = progress->isCanceled();
    Outcome outcome = Outcome::Finished;
    QString message;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_failure.isEmpty() && !thrown.isEmpty())
            _failure = thrown;
        if (!_failure.isEmpty()) {
            outcome = Outcome::Failed;
            message = _failure;
        } else if (cancelled) {
            outcome = Outcome::Cancelled;
        }
        _outcome = outcome;
        _message = message;
        _running = false;
        _returned = true;
        _finishPending = true;
    }
    _changed.notify_all();
    post([this] { deliverFinished(); });
}

void BackgroundTask::joinWorker()
{
    if (_worker.joinable() && _worker.get_id() != std::this_thread::get_id()) {
        _worker.join();
        _job = Job();
        _runProgress = nullptr;
    }
}

void BackgroundTask::cancel()
{
    osg::ref_ptr<osgEarth::ProgressCallback> progress;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        progress = _progress.valid() ? _progress : osg::ref_ptr<osgEarth::ProgressCallback>(_reporter);
    }
    if (progress.valid())
        progress->cancel();
    _changed.notify_all();
}

void BackgroundTask::stopAndWait()
{
    if (isRunning())
        cancel();
    wait();
}

bool BackgroundTask::isCancelRequested() const
{
    osgEarth::ProgressCallback* progress = progressCallback();
    return progress && progress->isCanceled();
}

bool BackgroundTask::isRunning() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _running;
}

bool BackgroundTask::isFinished() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _returned;
}

bool BackgroundTask::wait(int msecs)
{
    {
        std::unique_lock<std::mutex> lock(_mutex);
        if (msecs < 0)
            _changed.wait(lock, [this] { return !_running; });
        else if (!_changed.wait_for(lock, std::chrono::milliseconds(msecs), [this] { return !_running; }))
            return false;
    }
    joinWorker();
    return true;
}

BackgroundTask::Outcome BackgroundTask::outcome() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _outcome;
}

QString BackgroundTask::message() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _message;
}

void BackgroundTask::fail(const QString& message)
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (_failure.isEmpty())
        _failure = message.isEmpty() ? tr("failed") : message;
}

bool BackgroundTask::call(std::function<void()> work)
{
    if (QThread::currentThread() == thread()) {
        work();
        return true;
    }
    auto state = std::make_shared<Call>();
    const bool queued = post([this, state, work] {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (state->abandoned)
                return;
            state->started = true;
        }
        work();
        {
            std::lock_guard<std::mutex> lock(_mutex);
            state->done = true;
        }
        _changed.notify_all();
    });
    if (!queued)
        return false;
    osgEarth::ProgressCallback* progress = progressCallback();
    // A cancel is seen through the callback, whose flag has no lock of ours
    // (it is asked outside ours): look again now and then.
    for (;;) {
        const bool cancelled = progress && progress->isCanceled();
        std::unique_lock<std::mutex> lock(_mutex);
        if (state->done)
            return true;
        if (!state->started && (_closing || cancelled)) {
            state->abandoned = true;
            return false;
        }
        _changed.wait_for(lock, std::chrono::milliseconds(50),
                          [&] { return state->done || (!state->started && _closing); });
    }
}

QString BackgroundTask::outcomeText(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Finished:
        return tr("finished");
    case Outcome::Cancelled:
        return tr("cancelled");
    case Outcome::Failed:
        return tr("failed");
    }
    return QString();
}
