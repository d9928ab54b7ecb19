/*
 * Gathers the textures a model uses, compresses their images through OpenGL and saves them as
 * files. Accepting the visitor on a scene fills textureSet, which the two later steps,
 * compressImages and then writeImages, walk through. Compression replaces the pixels inside the
 * images in place, so writeImages saves whatever the images hold at that moment and also works
 * without a compression before it. Textures are held by reference, so they outlive the traversal.
 */
#include "CompressTexturesVisitor.h"

#include "SysTextCode.h"
#include <QString>
#include <iostream>
#include <osg/Geode>
#include <osg/GraphicsContext>
#include <osg/Image>
#include <osg/State>
#include <osg/Texture2D>
#include <osg/Texture3D>
#include <osgDB/FileNameUtils>
#include <osgDB/FileUtils>
#include <osgDB/Registry>
#include <osgDB/WriteFile>
#include <osgViewer/Version>

CompressTexturesVisitor::CompressTexturesVisitor(osg::Texture::InternalFormatMode mode)
    : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN), internalFormatMode(mode)
{
}

// Nodes of other kinds than Geode arrive here. The StateSet overload is no traversal callback, so
// it has to be called by hand before going on to the children.
void CompressTexturesVisitor::apply(osg::Node& node)
{
    if (node.getStateSet()) {
        apply(*node.getStateSet());
    }
    traverse(node);
}

void CompressTexturesVisitor::apply(osg::Geode& geode)
{
    if (geode.getStateSet()) {
        apply(*geode.getStateSet());
    }
    // Drawables can carry state sets of their own, so textures set there are looked for besides
    // those of the geode itself.
    for (unsigned i = 0; i < geode.getNumDrawables(); ++i) {
        if (osg::StateSet* stateSet = geode.getDrawable(i)->getStateSet()) {
            apply(*stateSet);
        }
    }
    traverse(geode);
}

void CompressTexturesVisitor::apply(osg::StateSet& stateSet)
{
    for (unsigned unit = 0; unit < stateSet.getTextureAttributeList().size(); ++unit) {
        if (auto* texture =
                dynamic_cast<osg::Texture*>(stateSet.getTextureAttribute(unit, osg::StateAttribute::TEXTURE))) {
            // A texture shared by several state sets is met repeatedly, but the set keeps it once,
            // so it is compressed and written a single time.
            textureSet.insert(texture);
        }
    }
}

namespace {

// Gives null for other texture kinds, such as cube maps, and for textures without an image; both
// callers skip these.
osg::Image* imageOf(osg::Texture* texture)
{
    if (auto* t2 = dynamic_cast<osg::Texture2D*>(texture)) {
        return t2->getImage();
    }
    if (auto* t3 = dynamic_cast<osg::Texture3D*>(texture)) {
        return t3->getImage();
    }
    return nullptr;
}

} // namespace

bool CompressTexturesVisitor::compressImages()
{
    osg::ref_ptr<osg::GraphicsContext::Traits> traits = new osg::GraphicsContext::Traits;
    traits->readDISPLAY();
    traits->setUndefinedScreenDetailsToDefaultScreen();
    traits->x = 0;
    traits->y = 0;
    traits->width = 1;
    traits->height = 1;
    traits->windowDecoration = false;
    traits->doubleBuffer = false;
    traits->sharedContext = nullptr;
    // The context only serves uploads and read-backs, so one pixel without decoration is enough. A
    // pbuffer is tried first, as it needs no visible window.
    traits->pbuffer = true;
    osg::ref_ptr<osg::GraphicsContext> gc = osg::GraphicsContext::createGraphicsContext(traits.get());
    if (!gc.valid()) {
        osg::notify(osg::NOTICE) << "Failed to create pbuffer, failing back to normal graphics window." << std::endl;
        traits->pbuffer = false;
        gc = osg::GraphicsContext::createGraphicsContext(traits.get());
    }
    if (gc.valid()) {
        gc->realize();
        gc->makeCurrent();
        std::cout << (traits->pbuffer ? "Realized pbuffer for OpenGL operations."
                                      : "Realized graphics window for OpenGL operations.")
                  << std::endl;
    }
    if (!gc.valid() || !gc->isRealized()) {
        osg::notify(osg::NOTICE) << "Error: Unable to create graphis context, problem with running osgViewer-"
                                 << osgViewerGetVersion() << ", cannot run compression." << std::endl;
        return false;
    }
    osg::ref_ptr<osg::State> state = new osg::State;
    state->setGraphicsContext(gc.get());
    state->initializeExtensionProcs();
    for (const osg::ref_ptr<osg::Texture>& texture : textureSet) {
        osg::Image* image = imageOf(texture.get());
        // Images already in a compressed format fail the pixel format test and stay as they are.
        // Both sides must reach 32 pixels: 512 x 31 is skipped, 32 x 32 is taken.
        if (!image || (image->getPixelFormat() != GL_RGB && image->getPixelFormat() != GL_RGBA) || image->s() < 32 ||
            image->t() < 32) {
            continue;
        }
        texture->setInternalFormatMode(internalFormatMode);
        const bool unref = texture->getUnRefImageDataAfterApply();
        // The image must survive the upload, because the compressed pixels are read back into it;
        // the caller's setting is restored afterwards.
        texture->setUnRefImageDataAfterApply(false);
        texture->apply(*state);
        // Reads from the texture that apply has just bound, including its mipmaps, so nothing may
        // bind another texture in between.
        image->readImageFromCurrentTexture(state->getContextID(), true, GL_UNSIGNED_BYTE, 0);
        // The image now carries its own format, so later uploads should follow it instead of
        // asking for compression again.
        texture->setInternalFormatMode(osg::Texture::USE_IMAGE_DATA_FORMAT);
        texture->setUnRefImageDataAfterApply(unref);
    }
    gc->releaseContext();
    gc->close();
    return true;
}

std::string CompressTexturesVisitor::textureName(const std::string& imageFile, bool dds, std::set<std::string>& used)
{
    std::string name = osgDB::getSimpleFileName(imageFile);
    if (dds) {
        name = osgDB::getStrippedName(name) + ".dds";
    }
    if (osgDB::getStrippedName(name).empty()) {
        name = "image" + name; // an image without a name of its own
        if (osgDB::getFileExtension(name).empty()) {
            name += ".png";
        }
    }
    std::string candidate = name;
    for (int n = 1; used.count(candidate); ++n) {
        const std::string ext = osgDB::getFileExtensionIncludingDot(name);
        // Each try starts from name, not from the last candidate: with "wall.png" and "wall_1.png"
        // taken, the result is "wall_2.png" and not "wall_1_2.png".
        candidate = osgDB::getNameLessExtension(name) + "_" + std::to_string(n) + ext;
    }
    used.insert(candidate);
    return "texture/" + candidate;
}

void CompressTexturesVisitor::writeImages(const std::string& folder, bool dds, bool flip)
{
    std::set<std::string> used;
    for (const osg::ref_ptr<osg::Texture>& texture : textureSet) {
        osg::Image* image = imageOf(texture.get());
        if (!image) {
            continue;
        }
        if (dds && flip) {
            image->flipVertical();
        }
        const std::string name = textureName(image->getFileName(), dds, used);
        // The image keeps the relative name, while the folder and the text conversion go only into
        // the path on disk.
        image->setFileName(name);
        std::cout << "00:" << name << std::endl;
        const std::string path = osgDB::getSysTextCode(folder.empty() ? name : osgDB::concatPaths(folder, name));
        osgDB::makeDirectoryForFile(path);
        osgDB::writeImageFile(*image, path, osgDB::Registry::instance()->getOptions());
        osg::notify(osg::NOTICE) << "Image written to '" << path << "'." << std::endl;
    }
}
