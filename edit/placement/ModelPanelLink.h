#pragma once
// What the placing tools need of the simple-model panel: adding a layer from
// its option list, editing one option of a layer, the names of the document's
// line annotations and deleting a layer. Layers are told apart by identity,
// so a tool can find again the layers it placed although other layers were
// added or removed meanwhile.
#include <QStringList>
#include <QVariant>

class ModelPanelLink
{
public:
    using LayerId = const void*;

    virtual ~ModelPanelLink();

    virtual void addSimpleLayer(const QStringList& values) = 0;
    virtual void editSimpleLayer(const QString& optionPath, int layerIndex, const QVariant& value) = 0;
    virtual void setPathName(QStringList& names) = 0;
    // Removes the layer at that panel index (the panel's current index and deleteNode).
    virtual void deleteLayer(int layerIndex) = 0;

    // The panel's simple-model layers, in panel order.
    virtual int layerCount() const = 0;
    virtual LayerId layerAt(int layerIndex) const = 0;

    // The panel index of a layer, -1 when it is gone.
    int indexOf(LayerId id) const;
    // The layers at the end that were not among before (the ones an addition made).
    LayerId addedSince(const QList<LayerId>& before) const;
    QList<LayerId> layers() const;
};
