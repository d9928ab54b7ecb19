#pragma once
// The annotation panel (category 5): the elements of the "annotations" blocks
// of the 3D map node's document, listed in the scene tree, shown and hidden
// through their "visible" values and deleted from the document.
#include "BaseLayersProperty.h"

class AnnotationProperty : public BaseLayersProperty
{
    Q_OBJECT
public:
    explicit AnnotationProperty(QWidget* parent = nullptr);

    void readAllLayer() override;
    // The category item with children sets every element, a "marker" leaf
    // the element of its index, a group item each child; the elements'
    // visibility goes into the document as "visible" values.
    void setVisibleLayer(QTreeWidgetItem* item, bool visible) override;
    void deleteNode() override;

    // The root property the panel built last (none before it builds one).
    QtProperty* setAnnotationPropert() const { return rootProperty; }

    // Every element of the "annotations" blocks of a document, in order.
    static osgEarth::ConfigSet annotationElements(const osgEarth::Config& doc);
};
