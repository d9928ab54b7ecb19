#pragma once
// Recording stand-ins for what the placing tools drive: the camera
// manipulator (its flights, and the thread each request arrived on), the
// simple-model panel and the scene dock's drawing.
#include "ModelPanelLink.h"
#include "ShapeDrawingLink.h"
#include "ZRManip.h"

#include <QThread>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{' << list.join(", ").toStdString() << '}';
}

class RecordingManip : public ZRManip
{
public:
    struct Flight
    {
        double lon;
        double duration;
        bool onMainThread;
    };
    void setViewpoint(const osgEarth::Viewpoint& vp, double duration) override;
    std::vector<Flight> flights() const;
    size_t flightCount() const { return flights().size(); }

protected:
    ~RecordingManip() override = default;

private:
    mutable std::mutex mutex;
    std::vector<Flight> recorded;
};

// A panel of simple-model layers that are only names: each addition makes a
// layer at the end, and "elsewhere" additions and removals can be made too.
class FakePanel : public ModelPanelLink
{
public:
    struct Layer
    {
        QStringList values;
        std::unique_ptr<int> identity = std::make_unique<int>(0);
    };
    void addSimpleLayer(const QStringList& values) override;
    void editSimpleLayer(const QString& optionPath, int layerIndex, const QVariant& value) override;
    void setPathName(QStringList& names) override { names << pathNames; }
    void deleteLayer(int layerIndex) override;
    int layerCount() const override { return int(layerList.size()); }
    LayerId layerAt(int layerIndex) const override;

    // A layer the user adds through another road.
    void addElsewhere(const QString& name);
    void insertElsewhere(int index, const QString& name);
    QStringList names() const;

    std::vector<Layer> layerList;
    QStringList pathNames;
    struct Edit
    {
        QString path;
        int index;
        QVariant value;
    };
    std::vector<Edit> edits;
    std::vector<int> deletions;
};

// The scene dock's drawing: shape dialogs numbered by their creation, a
// shape being drawn that has points or not, and a document of annotation
// texts.
class FakeDrawing : public ShapeDrawingLink
{
public:
    void addShapes(const QString& shapeKey, bool flag, int mode) override;
    bool hasShapeDialog() const override { return dialogs > 0; }
    void closeShapeDialog() override { ++closes; }
    QString getCurrentShapeName() const override;
    void setCurrentShapeName(const QString& name) override { givenName = name; }
    void setIs2d3d(const QString& text) override { is2d3d = text; }
    void setWorkGroup(const QString& group) override { workgroup = group; }
    bool isSaveShape() const override { return hasPoints; }
    bool saveCurrentShape() override;
    void deleteShape() override;
    void removeHandler() override { ++removals; }
    QStringList getBuildingStyle() const override;
    void setBuildingStyle(int index) override { styleIndices.push_back(index); }
    QVariant getBuildingValue(const QString& shapeKey, const QString& styleKey) const override;
    void editBuildingModel(const QString& shapeKey, const QString& styleKey, const QVariant& value) override;
    void setDoubleLineWidth(double width) override { widths.push_back(width); }
    void setHeightShape(double height) override { heights.push_back(height); }
    void setClampToTerrain(bool clamp) override { clamps.push_back(clamp); }
    int getAnnotationNumber() const override { return int(annotations.size()); }
    QString annotationText(int index) const override;
    void deleteAnnotation(int index) override;

    int dialogs = 0;
    int closes = 0;
    int removals = 0;
    int discards = 0;
    bool hasPoints = false;
    QString shapeKey;
    std::vector<std::pair<QString, bool>> opened; // key, hidden flag of each addShapes
    std::vector<int> modes;
    QString givenName;
    QString is2d3d;
    QString workgroup;
    std::vector<int> styleIndices;
    std::vector<double> widths;
    std::vector<double> heights;
    std::vector<bool> clamps;
    struct StyleEdit
    {
        QString shapeKey;
        QString styleKey;
        QVariant value;
    };
    std::vector<StyleEdit> styleEdits;
    QStringList annotations;  // texts in document order
    std::vector<int> deleted; // indices asked to delete
};
