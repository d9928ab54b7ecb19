/*
 * Records what the placing tools ask of the camera, the model panel and the drawing, and keeps
 * just enough state to answer them. Requests go into lists that a test reads afterwards; the
 * flights sit behind a mutex and are handed out as a copy. The panel really adds and removes its
 * layers, and saving a shape that has points turns it into an annotation text. A test raises the
 * points flag itself, because opening, saving and deleting a shape leave it false.
 */
#include "PlacementFakes.h"

#include "PublicProperty.h"

#include <QCoreApplication>

void RecordingManip::setViewpoint(const osgEarth::Viewpoint& vp, double duration)
{
    std::lock_guard<std::mutex> lock(mutex);
    // The application object has to exist by now, since its thread counts as the main one.
    recorded.push_back({vp.focalPoint()->x(), duration, QThread::currentThread() == qApp->thread()});
}

std::vector<RecordingManip::Flight> RecordingManip::flights() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return recorded;
}

void FakePanel::addSimpleLayer(const QStringList& values)
{
    Layer layer;
    layer.values = values;
    layerList.push_back(std::move(layer));
}

void FakePanel::editSimpleLayer(const QString& optionPath, int layerIndex, const QVariant& value)
{
    edits.push_back({optionPath, layerIndex, value});
}

void FakePanel::deleteLayer(int layerIndex)
{
    deletions.push_back(layerIndex);
    // An index out of range is still recorded above, but removes nothing.
    if (layerIndex >= 0 && layerIndex < layerCount()) {
        layerList.erase(layerList.begin() + layerIndex);
    }
}

ModelPanelLink::LayerId FakePanel::layerAt(int layerIndex) const
{
    // The address of the heap int is the identity, so a layer keeps it when the vector shifts its
    // elements after an insertion or a deletion.
    return layerIndex >= 0 && layerIndex < layerCount() ? layerList[layerIndex].identity.get() : nullptr;
}

void FakePanel::addElsewhere(const QString& name)
{
    addSimpleLayer(QStringList{name});
}

void FakePanel::insertElsewhere(int index, const QString& name)
{
    Layer layer;
    layer.values = QStringList{name};
    // The index has to lie between 0 and layerCount(); the latter appends.
    layerList.insert(layerList.begin() + index, std::move(layer));
}

QStringList FakePanel::names() const
{
    QStringList out;
    for (const Layer& l : layerList) {
        out << l.values.value(0);
    }
    return out;
}

void FakeDrawing::addShapes(const QString& key, bool flag, int mode)
{
    ++dialogs;
    shapeKey = key;
    hasPoints = false;
    opened.emplace_back(key, flag);
    modes.push_back(mode);
}

QString FakeDrawing::getCurrentShapeName() const
{
    // The translated key and a number, as the shape dialog proposes.
    return PublicProperty::getTranslateString(shapeKey) + QString::number(annotations.size() + 1);
}

bool FakeDrawing::saveCurrentShape()
{
    if (!hasPoints) {
        return false;
    }
    // The proposed name is read before the append, so the first saved shape gets number 1. A given
    // name serves one save.
    annotations << (givenName.isEmpty() ? getCurrentShapeName() : givenName);
    givenName.clear();
    hasPoints = false;
    return true;
}

void FakeDrawing::deleteShape()
{
    ++discards;
    hasPoints = false;
}

QStringList FakeDrawing::getBuildingStyle() const
{
    QStringList styles;
    for (int i = 1; i <= 5; ++i) {
        styles << QStringLiteral("wall_%1").arg(i);
    }
    for (int i = 1; i <= 10; ++i) {
        styles << QStringLiteral("build_%1").arg(i);
    }
    styles << "trees_1"
           << "trees_2";
    return styles;
}

// With preset 3 set last, an eight-character key gives 3 * 10 + 8 = 38; before a preset is set,
// index 0 counts.
QVariant FakeDrawing::getBuildingValue(const QString& key, const QString& styleKey) const
{
    if (styleKey == QLatin1String("skin-tiled")) {
        return false;
    }
    if (styleKey.endsWith(QLatin1String("-img"))) {
        return key + "/" + styleKey + ".jpg";
    }
    // A number that tells the style preset and the key apart.
    return double(styleIndices.empty() ? 0 : styleIndices.back()) * 10.0 + styleKey.size();
}

void FakeDrawing::editBuildingModel(const QString& key, const QString& styleKey, const QVariant& value)
{
    styleEdits.push_back({key, styleKey, value});
}

QString FakeDrawing::annotationText(int index) const
{
    return annotations.value(index);
}

void FakeDrawing::deleteAnnotation(int index)
{
    deleted.push_back(index);
    if (index >= 0 && index < annotations.size()) {
        annotations.removeAt(index);
    }
}
