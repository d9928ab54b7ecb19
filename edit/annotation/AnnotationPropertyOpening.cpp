// Opening a document's elements in slices: the rows of the tree and the nodes
// of both views are made a slice at a time, in the order and with the states
// the whole build gives them.
#include "AnnotationProperty.h"

#include "SceneDock.h"

#include <QElapsedTimer>
#include <osg/StateSet>
#include <osgEarth/Capabilities>
#include <osgEarth/Registry>
#include <osgEarthAnnotation/AnnotationRegistry>

using osgEarth::Config;

void AnnotationProperty::readAllLayerInSlices()
{
    if (!sceneWidget) {
        readAllLayer();
        return;
    }
    resetGroups();
    auto read = std::make_unique<PendingRead>();
    // The document is copied once: its block is taken out of the copy, and
    // the elements to build are copied from the block.
    Config doc = documentConfig();
    if (Config* block = doc.mutable_child("annotations")) {
        annotations = std::move(*block);
    }
    const int count = listElements(annotations, read->names);
    if (count > 0) {
        sceneWidget->initAnnotationItem();
    }
    read->elements.reserve(size_t(count));
    for (const Config& child : annotations.children()) {
        if (kindNames().contains(QString::fromStdString(child.key()))) {
            read->elements.push_back(child);
        }
    }
    if (read->elements.empty()) {
        // Nothing to build: the whole read is as quick.
        updataAnnoRoot();
        return;
    }
    read->options = osgEarth::Registry::cloneOrCreateOptions(nullptr);
    // The groups join the views empty and fill slice by slice.
    if (mapNode3d.valid()) {
        annoGroup3d = new osg::Group;
        if (osgEarth::Registry::capabilities().supportsGLSL()) {
            annoGroup3d->getOrCreateStateSet()->setDefine("OE_LIGHTING", osg::StateAttribute::ON);
        }
        shadowGroup = new osg::Group;
        mapNode3d->addChild(annoGroup3d.get());
    }
    if (mapNode2d.valid()) {
        annoGroup2d = new osg::Group;
        mapNode2d->addChild(annoGroup2d.get());
    }
    pendingRead = std::move(read);
    if (!sliceTimer.isActive()) {
        sliceTimer.setInterval(0);
        connect(&sliceTimer, &QTimer::timeout, this, &AnnotationProperty::readSlice, Qt::UniqueConnection);
    }
    readSlice();
    if (pendingRead) {
        sliceTimer.start();
    }
}

void AnnotationProperty::readSlice()
{
    if (!pendingRead) {
        sliceTimer.stop();
        return;
    }
    PendingRead& read = *pendingRead;
    // A slice takes as long as the views took since the last one, at least
    // sliceMilliseconds and at most longestSliceMilliseconds.
    const qint64 budget = std::clamp<qint64>(read.sinceSlice.isValid() ? read.sinceSlice.elapsed() : 0,
                                             sliceMilliseconds, longestSliceMilliseconds);
    QElapsedTimer clock;
    clock.start();
    const unsigned from = unsigned(read.next);
    const int total = read.count();
    inSlice = true;
    int done = 0;
    while (read.next < total && (done < sliceElements || clock.elapsed() < budget)) {
        const int i = read.next++;
        ++done;
        if (sceneWidget) {
            // Its row is checked unless the element is hidden, as the
            // document's check states give it.
            const Config& own = read.elements[size_t(i)];
            sceneWidget->addCheckedNode(read.names.value(i), category, QString::fromStdString(own.value("workgroup")),
                                        i, own.value("visible") != "false");
        }
        // Child i stays element i (elementNode).
        const Config element = encodeElement(read.elements[size_t(i)]);
        if (annoGroup3d.valid()) {
            osg::ref_ptr<osg::Node> child = elementNode(mapNode3d.get(), element, read.options.get(), true);
            annoGroup3d->addChild(child.get());
            shadowGroup->addChild(child.get());
        }
        if (annoGroup2d.valid()) {
            annoGroup2d->addChild(elementNode(mapNode2d.get(), element, read.options.get(), false).get());
        }
    }
    const unsigned to = unsigned(read.next);
    addBillboards(from, to, read.elements);
    tagElementNodes(from, to);
    applyVisibility(from, to);
    inSlice = false;
    const bool finished = read.next >= total;
    if (finished) {
        sliceTimer.stop();
        pendingRead.reset();
    }
    if (!finished) {
        read.sinceSlice.start();
    }
    emit sliceRead();
    if (finished) {
        emit readingFinished();
    }
}

void AnnotationProperty::finishReading()
{
    while (pendingRead && !inSlice) {
        readSlice();
    }
}

void AnnotationProperty::stopReading()
{
    sliceTimer.stop();
    pendingRead.reset();
}
