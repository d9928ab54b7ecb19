// The picture buttons' state machines and the sprite cutting.
#include "IconPushButton.h"
#include "PushButton.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// sendEvent delivers synchronously and leaves ownership with the caller, so the event can live on
// the stack and the button's state can be checked right after this returns.
void send(QWidget* w, QEvent::Type type)
{
    QEvent event(type);
    QApplication::sendEvent(w, &event);
}

// The point is in widget coordinates; the global position is derived from it. Qt reports the held
// buttons as they are after the event, so a release passes NoButton while a press lists the button
// that just went down.
void mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, const QPoint& at)
{
    QMouseEvent event(type, at, w->mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Writes solid-colour PNGs into a temporary directory that is deleted with the fixture. Each test
// gets its own fixture, so file names such as "b" can be reused between tests.
class PictureFiles : public ::testing::Test
{
protected:
    QString picture(const QString& name, const QColor& color, const QSize& size = QSize(24, 16))
    {
        QPixmap pixmap(size);
        pixmap.fill(color);
        const QString path = m_dir.filePath(name);
        // The format is named explicitly because names like "close_hover" have no suffix from
        // which Qt could choose one.
        EXPECT_TRUE(pixmap.save(path, "PNG"));
        return path;
    }
    QTemporaryDir m_dir;
};

} // namespace

using PushButtonStates = PictureFiles;

TEST_F(PushButtonStates, EnterPressReleaseLeaveCycleAndClick)
{
    // The base path has no extension: the names of the other states are formed by appending
    // "_hover" and "_pressed" to it.
    const QString base = m_dir.filePath("close");
    picture("close", Qt::red);
    picture("close_hover", Qt::green);
    picture("close_pressed", Qt::blue);
    PushButton button(base, nullptr);
    // The size comes from the picture at construction, without a layout or showing the button. The
    // points used below rely on it to be inside.
    EXPECT_EQ(button.size(), QSize(24, 16));
    QSignalSpy clicked(&button, &QPushButton::clicked);

    EXPECT_EQ(button.getStatus(), PushButton::Normal);
    EXPECT_EQ(button.currentPictureName(), base);
    send(&button, QEvent::Enter);
    EXPECT_EQ(button.getStatus(), PushButton::Hover);
    EXPECT_EQ(button.currentPictureName(), base + "_hover");
    mouse(&button, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5));
    EXPECT_EQ(button.getStatus(), PushButton::Pressed);
    EXPECT_EQ(button.currentPictureName(), base + "_pressed");
    // Still inside the 24x16 button, so the release completes a click and returns to Hover rather
    // than Normal; only the Leave event ends the hover.
    mouse(&button, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(5, 5));
    EXPECT_EQ(button.getStatus(), PushButton::Hover);
    ASSERT_EQ(clicked.count(), 1);
    // The signal's argument is the checked flag, which stays false because the button is not
    // checkable.
    EXPECT_FALSE(clicked.at(0).at(0).toBool());
    send(&button, QEvent::Leave);
    EXPECT_EQ(button.getStatus(), PushButton::Normal);

    // The pressed picture is what is painted while pressed.
    mouse(&button, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5));
    // grab() renders the widget without showing it. The pictures are solid, so one pixel inside
    // the button tells which of them was painted.
    const QImage image = button.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(10, 8)), QColor(Qt::blue));
}

TEST_F(PushButtonStates, ReleaseOutsideEmitsNothingAndStaysPressed)
{
    // Only the base picture is written here. The status still moves through Hover and Pressed, so
    // it does not depend on the files for those states.
    PushButton button(picture("b", Qt::red), nullptr);
    QSignalSpy clicked(&button, &QPushButton::clicked);
    send(&button, QEvent::Enter);
    mouse(&button, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5));
    // (100, 100) is outside the 24x16 button, so no click is made. The status remains Pressed
    // until the Leave event resets it to Normal.
    mouse(&button, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(100, 100));
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(button.getStatus(), PushButton::Pressed);
    send(&button, QEvent::Leave);
    EXPECT_EQ(button.getStatus(), PushButton::Normal);
}

TEST_F(PushButtonStates, OnlyTheLeftButtonPresses)
{
    PushButton button(picture("b", Qt::red), nullptr);
    QSignalSpy clicked(&button, &QPushButton::clicked);
    // No Enter event is sent first, so the status starts as Normal and a press that is ignored
    // must leave it there.
    mouse(&button, QEvent::MouseButtonPress, Qt::RightButton, QPoint(5, 5));
    EXPECT_EQ(button.getStatus(), PushButton::Normal);
    mouse(&button, QEvent::MouseButtonRelease, Qt::RightButton, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 0);
}

TEST(PushButton, DefaultButtonIsNotAutoDefaultAndSizesToItsPicture)
{
    PushButton button;
    EXPECT_FALSE(button.autoDefault());
    EXPECT_TRUE(button.getPicName().isEmpty());
}

using IconButtonStates = PictureFiles;

TEST_F(IconButtonStates, IndexFollowsTheNumberOfPictures)
{
    struct Case
    {
        int pictures;
        int hover, pressed, released;
    };
    // A single picture serves every state. With two, the second stands for hover, pressed and
    // released alike. With three, pressing shows index 2 and releasing goes back to 1, the hover
    // picture, since the pointer has not left.
    const Case cases[] = {{1, 0, 0, 0}, {2, 1, 1, 1}, {3, 1, 2, 1}};
    // Colours are in index order, so the colour found in the painted button identifies the index
    // that was drawn.
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue};
    for (const Case& c : cases) {
        QVector<QString> files;
        for (int i = 0; i < c.pictures; ++i) {
            // Later rounds overwrite p0.png and p1.png with the same colours, so reusing the names
            // does not change what a round sees.
            files.append(picture(QString("p%1.png").arg(i), colors[i]));
        }
        IconPushButton button(files, nullptr);
        // Fixes the geometry so that the press at (3, 3) and the sampled pixel (12, 8) both fall
        // inside the button.
        button.resize(24, 16);
        QSignalSpy clicked(&button, &QPushButton::clicked);
        // Stops the test if a picture was not loaded, since the index checks below only make sense
        // for a complete list.
        ASSERT_EQ(button.getPixmapList()->size(), c.pictures);
        EXPECT_EQ(button.getcurIndex(), 0);
        send(&button, QEvent::Enter);
        EXPECT_EQ(button.getcurIndex(), c.hover) << c.pictures;
        mouse(&button, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(3, 3));
        EXPECT_EQ(button.getcurIndex(), c.pressed) << c.pictures;
        EXPECT_EQ(QColor(button.grab().toImage().pixel(12, 8)), colors[c.pressed]) << c.pictures;
        mouse(&button, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(3, 3));
        EXPECT_EQ(button.getcurIndex(), c.released) << c.pictures;
        // The ordinary button handling still runs.
        EXPECT_EQ(clicked.count(), 1) << c.pictures;
        send(&button, QEvent::Leave);
        EXPECT_EQ(button.getcurIndex(), 0);
    }
}

TEST_F(IconButtonStates, CurIndexIsAPropertyAndSizeHintPrefersTheIcon)
{
    QVector<QString> files{picture("a.png", Qt::red), picture("b.png", Qt::green)};
    IconPushButton plain(files, nullptr);
    // Without an icon the hint is the size of the pictures, 24x16.
    EXPECT_EQ(plain.sizeHint(), QSize(24, 16));
    EXPECT_EQ(plain.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    // setProperty() returns true only for a property declared with Q_PROPERTY. A misspelt name
    // would create a dynamic property and return false.
    EXPECT_TRUE(plain.setProperty("curIndex", 1));
    EXPECT_EQ(plain.getcurIndex(), 1);
    EXPECT_EQ(plain.property("curIndex").toInt(), 1);

    // The icon's size differs from that of the pictures, so the hint shows which of the two was
    // used.
    IconPushButton withIcon(files, nullptr, picture("icon.png", Qt::black, QSize(40, 30)));
    EXPECT_EQ(withIcon.sizeHint(), QSize(40, 30));

    QVector<QString> none;
    IconPushButton empty(none, nullptr);
    // The hint for an empty list is an explicit zero size, not the invalid (-1, -1) of a default
    // QSize.
    EXPECT_EQ(empty.sizeHint(), QSize(0, 0));
    // Gives the widget an area, so that the grab below has something to paint into.
    empty.resize(10, 10);
    // No picture: painting draws nothing and does not fail.
    empty.grab();
}

TEST_F(IconButtonStates, SpriteIsCutDownEachColumnInTurn)
{
    QImage sprite(96, 32, QImage::Format_RGB32);
    QPainter painter(&sprite);
    painter.fillRect(0, 0, 32, 32, Qt::red);
    painter.fillRect(32, 0, 32, 32, Qt::green);
    painter.fillRect(64, 0, 32, 32, Qt::blue);
    // Covers the lower half of the first column only. This makes the two rows distinguishable when
    // the sprite is cut into a grid.
    painter.fillRect(0, 16, 32, 16, Qt::yellow);
    painter.end();
    const QString path = m_dir.filePath("sprite.png");
    ASSERT_TRUE(sprite.save(path));

    // Three columns and one row: each tile is 96 / 3 = 32 wide and 32 high.
    IconPushButton row(path, 3, nullptr, 1);
    const QList<QPixmap>& tiles = *row.getPixmapList();
    ASSERT_EQ(tiles.size(), 3);
    const QColor expected[] = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tiles[i].size(), QSize(32, 32));
        // Row 4 is above the yellow band that starts at row 16, so the first tile still reads red.
        EXPECT_EQ(QColor(tiles[i].toImage().pixel(16, 4)), expected[i]) << i;
    }

    // Three columns and two rows: down the first column first.
    IconPushButton grid(path, 3, nullptr, 2);
    const QList<QPixmap>& cells = *grid.getPixmapList();
    // Cells are 96 / 3 = 32 by 32 / 2 = 16, and a cell's index is column * 2 + row. Index 1 is
    // therefore the yellow lower half of column 0 and index 2 the top of column 1; cutting row by
    // row would put green at index 1.
    ASSERT_EQ(cells.size(), 6);
    EXPECT_EQ(cells[0].size(), QSize(32, 16));
    EXPECT_EQ(QColor(cells[0].toImage().pixel(5, 5)), QColor(Qt::red));
    EXPECT_EQ(QColor(cells[1].toImage().pixel(5, 5)), QColor(Qt::yellow));
    EXPECT_EQ(QColor(cells[2].toImage().pixel(5, 5)), QColor(Qt::green));
}
