#pragma once
// Helpers shared by the test programs.
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <gtest/gtest.h>

class QWidget;

namespace quorvia_test {

// Folders of the source tree and of the build tree the tests were built in.
QString sourceDir();
QString binaryDir();

// The tree's data/ folder.
QString dataDir();

// Waits for up to ms milliseconds while processing Qt events, returning early
// once pred() is true. Returns pred()'s last answer.
template <class Pred>
bool waitUntil(Pred pred, int ms);

// Processes events for ms milliseconds.
void spin(int ms);

// Shows the widget, writes a picture of it to build/journeys/<name>.png and
// returns its frame size, which a dialog keeps within a 1600 x 1000 screen.
QSize showAndPicture(QWidget& widget, const QString& name);

// The widget of a form by its object name; a missing one fails the test.
template <class W>
W* formChild(const QObject& owner, const char* name);

// Mean colour of the square of side 2*r+1 around (x, y), clipped to the image.
QColor meanColor(const QImage& image, int x, int y, int r = 2);

// Writes the bytes as the whole file at path; a file that cannot be written
// whole is a fatal failure (call it with ASSERT_NO_FATAL_FAILURE).
void writeFile(const QString& path, const QByteArray& bytes);

} // namespace quorvia_test

#include <QCoreApplication>
#include <QElapsedTimer>

template <class Pred>
bool quorvia_test::waitUntil(Pred pred, int ms)
{
    // The answer is the last one the predicate gave: asking it once more after
    // the loop could see a state that has passed (a screen grab, a moving
    // clock) and turn a met condition into a failure.
    QElapsedTimer t;
    t.start();
    bool met = pred();
    while (!met && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        met = pred();
    }
    return met;
}

template <class W>
W* quorvia_test::formChild(const QObject& owner, const char* name)
{
    W* found = owner.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << "no " << name << " in the form";
    return found;
}
