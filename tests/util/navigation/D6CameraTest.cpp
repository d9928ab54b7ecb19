// The six-degrees-of-freedom camera's moves, turns and basis.
#include "D6Camera.h"

#include <gtest/gtest.h>

TEST(D6Camera, ViewMatrixReorthonormalisesTheBasis)
{
    D6Camera camera;
    EXPECT_EQ(camera.getCameraType(), 1);
    osg::Matrixd view;
    // This has to run before the getters: it recomputes up as look x right, (0, 1, 0) x (-1, 0, 0)
    // = (0, 0, 1), while a camera that has not yet built a view still holds (0, 0, -1).
    // Axis-aligned unit vectors normalise without rounding, so exact equality holds.
    camera.getViewMatrix(view);
    osg::Vec3d right, up, look;
    camera.getRight(&right);
    camera.getUp(&up);
    camera.getLook(&look);
    EXPECT_EQ(up, osg::Vec3d(0, 0, 1));
    EXPECT_EQ(right, osg::Vec3d(-1, 0, 0));
    EXPECT_EQ(look, osg::Vec3d(0, 1, 0));
    // Rows are the basis, then the translation by -position.
    osg::Vec3d at(3, 4, 5);
    camera.setPosition(at);
    camera.getViewMatrix(view);
    // OSG multiplies row vectors, so the basis acts first and the translation is added unrotated:
    // the last row is (-3, -4, -5, 1). With the factors swapped it would be (3, -5, -4, 1).
    const osg::Matrixd expected =
        osg::Matrixd(-1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1) * osg::Matrixd::translate(-3, -4, -5);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_DOUBLE_EQ(view(r, c), expected(r, c));
        }
    }
}

TEST(D6Camera, MovesAndTurnsByType)
{
    const struct
    {
        const char* name;
        int type;
        // Stored as given, without normalising: the aircraft walks 2 * (0, 1, 1) = (0, 2, 2),
        // while the ground camera uses only the horizontal part and gets (0, 2, 0). A vertical
        // look has no such part, so there it stays put.
        osg::Vec3d look; // set before the moves (right stays (-1, 0, 0))
        float walk, strafe, fly, pitch, yaw, roll;
        osg::Vec3d position;
        bool turned;
    } cases[] = {
        {"ground walks horizontally", 0, osg::Vec3d(0, 1, 1), 2, 0, 0, 0, 0, 0, osg::Vec3d(0, 2, 0), false},
        {"ground looking straight up stays", 0, osg::Vec3d(0, 0, 1), 5, 0, 0, 0, 0, 0, osg::Vec3d(), false},
        {"ground looking straight down stays", 0, osg::Vec3d(0, 0, -1), 5, 0, 0, 0, 0, 0, osg::Vec3d(), false},
        {"ground flies along z", 0, osg::Vec3d(0, 1, 0), 0, 3, 2, 0, 0, 0, osg::Vec3d(-3, 0, 2), false},
        {"aircraft walks along its look", 1, osg::Vec3d(0, 1, 1), 2, 0, 0, 0, 0, 0, osg::Vec3d(0, 2, 2), false},
        {"aircraft flies along its up", 1, osg::Vec3d(0, 1, 0), 0, 1, 2, 0, 0, 0, osg::Vec3d(-1, 0, -2), false},
        {"type 2 ignores moves, yaw and roll", 2, osg::Vec3d(0, 1, 0), 5, 5, 5, 0, 30, 30, osg::Vec3d(), false},
        {"type 2 still pitches", 2, osg::Vec3d(0, 1, 0), 0, 0, 0, 30, 0, 0, osg::Vec3d(), true},
    };
    // No view matrix is built in this loop, so up is still (0, 0, -1): fly(2) takes the aircraft
    // to z -2 but the ground camera to z +2.
    for (const auto& c : cases) {
        D6Camera camera(c.type);
        osg::Vec3d look = c.look;
        camera.setLook(&look);
        camera.walk(c.walk);
        camera.strafe(c.strafe);
        camera.fly(c.fly);
        camera.pitch(c.pitch);
        camera.yaw(c.yaw);
        camera.roll(c.roll);
        osg::Vec3d position, after;
        camera.getPosition(&position);
        camera.getLook(&after);
        EXPECT_NEAR((position - c.position).length(), 0.0, 1e-6) << c.name;
        EXPECT_EQ((after - c.look).length() > 1e-6, c.turned) << c.name;
    }
}

TEST(D6Camera, TurnsAboutTheirAxesInSinglePrecision)
{
    D6Camera ground(0);
    // A positive yaw goes from +y to +x, clockwise seen from above, and right turns along with
    // look.
    ground.yaw(90);
    osg::Vec3d look, right, up;
    ground.getLook(&look);
    ground.getRight(&right);
    // The matrix is applied to the vectors as columns (osg's Matrixd * Vec3d).
    EXPECT_NEAR((look - osg::Vec3d(1, 0, 0)).length(), 0.0, 1e-6);
    EXPECT_NEAR((right - osg::Vec3d(0, 1, 0)).length(), 0.0, 1e-6);

    D6Camera aircraft(1);
    aircraft.roll(90); // about look: right and up turn
    aircraft.getRight(&right);
    aircraft.getUp(&up);
    aircraft.getLook(&look);
    // Look is the axis of the roll, hence the tight bound. Right is off by about 4.4e-8, the
    // excess of the float angle over pi/2, and gets 1e-6.
    EXPECT_NEAR((look - osg::Vec3d(0, 1, 0)).length(), 0.0, 1e-12);
    EXPECT_NEAR((right - osg::Vec3d(0, 0, -1)).length(), 0.0, 1e-6);
    // The angle is 90 * 3.1415927f / 180 in floats, not pi/2.
    const float a = 90.0f * 3.1415927f / 180.0f;
    EXPECT_DOUBLE_EQ(up.x(), (osg::Matrixd::rotate(a, osg::Vec3d(0, 1, 0)) * osg::Vec3d(0, 0, -1)).x());

    D6Camera copy(2);
    // setCamera takes over the basis but not the type; InitCamera resets the basis and keeps the
    // type as well.
    copy.setCamera(&aircraft);
    osg::Vec3d copied;
    copy.getRight(&copied);
    EXPECT_EQ(copied, right);
    EXPECT_EQ(copy.getCameraType(), 2);
    copy.InitCamera();
    copy.getRight(&copied);
    EXPECT_EQ(copied, osg::Vec3d(-1, 0, 0));
    EXPECT_EQ(copy.getCameraType(), 2);
}

TEST(D6Camera, NewLookAndUprightBasis)
{
    D6Camera camera;
    // The look is scaled to unit length, and up follows as look x right: (0, 0, -1) x (1, 0, 0) =
    // (0, -1, 0).
    camera.setNewLook(osg::Vec3d(0, 0, -5), osg::Vec3d(1, 0, 0));
    osg::Vec3d right, up, look;
    camera.getLook(&look);
    camera.getUp(&up);
    camera.getRight(&right);
    EXPECT_EQ(look, osg::Vec3d(0, 0, -1));
    EXPECT_EQ(up, osg::Vec3d(0, -1, 0));
    EXPECT_EQ(right, osg::Vec3d(1, 0, 0));

    osg::Vec3d onEquator(6378137.0, 0, 0);
    camera.setPosition(onEquator);
    // Up comes from the position, here +x; right then points west and look south. At the equator
    // and the poles the ellipsoid normal and the direction from the centre agree, so the expected
    // up holds for either.
    camera.setUnit();
    camera.getUp(&up);
    camera.getRight(&right);
    camera.getLook(&look);
    EXPECT_NEAR((up - osg::Vec3d(1, 0, 0)).length(), 0.0, 1e-12);
    EXPECT_NEAR((right - osg::Vec3d(0, -1, 0)).length(), 0.0, 1e-12);
    EXPECT_NEAR((look - osg::Vec3d(0, 0, -1)).length(), 0.0, 1e-12);

    osg::Vec3d pole(0, 0, 6356752.0);
    camera.setPosition(pole);
    camera.setUnit();
    camera.getUp(&up);
    camera.getRight(&right);
    camera.getLook(&look);
    EXPECT_NEAR((up - osg::Vec3d(0, 0, 1)).length(), 0.0, 1e-12);
    // Up is parallel to z at the pole, which leaves no horizontal direction to pick: both vectors
    // are exactly zero, not unit length.
    EXPECT_EQ(right, osg::Vec3d(0, 0, 0));
    EXPECT_EQ(look, osg::Vec3d(0, 0, 0));
}
