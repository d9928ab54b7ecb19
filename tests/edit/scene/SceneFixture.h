#pragma once
// A scene dock on a scene made by the test: the stores redirected into a
// temporary folder (program folder, native and INI settings), two linked maps
// built from one list of layer blocks, a map document, and a record of the
// flights the dock asks for instead of moving a camera.
#include "PropertyWidget.h"
#include "SceneWidget.h"
#include "osgApp.h"

#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>
#include <memory>
#include <osg/Vec3d>
#include <osgDB/Options>
#include <osgEarth/Config>
#include <ostream>
#include <string>
#include <vector>

// Readable QString and QStringList values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{' << list.join(", ").toStdString() << '}';
}

// The dock with its Delete question answered by the test.
class TestSceneWidget : public SceneWidget
{
public:
    using SceneWidget::SceneWidget;
    // What the region tab's context menu and a binding set, for the cases.
    using SceneWidget::currentMarkItem;
    using SceneWidget::view2D;
    using SceneWidget::view3D;
    bool answer = false;
    int questions = 0;
    // What the file import handed over, instead of reaching the panels.
    struct Handed
    {
        int category;
        std::vector<std::string> values;
        int code;
    };
    std::vector<Handed> handed;
    std::vector<QStringList> projects;

protected:
    void importLayer(int category, std::vector<std::string> values, int code) override
    {
        handed.push_back({category, values, code});
    }
    void importProject(QStringList project) override { projects.push_back(project); }
    bool confirmDelete() override
    {
        ++questions;
        return answer;
    }
};

class SceneFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A layer block: key ("image", "elevation", "model"...), name, and
    // further key/value pairs.
    static osgEarth::Config layer(const std::string& key, const std::string& name,
                                  std::initializer_list<std::pair<std::string, std::string>> values = {});
    // Builds both maps from the layer blocks (the 2D map gets the first
    // twoDCount of them, all when negative) and the document, and publishes
    // the 3D map node as plug-in data.
    void makeScene(const std::vector<osgEarth::Config>& layers, const osgEarth::Config& document = osgEarth::Config(),
                   int twoDCount = -1);
    // Creates the docks (property dock first) and binds the scene.
    void makeDock();
    void bind();

    // The names of a map's image layers in order.
    static QStringList imageNames(osgEarth::Map* map);
    // The children of an item as their tool tips.
    static QStringList toolTips(const QTreeWidgetItem* parent);
    // The folder the program folder points into, and a path below it.
    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    QTemporaryDir m_dir;
    osgApp m_app;
    std::unique_ptr<PropertyWidget> m_properties;
    std::unique_ptr<TestSceneWidget> m_dock;
    std::vector<osg::Vec3d> m_flights;
    osg::ref_ptr<osgDB::Options> m_options;
    osg::ref_ptr<osgDB::Options> m_savedOptions;
};
