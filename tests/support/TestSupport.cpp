/*
 * Helpers for tests: folders fixed at build time, waiting with a live event loop, pictures of
 * widgets, averaged pixel colours and files written with checks.
 */
#include "TestSupport.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QWidget>
#include <algorithm>

namespace quorvia_test {

QString sourceDir()
{
    return QString::fromLocal8Bit(QUORVIA_SOURCE_DIR);
}

QString binaryDir()
{
    return QString::fromLocal8Bit(QUORVIA_BINARY_DIR);
}

QString dataDir()
{
    return sourceDir() + "/data";
}

void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        // Handling events while waiting lets timers and queued calls run, which a plain sleep
        // would hold up.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

QSize showAndPicture(QWidget& widget, const QString& name)
{
    widget.show();
    waitUntil([&] { return widget.isVisible() && widget.size().isValid(); }, 2000);
    QCoreApplication::processEvents();
    const QString folder = binaryDir() + QStringLiteral("/journeys");
    QDir().mkpath(folder);
    widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    return widget.frameGeometry().size();
}

QColor meanColor(const QImage& image, int x, int y, int r)
{
    long sr = 0, sg = 0, sb = 0, n = 0;
    // The square is clipped to the image: with r = 1 at the corner (0, 0) it averages 4 pixels,
    // not 9.
    for (int j = std::max(0, y - r); j <= std::min(image.height() - 1, y + r); ++j) {
        for (int i = std::max(0, x - r); i <= std::min(image.width() - 1, x + r); ++i) {
            const QColor c = image.pixelColor(i, j);
            sr += c.red();
            sg += c.green();
            sb += c.blue();
            ++n;
        }
    }
    // A square wholly outside the image has no pixels; an invalid colour is returned instead of
    // dividing by zero.
    if (n == 0) {
        return QColor();
    }
    return QColor(int(sr / n), int(sg / n), int(sb / n));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed ASSERT leaves only this function, so the caller runs on unless it checks for the
    // failure.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
    ASSERT_TRUE(file.flush()) << path.toStdString();
}

} // namespace quorvia_test
