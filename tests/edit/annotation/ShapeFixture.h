#pragma once
// The scene dock with its annotation panel on a generated document, a
// projected 2D map, and drawing dialogs opened as the ribbon opens them.
#include "AddModelDialog.h"
#include "AddPicDialog.h"
#include "AnnotationFixture.h"
#include "ShapeDialog.h"
#include "StylePropertyWidget.h"
#include "TestSupport.h"

#include <QCoreApplication>

#include <osgEarth/GeoPoint>
#include <vector>

class ShapeFixture : public AnnotationFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // The scene of the document with a spherical-Mercator 2D map, bound.
    void openScene(const osgEarth::Config& doc = document({}));
    // A new drawing dialog for the key, as a draw command opens it.
    ShapeDialog* draw(const QString& key, bool editMode = false, int frontEndMode = 0);
    ShapeDialog* dialog() const { return m_dock->getShapeDialog(); }
    // Points of the globe (degrees) and of the flat map (metres).
    osgEarth::GeoPoint geo(double lon, double lat, double z = 0.0) const;
    osgEarth::GeoPoint flat(double x, double y) const;
    // Runs the event loop for ms milliseconds (the dialog's deferred steps).
    static void settle(int ms = 120);
    int count() const;
    osgEarth::Config last() const;
    // The x y z triples of an element's geometry text.
    static std::vector<osg::Vec3d> vertices(const osgEarth::Config& element);
    // A widget of the dialog's form by its object name.
    template <class W>
    static W* widget(QWidget* dialog, const char* name)
    {
        return quorvia_test::formChild<W>(*dialog, name);
    }
};
