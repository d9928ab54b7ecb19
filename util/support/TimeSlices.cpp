/*
 * Runs a step function in timed slices driven by a zero-interval timer. Each start or stop raises
 * a generation number, by which a running slice notices that its own step replaced or ended the
 * work.
 */
#include "TimeSlices.h"

#include <algorithm>

TimeSlices::TimeSlices(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, [this] { runSlice(); });
}

void TimeSlices::start(Step step, int leastSteps)
{
    stop();
    m_step = std::make_shared<Step>(std::move(step));
    m_leastSteps = std::max(1, leastSteps);
    m_sinceSlice.invalidate();
    m_timer.start();
    runSlice();
}

void TimeSlices::finish()
{
    if (!m_inSlice) {
        runSlice(true);
    }
}

void TimeSlices::stop()
{
    ++m_generation;
    m_timer.stop();
    if (!m_inSlice) {
        m_step = nullptr;
    }
}

void TimeSlices::runSlice(bool all)
{
    if (!m_step || m_inSlice) {
        return;
    }
    // The time since the last slice, held to 40..100 ms: 10 gives 40, 70 gives 70, 300 gives 100.
    const qint64 budget = std::clamp<qint64>(m_sinceSlice.isValid() ? m_sinceSlice.elapsed() : 0, sliceMilliseconds,
                                             longestSliceMilliseconds);
    const unsigned generation = m_generation;
    // This copy keeps the function alive while it runs, even if it calls start() and m_step is
    // replaced.
    const std::shared_ptr<Step> step = m_step;
    QElapsedTimer clock;
    clock.start();
    bool more = true;
    m_inSlice = true;
    for (int done = 0; more && generation == m_generation && (all || done < m_leastSteps || clock.elapsed() < budget);
         ++done) {
        more = (*step)();
    }
    m_inSlice = false;
    if (generation != m_generation) {
        // Stopped (or stopped and started again) from within the step.
        if (!m_timer.isActive()) {
            // stop() left the function in place during the slice; an active timer would mean new
            // work that must stay.
            m_step = nullptr;
        }
        return;
    }
    if (!more) {
        m_timer.stop();
        m_step = nullptr;
        emit finished();
        return;
    }
    m_sinceSlice.start();
    emit sliceDone();
}
