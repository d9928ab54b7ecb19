// Looking up what the host publishes in osgDB's registry-wide options.
#include "PluginData.h"

#include <QMainWindow>
#include <gtest/gtest.h>
#include <osgViewer/View>

namespace {

// Installs options for one test and restores the previous ones.
class RegistryOptions
{
public:
    // The initializer saves the current options before the body replaces them. The ref_ptr keeps
    // them alive once the registry has let go of its own reference.
    explicit RegistryOptions(osgDB::Options* options) : m_saved(osgDB::Registry::instance()->getOptions())
    {
        osgDB::Registry::instance()->setOptions(options);
    }
    // Restoring in the destructor also covers a test that returns early.
    ~RegistryOptions() { osgDB::Registry::instance()->setOptions(m_saved.get()); }

private:
    osg::ref_ptr<osgDB::Options> m_saved;
};

} // namespace

TEST(PluginData, FindsWhatTheHostPublishedUnderEachKey)
{
    osg::ref_ptr<osgViewer::View> view3d = new osgViewer::View;
    osg::ref_ptr<osgViewer::View> view2d = new osgViewer::View;
    QMainWindow window;
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
    options->setPluginData(PluginData::View3d, view3d.get());
    options->setPluginData(PluginData::View2d, view2d.get());
    options->setPluginData(PluginData::MainWindow, &window);
    // Declared last and so destroyed first: the registry drops these options before the window and
    // views they point to are gone.
    RegistryOptions installed(options.get());

    // The lookups spell the keys out while the publishing code uses the constants, which pins the
    // text of each key.
    EXPECT_EQ(PluginData::get<osgViewer::View>("osgViewer::View"), view3d.get());
    EXPECT_EQ(PluginData::get<osgViewer::View>("osgViewer::View2d"), view2d.get());
    EXPECT_EQ(PluginData::get<QMainWindow>("QMainWindow"), &window);
    // Nothing was published under this key, so the lookup gives null.
    EXPECT_EQ(PluginData::get<void>("osgEarth::MapNode"), nullptr);
    // The options do not own what they carry.
    EXPECT_EQ(view3d->referenceCount(), 1);
}

TEST(PluginData, NothingWithoutRegistryOptions)
{
    RegistryOptions installed(nullptr);
    // With no options installed at all, the lookup must return null instead of reading through the
    // missing object.
    EXPECT_EQ(PluginData::get<osgViewer::View>(PluginData::View3d), nullptr);
}
