#pragma once
// What the benchmarks of the host window share: a 5 ms heartbeat on the GUI
// thread whose longest gap is the longest stall a user feels, waiting for a
// condition while the event loop runs, the process's resident size, and a
// copy of the bundled map with extra XML before its end.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace bench {

class Heartbeat
{
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { beat(); });
    }
    // Starts afresh: the longest gap counts from now.
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    // The longest time in milliseconds between two beats (or since the last
    // beat, when that is longer).
    double longestMs() const { return std::max(m_longest, m_clock.nsecsElapsed() - m_last) / 1e6; }

private:
    void beat()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Runs the event loop until done() or the time is up; says whether done() held.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Runs the event loop until ready() says a shown window's views are ready;
// says why on stderr when they never become so (no X server).
inline bool viewsBecomeReady(const std::function<bool()>& ready)
{
    if (spinUntil(ready, 20000))
        return true;
    std::fprintf(stderr, "the views never became ready (run under Xvfb)\n");
    return false;
}

// Resident set size of this process in MB (from /proc/self/statm).
inline double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0.0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0.0;
}

// The bundled map's data folder (the build's "data" link beside bin/).
inline QString dataFolder()
{
    return QDir(QCoreApplication::applicationDirPath() + "/../data").canonicalPath();
}

// Writes the bundled map, its image path made absolute and `extra` before its
// closing tag, to path; false when either file fails.
inline bool writeBundledMapWith(const QString& path, const QString& extra)
{
    QFile demo(dataFolder() + "/demo_en_offline.earth");
    if (!demo.open(QIODevice::ReadOnly)) {
        return false;
    }
    QString text = QString::fromUtf8(demo.readAll());
    text.replace("<url>bluemarble.vrt</url>", "<url>" + dataFolder() + "/bluemarble.vrt</url>");
    text.replace("</map>", extra + "</map>\n");
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(text.toUtf8()) > 0;
}

// Opens the bundled map in a shown host window once its views are ready and
// runs the event loop until the window asks for no more frames (the terrain
// has settled); says on stderr why when it cannot.
template <class Window>
bool openBundledMap(Window& window)
{
    if (!viewsBecomeReady([&] { return window.viewsReady(); }))
        return false;
    const QString map = dataFolder() + "/demo_en_offline.earth";
    if (!window.openDocument(map)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(map));
        return false;
    }
    spinUntil([&] { return !window.frameScheduler()->needsFrame(); }, 60000);
    return true;
}

} // namespace bench
