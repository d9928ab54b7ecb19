#include "ExtensionsProperty.h"

ExtensionsProperty::ExtensionsProperty(QWidget* parent) : BaseLayersProperty(parent) {}

void ExtensionsProperty::readAllLayer()
{
    if (!mapNode3d.valid()) {
        return;
    }
    readDocumentEntries(mapNode3d->getDocumentConfig().child("extensions").children());
}
