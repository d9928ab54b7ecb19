/*
 * Finds and lists layers by asking the panel afresh on every call, so no cached index can go
 * stale.
 */
#include "ModelPanelLink.h"

ModelPanelLink::~ModelPanelLink() = default;

int ModelPanelLink::indexOf(LayerId id) const
{
    if (!id) {
        return -1;
    }
    const int count = layerCount();
    for (int i = 0; i < count; ++i) {
        if (layerAt(i) == id) {
            return i;
        }
    }
    return -1;
}

QList<ModelPanelLink::LayerId> ModelPanelLink::layers() const
{
    QList<LayerId> out;
    const int count = layerCount();
    for (int i = 0; i < count; ++i) {
        out.append(layerAt(i));
    }
    return out;
}

ModelPanelLink::LayerId ModelPanelLink::addedSince(const QList<LayerId>& before) const
{
    // Searching from the end yields the last of several new layers; null means that nothing new
    // was found.
    for (int i = layerCount() - 1; i >= 0; --i) {
        const LayerId id = layerAt(i);
        if (id && !before.contains(id)) {
            return id;
        }
    }
    return nullptr;
}
