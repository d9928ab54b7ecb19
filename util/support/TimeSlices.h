#pragma once
// Work the GUI thread does a slice at a time: the first slice at once, the
// rest from the event loop, so that the views draw and the window answers
// between slices. A slice runs steps for about sliceMilliseconds (and at
// least its least number of steps, so that small work ends in the first
// slice); a slice after a longer frame runs as long as that frame took, up to
// longestSliceMilliseconds: the frames of a growing scene then cost about as
// much as the work, and no slice holds the thread for long.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class TimeSlices : public QObject
{
    Q_OBJECT
public:
    // One step of the work; false when no step is left.
    using Step = std::function<bool()>;

    explicit TimeSlices(QObject* parent = nullptr);

    // Replaces the work in progress (which does no more steps) with step,
    // and runs its first slice now.
    void start(Step step, int leastSteps = 1);
    // Runs the steps left at once (not from within a step).
    void finish();
    // Drops the steps left; allowed from within a step.
    void stop();
    bool isRunning() const { return m_step != nullptr; }

    static constexpr int sliceMilliseconds = 40;
    static constexpr int longestSliceMilliseconds = 100;

signals:
    // A slice ended with steps left (the views should draw what it made).
    void sliceDone();
    // The last step ran.
    void finished();

private:
    // Runs steps while the budget lasts (every step when all is set).
    void runSlice(bool all = false);

    // Shared with the slice running it: a step may replace or stop the work.
    std::shared_ptr<Step> m_step;
    int m_leastSteps = 1;
    unsigned m_generation = 0;
    bool m_inSlice = false;
    QTimer m_timer;
    // Since the last slice ended: the views drew meanwhile.
    QElapsedTimer m_sinceSlice;
};
