// Opening and closing a scenario of many entities from the window: the
// entities are built and let go a slice at a time, so that the window keeps
// answering, and the result is that of a whole open.
#include "ScenarioFixture.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <osg/observer_ptr>

using namespace scenario_test;

namespace {

// n entities with samples positions each, 10 s apart.
std::string manyEntities(int n, int samples)
{
    std::string text;
    for (int s = 0; s < samples; ++s) {
        for (int i = 0; i < n; ++i) {
            text += position(s * 10.0, "E" + std::to_string(i), i % 2 ? "RED" : "BLUE", 110 + (i % 30) * 0.1,
                             20 + (i / 30) * 0.1, 100, i % 3 ? "SHIP" : "PLANE");
        }
    }
    return text;
}

class ScenarioOpenSlices : public ::testing::Test
{
protected:
    void SetUp() override { QCoreApplication::installTranslator(&tags); }
    void TearDown() override { QCoreApplication::removeTranslator(&tags); }

    // Runs the event loop while done() is false; the longest pass of the loop.
    static qint64 runWhile(const std::function<bool()>& busy)
    {
        qint64 longest = 0;
        QElapsedTimer guard;
        guard.start();
        while (busy() && guard.elapsed() < 120000) {
            QElapsedTimer pass;
            pass.start();
            QCoreApplication::processEvents();
            longest = std::max(longest, pass.elapsed());
        }
        return longest;
    }

    TagTranslator tags;
    QTemporaryDir dir;
};

} // namespace

TEST_F(ScenarioOpenSlices, ManyEntitiesOpenInSlicesAsAWholeOpenDoes)
{
    const QString path = writeScenario(dir, manyEntities(1000, 3));
    Dialog whole;
    whole.openScn(path);
    ASSERT_TRUE(whole.isScenarioLoaded());
    ASSERT_EQ(whole.entities().size(), 1000u);

    Dialog sliced;
    sliced.chosen = path;
    sliced.on_chooseFilePushButton_clicked();
    // The button returns with the scenario partly built.
    EXPECT_TRUE(sliced.isOpening());
    EXPECT_FALSE(sliced.isScenarioLoaded());
    EXPECT_LT(sliced.entities().size(), 1000u);
    EXPECT_TRUE(sliced.isDrawing());
    const qint64 longest = runWhile([&] { return sliced.isOpening(); });
    // Each pass of the loop is a slice: far below the whole open even on a
    // loaded machine.
    EXPECT_LT(longest, 400);
    EXPECT_TRUE(sliced.isScenarioLoaded());
    EXPECT_EQ(sliced.text("labelInfo"), QStringLiteral("Scenario open success"));
    EXPECT_EQ(sliced.entities().size(), whole.entities().size());
    EXPECT_EQ(sliced.getTotalSeconds(), whole.getTotalSeconds());
    EXPECT_EQ(sliced.group3d()->getNumChildren(), whole.group3d()->getNumChildren());
    EXPECT_EQ(sliced.group2d()->getNumChildren(), whole.group2d()->getNumChildren());
    for (const auto& e : whole.entities()) {
        const commonFunc::_tagBseInfo* other = sliced.entity(e.first);
        ASSERT_NE(other, nullptr) << e.first;
        EXPECT_EQ(other->node3d->pathCallback->getAnimationPath()->getTimeControlPointMap().size(),
                  e.second->node3d->pathCallback->getAnimationPath()->getTimeControlPointMap().size());
        EXPECT_EQ(other->node2d->trackVertices->size(), e.second->node2d->trackVertices->size());
    }
    EXPECT_TRUE(sliced.isDrawing());

    // Closing empties the scenario at once and lets its nodes go in slices.
    osg::observer_ptr<osg::MatrixTransform> first = sliced.entities().begin()->second->node3d->entityTransform;
    sliced.close();
    EXPECT_TRUE(sliced.entities().empty());
    EXPECT_EQ(sliced.group3d()->getNumChildren(), 0u);
    EXPECT_FALSE(sliced.isDrawing());
    const qint64 longestDrop = runWhile([&] { return sliced.isDropping(); });
    EXPECT_LT(longestDrop, 400);
    EXPECT_FALSE(first.valid());
}

TEST_F(ScenarioOpenSlices, AnotherFileOrClosingStopsAnOpenInProgress)
{
    const QString many = writeScenario(dir, manyEntities(1000, 1), "many.txt");
    const QString few = writeScenario(dir, position(0, "A", "RED", 1, 1, 0, "Aircraft"), "few.txt");
    Dialog d;
    d.chosen = many;
    d.on_chooseFilePushButton_clicked();
    ASSERT_TRUE(d.isOpening());
    d.chosen = few;
    d.on_chooseFilePushButton_clicked();
    EXPECT_FALSE(d.isOpening());
    EXPECT_TRUE(d.isScenarioLoaded());
    ASSERT_EQ(d.entities().size(), 1u);
    EXPECT_NE(d.entity("A"), nullptr);
    runWhile([&] { return d.isDropping(); });
    EXPECT_EQ(d.entities().size(), 1u);
    EXPECT_EQ(d.group3d()->getNumChildren(), 2u);

    d.chosen = many;
    d.on_chooseFilePushButton_clicked();
    ASSERT_TRUE(d.isOpening());
    d.close();
    EXPECT_FALSE(d.isOpening());
    EXPECT_FALSE(d.isScenarioLoaded());
    EXPECT_FALSE(d.isDrawing());
    QCoreApplication::processEvents();
    EXPECT_TRUE(d.entities().empty());
    EXPECT_EQ(d.group3d()->getNumChildren(), 0u);
}
