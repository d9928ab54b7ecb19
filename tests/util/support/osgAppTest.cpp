// The shared scene record: its handles, copies and the order of its tear-down.
#include "osgApp.h"

#include <gtest/gtest.h>
#include <osg/ProxyNode>

TEST(osgApp, NewRecordHoldsTwoDistinctEmptyProxyRoots)
{
    osgApp app;
    ASSERT_TRUE(app._root.valid());
    ASSERT_TRUE(app._root2d.valid());
    EXPECT_NE(app._root.get(), app._root2d.get());
    EXPECT_NE(dynamic_cast<osg::ProxyNode*>(app._root.get()), nullptr);
    EXPECT_NE(dynamic_cast<osg::ProxyNode*>(app._root2d.get()), nullptr);
    EXPECT_EQ(app._root->getNumChildren(), 0u);
    // A count of one shows that the record is the only holder of its new root.
    EXPECT_EQ(app._root->referenceCount(), 1);
    EXPECT_FALSE(app._extra.valid());
    EXPECT_FALSE(app._extra2d.valid());
    EXPECT_FALSE(app._mapNode.valid());
    EXPECT_FALSE(app._mapNode2d.valid());
    EXPECT_FALSE(app._map.valid());
    EXPECT_FALSE(app._map2d.valid());
    EXPECT_FALSE(app._extraGroup.valid());
    EXPECT_FALSE(app._extraObject.valid());
    EXPECT_FALSE(app._extraGroup2.valid());
}

TEST(osgApp, CopiesShareTheObjectsWithOneMoreReferenceEach)
{
    // The destructor of a record prints reference counts, so the output is captured here and
    // thrown away at the end.
    testing::internal::CaptureStdout();
    {
        osgApp app;
        app._extraGroup = new osg::Group;
        app._extra = new osg::Referenced;
        osg::ref_ptr<osg::Group> root = app._root;
        // One reference belongs to the record and one to the local pointer. The copy below makes
        // it 3 and the assignment to the other record makes it 4.
        EXPECT_EQ(root->referenceCount(), 2);
        {
            osgApp copy(app);
            EXPECT_EQ(copy._root.get(), app._root.get());
            EXPECT_EQ(copy._extraGroup.get(), app._extraGroup.get());
            EXPECT_EQ(root->referenceCount(), 3);
            EXPECT_EQ(app._extra->referenceCount(), 2);

            osgApp other;
            osg::ref_ptr<osg::Group> otherRoot = other._root;
            other = app;
            EXPECT_EQ(other._root.get(), root.get());
            EXPECT_EQ(root->referenceCount(), 4);
            // The replaced root lost the record's reference.
            EXPECT_EQ(otherRoot->referenceCount(), 1);
            // Assigning the same objects again changes no count.
            other = app;
            EXPECT_EQ(root->referenceCount(), 4);
        }
        // Both inner records are gone, and each gave back exactly the one reference it had taken.
        EXPECT_EQ(root->referenceCount(), 2);
    }
    testing::internal::GetCapturedStdout();
}

TEST(osgApp, TearDownEmptiesSharedGroupsAndPrintsTheCountsThatAreSet)
{
    // These pointers outlive the record, so the groups can still be inspected after its tear-down.
    osg::ref_ptr<osg::Group> root;
    osg::ref_ptr<osg::Group> extraGroup = new osg::Group;
    // Capturing has to start before the inner scope, because the text is printed when the record
    // is destroyed at its end.
    testing::internal::CaptureStdout();
    {
        osgApp app;
        root = app._root;
        app._root->addChild(new osg::Group);
        app._root2d->addChild(new osg::Group);
        app._extraGroup = extraGroup;
        extraGroup->addChild(new osg::Group);
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    // Emptied although another holder keeps it alive.
    EXPECT_EQ(root->getNumChildren(), 0u);
    EXPECT_EQ(extraGroup->getNumChildren(), 0u);
    // At the time of printing, the record and this test held the root.
    EXPECT_EQ(printed, "_rootRefNum: 2\n");
    // The record has released its reference, so only this test still holds the root.
    EXPECT_EQ(root->referenceCount(), 1);

    testing::internal::CaptureStdout();
    {
        osgApp app;
        // Without a main root the tear-down has to cope with a null pointer, and it prints nothing
        // even though the 2D root is still set.
        app._root = nullptr;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
