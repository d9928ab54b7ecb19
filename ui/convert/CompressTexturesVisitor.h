#pragma once
// Collects the textures of a model, compresses them to DXT1 in an off-screen
// OpenGL context of the calling thread and writes them under "texture/".
#include <osg/NodeVisitor>
#include <osg/Texture>
#include <set>
#include <string>

class CompressTexturesVisitor : public osg::NodeVisitor
{
public:
    explicit CompressTexturesVisitor(osg::Texture::InternalFormatMode mode = osg::Texture::USE_S3TC_DXT1_COMPRESSION);

    void apply(osg::Node& node) override;
    void apply(osg::Geode& geode) override;
    void apply(osg::StateSet& stateSet);

    // False when no graphics context could be made (nothing compressed).
    bool compressImages();
    void writeImages(const std::string& folder, bool dds, bool flip);

    // The relative name an image is written under; names already given get
    // "_1", "_2"... before the extension so textures never overwrite each other.
    static std::string textureName(const std::string& imageFile, bool dds, std::set<std::string>& used);

    const std::set<osg::ref_ptr<osg::Texture>>& textures() const { return textureSet; }

private:
    std::set<osg::ref_ptr<osg::Texture>> textureSet;
    osg::Texture::InternalFormatMode internalFormatMode;
};
