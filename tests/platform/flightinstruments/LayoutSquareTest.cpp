// The square layout of the instrument displays.
#include "LayoutSquare.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

// Exercises a layout that holds a single item and gives it the largest centred square that fits
// inside the contents margins. The tests hand setGeometry chosen rectangles, so the results do not
// depend on a shown window. They also cover replacing the item, taking it out, and deleting the
// layout before its widget.
TEST(LayoutSquare, KeepsItsItemSquareAndCentred)
{
    QWidget w;
    auto* layout = new LayoutSquare(&w);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel("x");
    layout->addWidget(label);
    EXPECT_EQ(w.layout(), layout);
    EXPECT_EQ(layout->count(), 1);
    const struct
    {
        QSize size;
        QRect expected;
    } cases[] = {
        {QSize(400, 400), QRect(0, 0, 400, 400)},
        {QSize(500, 300), QRect(100, 0, 300, 300)},
        {QSize(200, 350), QRect(0, 75, 200, 200)},
        {QSize(301, 300), QRect(0, 0, 300, 300)},
    };
    for (const auto& c : cases) {
        w.resize(c.size);
        layout->activate();
        layout->setGeometry(QRect(QPoint(0, 0), c.size));
        EXPECT_EQ(label->geometry(), c.expected) << c.size.width() << "x" << c.size.height();
    }
}

TEST(LayoutSquare, MarginsAndReplacingTheItem)
{
    QWidget w;
    auto* layout = new LayoutSquare(&w);
    layout->setContentsMargins(10, 10, 10, 10);
    auto* first = new QLabel("a");
    auto* second = new QLabel("b");
    layout->addWidget(first);
    layout->addWidget(second); // one item only: the second replaces the first
    EXPECT_EQ(layout->count(), 1);
    layout->setGeometry(QRect(0, 0, 220, 120));
    // Margins of 10 leave 200 x 100, so the side is 100 and x is 10 + (200 - 100) / 2 = 60.
    EXPECT_EQ(second->geometry(), QRect(60, 10, 100, 100));
    QLayoutItem* taken = layout->takeAt(0);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->widget(), second);
    // takeAt hands the item over, so the test deletes it.
    delete taken;
    EXPECT_EQ(layout->count(), 0);
    EXPECT_EQ(layout->takeAt(0), nullptr);
}

TEST(LayoutSquare, MayBeDeletedBeforeItsWidget)
{
    QWidget w;
    auto* layout = new LayoutSquare(&w);
    QPointer<QLabel> label = new QLabel("x", &w);
    layout->addWidget(label);
    delete layout;
    EXPECT_EQ(w.layout(), nullptr);
    EXPECT_FALSE(label.isNull()); // the widget stays with its parent
    w.resize(300, 200);           // and resizing no longer reaches a dead layout
}
