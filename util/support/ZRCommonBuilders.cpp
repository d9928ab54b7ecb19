// Ready-made scene objects: images and textures, state sets, transforms,
// labels, lines, shapes, cameras, particle effects and place marks.
#include "ZRCommon.h"

#include <QGLWidget>
#include <osg/AlphaFunc>
#include <osg/AnimationPath>
#include <osg/AutoTransform>
#include <osg/Billboard>
#include <osg/BlendFunc>
#include <osg/CullFace>
#include <osg/Depth>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/LineWidth>
#include <osg/MatrixTransform>
#include <osg/Point>
#include <osg/PointSprite>
#include <osg/PolygonMode>
#include <osg/ShapeDrawable>
#include <osg/TexEnv>
#include <osg/Texture1D>
#include <osg/Texture2D>
#include <osgDB/FileUtils>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgEarth/Color>
#include <osgEarth/MapNode>
#include <osgEarth/Registry>
#include <osgEarthAnnotation/PlaceNode>
#include <osgEarthSymbology/AltitudeSymbol>
#include <osgEarthSymbology/IconSymbol>
#include <osgEarthSymbology/RenderSymbol>
#include <osgEarthSymbology/TextSymbol>
#include <osgParticle/AccelOperator>
#include <osgParticle/ExplosionDebrisEffect>
#include <osgParticle/ExplosionEffect>
#include <osgParticle/FireEffect>
#include <osgParticle/FluidFrictionOperator>
#include <osgParticle/ModularEmitter>
#include <osgParticle/ModularProgram>
#include <osgParticle/ParticleSystemUpdater>
#include <osgParticle/PointPlacer>
#include <osgParticle/RadialShooter>
#include <osgParticle/RandomRateCounter>
#include <osgParticle/SmokeEffect>
#include <osgText/Text>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// One draw of rand() in 0..1, whatever RAND_MAX the C library has.
double unitRand()
{
    // Dividing in double matters: integer division would give 0 for every draw but RAND_MAX
    // itself.
    return std::rand() / static_cast<double>(RAND_MAX);
}

// The texture coordinates run from 0 to 1 both ways, so the quad shows the whole image once, with
// its first row along the width edge at corner.
osg::Geometry* texturedQuad(const osg::Vec3& corner, const osg::Vec3& width, const osg::Vec3& height)
{
    return osg::createTexturedQuadGeometry(corner, width, height, 0.0f, 0.0f, 1.0f, 1.0f);
}

// A null image, which is what a failed read returns, leaves the texture without one. Otherwise the
// texture holds the image from here on.
osg::Texture2D* textureOf(osg::Image* image)
{
    auto* texture = new osg::Texture2D;
    texture->setImage(image);
    return texture;
}

// The static reference keeps the group alive even after the parent it was added to is gone, so
// later lines still have a place to go.
osg::Group* sharedLineGroup()
{
    static osg::ref_ptr<osg::Group> group = new osg::Group;
    return group.get();
}

osg::CullFace* sharedBackFaceCull()
{
    static osg::ref_ptr<osg::CullFace> cull = new osg::CullFace(osg::CullFace::BACK);
    return cull.get();
}

// Filled on the first call, which draws 300 values of rand() (100 colours of three components),
// and fixed from then on, so that an index keeps its colour for the whole run.
const std::vector<osg::Vec4f>& sharedPalette()
{
    static const std::vector<osg::Vec4f> palette = [] {
        std::vector<osg::Vec4f> colors;
        for (int i = 0; i < 100; ++i) {
            colors.push_back(ZRCommon::randomColor());
        }
        return colors;
    }();
    return palette;
}

} // namespace

// Hands back an image in every case: a missing or unreadable file gives the empty one made first,
// so callers test its size and not the pointer.
osg::Image* ZRCommon::CreatImage(QString path)
{
    auto* image = new osg::Image;
    const std::string found = osgDB::findDataFile(path.toStdString());
    if (found.empty()) {
        return image;
    }
    QImage source(QString::fromUtf8(found.c_str()));
    if (source.isNull()) {
        return image;
    }
    // This conversion yields RGBA bytes with the bottom row first, the layout OpenGL expects. At
    // four bytes a pixel the rows have no padding, so 100 x 50 pixels are exactly 20000 bytes and
    // one memcpy takes them all.
    const QImage gl = QGLWidget::convertToGLFormat(source);
    const int bytes = static_cast<int>(gl.sizeInBytes());
    auto* buffer = new unsigned char[bytes];
    std::memcpy(buffer, gl.constBits(), bytes);
    // USE_NEW_DELETE passes the buffer to the image, which frees it with delete[]; it must
    // therefore come from new[] and not be freed here.
    image->setImage(gl.width(), gl.height(), 1, 4, GL_RGBA, GL_UNSIGNED_BYTE, buffer, osg::Image::USE_NEW_DELETE, 1);
    return image;
}

namespace {

// A repeating, linearly filtered texture of the image file.
template <class T>
T* repeatingTexture(const std::string& file, bool wrapT)
{
    auto* texture = new T;
    texture->setWrap(osg::Texture::WRAP_S, osg::Texture::REPEAT);
    // A 1D texture has only the S direction, so its caller passes false here.
    if (wrapT) {
        texture->setWrap(osg::Texture::WRAP_T, osg::Texture::REPEAT);
    }
    // LINEAR without a mipmap mode samples the full-size image only, so no smaller levels are
    // needed.
    texture->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR);
    texture->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
    texture->setImage(osgDB::readImageFile(file, osgDB::Registry::instance()->getOptions()));
    return texture;
}

} // namespace

osg::Texture1D* ZRCommon::Create1DTex(std::string file)
{
    return repeatingTexture<osg::Texture1D>(file, false);
}

osg::Texture2D* ZRCommon::Create2DTex(std::string file)
{
    return repeatingTexture<osg::Texture2D>(file, true);
}

// Copies pixel by pixel, so the result does not depend on the source afterwards. The source must
// have four bytes a pixel, because the loop steps by 4; a null source gives an empty image.
osg::Image* ZRCommon::ToOSGImageWithAlpha(QImage* source)
{
    auto* image = new osg::Image;
    if (!source) {
        return image;
    }
    const int w = source->width();
    const int h = source->height();
    image->allocateImage(w, h, 1, GL_RGBA, GL_UNSIGNED_BYTE, 1);
    for (int i = 0; i < h; ++i) {
        const unsigned char* row = source->constScanLine(i);
        for (int j = 0; j < w; ++j) {
            const unsigned char* s = row + 4 * j;
            // The target row counts from the other end: with h = 4, source row 0 goes to row 3 and
            // row 3 to row 0. The lines below then swap bytes 0 and 2, turning blue-green-red into
            // red-green-blue, and keep alpha.
            unsigned char* d = image->data(j, h - 1 - i);
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = s[3];
        }
    }
    return image;
}

QImage* ZRCommon::ToQImageWithAlpha(osg::Image* image)
{
    // Shares the image's buffer: the QImage is only valid while the image lives.
    return new QImage(image->data(), image->s(), image->t(), static_cast<QImage::Format>(4));
}

osg::Image* ZRCommon::make3DImage(const std::vector<osg::ref_ptr<osg::Image>>& images)
{
    if (images.empty()) {
        return nullptr;
    }
    // Every entry is checked before anything is allocated, so a null one leaves no half-built
    // image behind.
    for (const auto& i : images) {
        if (!i.valid()) {
            return nullptr;
        }
    }
    const osg::Image* first = images.front().get();
    auto* image = new osg::Image;
    // Width, height, pixel format and data type come from the first image alone, so the others
    // should match it. Three images of 64 x 64 give a volume of 64 x 64 x 3, with image i as slice
    // i.
    image->allocateImage(first->s(), first->t(), static_cast<int>(images.size()), first->getPixelFormat(),
                         first->getDataType(), 1);
    for (size_t i = 0; i < images.size(); ++i) {
        image->copySubImage(0, 0, static_cast<int>(i), images[i].get());
    }
    // Carried over by hand, since the allocation above was told only the pixel format and data
    // type.
    image->setInternalTextureFormat(first->getInternalTextureFormat());
    return image;
}

// The common base for the see-through objects here. Callers may pass null for untextured geometry
// and then add or replace attributes on the new state set, which is theirs alone.
osg::StateSet* ZRCommon::createAlphaBlendStateSet(osg::Texture2D* texture)
{
    auto* ss = new osg::StateSet;
    if (texture) {
        ss->setTextureAttributeAndModes(0, texture, osg::StateAttribute::ON);
    }
    ss->setTextureAttribute(0, new osg::TexEnv(osg::TexEnv::MODULATE));
    ss->setAttributeAndModes(new osg::BlendFunc, osg::StateAttribute::ON);
    // Fragments with an alpha of 0.05 or less are dropped outright, so the empty border of a
    // picture writes no depth and cannot hide what is drawn behind it later.
    ss->setAttributeAndModes(new osg::AlphaFunc(osg::AlphaFunc::GREATER, 0.05f), osg::StateAttribute::ON);
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    // The transparent bin is drawn after the opaque one and sorted from back to front, which
    // blending needs to look right.
    ss->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
    return ss;
}

// State for glowing points: each point becomes a small textured square of pointSize pixels.
osg::StateSet* ZRCommon::makeStateSet(float pointSize)
{
    auto* ss = new osg::StateSet;
    ss->setMode(GL_BLEND, osg::StateAttribute::ON);
    ss->setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, GL_DST_ALPHA), osg::StateAttribute::ON);
    // Makes the texture coordinates run across each point; without it a point would take a single
    // texel and show one flat colour.
    ss->setTextureAttributeAndModes(0, new osg::PointSprite, osg::StateAttribute::ON);
    ss->setAttribute(new osg::Point(pointSize));
    // With no depth test the points blend with one another in any drawing order, but nearer
    // geometry does not hide them either.
    ss->setMode(GL_DEPTH_TEST, osg::StateAttribute::OFF);
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    ss->setTextureAttributeAndModes(0, textureOf(osgDB::readImageFile("Images/particle.rgb")), osg::StateAttribute::ON);
    return ss;
}

// The node is placed at x on the X axis and turned towards the screen anew as the view changes.
osg::AutoTransform* ZRCommon::createAutoTransform(double x, osg::Node* node)
{
    auto* at = new osg::AutoTransform;
    at->setAutoRotateMode(osg::AutoTransform::ROTATE_TO_SCREEN);
    at->setPosition(osg::Vec3(static_cast<float>(x), 0.0f, 0.0f));
    at->addChild(node);
    return at;
}

osg::MatrixTransform* ZRCommon::createMatrixTransform(double x, double angle, osg::Node* node)
{
    auto* mt = new osg::MatrixTransform;
    // With OSG's row vectors the left matrix acts first, so the node turns about its own origin
    // and is then moved. For a quarter turn and x = 10, the point (1, 0, 0) goes to (0, 1, 0) and
    // ends at (10, 1, 0); the other order would swing it round to (0, 11, 0). The angle is in
    // radians.
    mt->setMatrix(osg::Matrix::rotate(angle, osg::Z_AXIS) * osg::Matrix::translate(x, 0.0, 0.0));
    mt->addChild(node);
    return mt;
}

osg::ref_ptr<osg::Billboard> ZRCommon::createBillNode()
{
    osg::ref_ptr<osg::Billboard> bill = new osg::Billboard;
    bill->setMode(osg::Billboard::POINT_ROT_EYE);
    // The quad stands in the X-Z plane because a billboard's default normal is -Y. Its lower left
    // corner is the origin, so the billboard turns about that corner and not about the picture's
    // middle.
    osg::Geometry* quad = texturedQuad(osg::Vec3(0, 0, 0), osg::Vec3(100, 0, 0), osg::Vec3(0, 0, 100));
    osg::Texture2D* texture = textureOf(osgDB::readImageFile("Images/tree.rgba"));
    quad->setStateSet(createAlphaBlendStateSet(texture));
    bill->addDrawable(quad);
    return bill;
}

// Nests a transform, an auto transform and the textured quad, so that a caller can move the outer
// one while the inner one keeps the icon facing the screen.
osg::ref_ptr<osg::MatrixTransform> ZRCommon::createIconNode(osg::Image* image)
{
    osg::ref_ptr<osg::MatrixTransform> mt = new osg::MatrixTransform;
    mt->setMatrix(osg::Matrix::rotate(0.08726646259971647, osg::Z_AXIS) * osg::Matrix::translate(0, 0, 0));
    auto* at = new osg::AutoTransform;
    at->setAutoRotateMode(osg::AutoTransform::ROTATE_TO_SCREEN);
    at->setScale(osg::Vec3d(10, 10, 10));
    at->setPosition(osg::Vec3(0, 0, 0));
    // Fits the scale to the distance so that one unit covers about one pixel: the quad of 10 x 10
    // units, centred on the origin, stays about 10 pixels wide however far away it is.
    at->setAutoScaleToScreen(true);
    auto* geode = new osg::Geode;
    geode->addDrawable(texturedQuad(osg::Vec3(-5, -5, 0), osg::Vec3(10, 0, 0), osg::Vec3(0, 10, 0)));
    osg::StateSet* ss = createAlphaBlendStateSet(textureOf(image));
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    geode->setStateSet(ss);
    at->addChild(geode);
    mt->addChild(at);
    return mt;
}

osg::Geode* ZRCommon::createLabelNode(const char* text, QColor color)
{
    auto* label = new osgText::Text;
    // The character size counts in screen pixels, so the 22 set below looks the same at any
    // distance.
    label->setCharacterSizeMode(osgText::Text::SCREEN_COORDS);
    label->setAlignment(osgText::Text::CENTER_BOTTOM);
    label->setCharacterSize(22);
    label->setAutoRotateToScreen(true);
    label->setFont(osgEarth::Registry::instance()->getDefaultFont());
    // str2Wstr returns an array that the caller must free with delete[]; the array form of
    // unique_ptr does that, and the label keeps its own copy of the text.
    std::unique_ptr<wchar_t[]> wide(str2Wstr(text));
    label->setText(wide.get());
    label->setBackdropType(osgText::Text::OUTLINE);
    label->setBackdropColor(osg::Vec4(0, 0, 0, 1));
    label->setColor(osg::Vec4(color.red(), color.green(), color.blue(), 1.0f));
    // Tells a threaded viewer to finish drawing this label before the next update starts, so its
    // text can be changed while it is on show.
    label->setDataVariance(osg::Object::DYNAMIC);
    auto* geode = new osg::Geode;
    geode->addDrawable(label);
    osg::StateSet* ss = geode->getOrCreateStateSet();
    // The depth test always passes, so terrain or models in front do not cover the label by depth;
    // it still writes its own depth.
    ss->setAttributeAndModes(new osg::Depth(osg::Depth::ALWAYS, 0.0, 1.0, true), osg::StateAttribute::ON);
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    return geode;
}

osg::Geode* ZRCommon::createLine(osg::ref_ptr<osg::Vec3Array> vertices)
{
    auto* geometry = new osg::Geometry;
    geometry->setVertexArray(vertices.get());
    // The vertex count is fixed at this moment: points added to the array later are not drawn
    // until this primitive set is changed as well. The array must not be null.
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_LINE_STRIP, 0, static_cast<int>(vertices->size())));
    auto* colors = new osg::Vec4Array;
    colors->push_back(osg::Vec4(0, 0, 215, 1));
    geometry->setColorArray(colors, osg::Array::BIND_OVERALL);
    auto* geode = new osg::Geode;
    geode->addDrawable(geometry);
    geode->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    vertices = nullptr;
    return geode;
}

// The vertices are offsets from position: the float array can hold small numbers while the matrix
// carries the large coordinates in double.
void ZRCommon::createLine(osg::Vec3Array* vertices, osg::Group* parent, osg::Vec3d position)
{
    static std::once_flag attached;
    osg::Group* lines = sharedLineGroup();
    // Runs on the first call only, so that call has to bring the parent; the parents given later
    // are ignored and their lines land in the same group.
    std::call_once(attached, [&] {
        if (parent) {
            parent->addChild(lines);
        }
    });
    auto* mt = new osg::MatrixTransform(osg::Matrix::translate(position));
    mt->addChild(createLine(osg::ref_ptr<osg::Vec3Array>(vertices)));
    lines->addChild(mt);
}

osg::Vec4f ZRCommon::randomColor()
{
    // Three separate statements fix the order of the draws. As arguments of one call they could be
    // evaluated in any order, and the same seed could give different colours on different
    // compilers.
    const float r = static_cast<float>(unitRand());
    const float g = static_cast<float>(unitRand());
    const float b = static_cast<float>(unitRand());
    return osg::Vec4f(r, g, b, 0.5f);
}

osg::Geode* ZRCommon::createPath(osg::Vec3Array* vertices, int colorIndex)
{
    const std::vector<osg::Vec4f>& palette = sharedPalette();
    // A negative index gets a fresh colour, as an index past the palette does.
    const osg::Vec4f color = (colorIndex >= 0 && colorIndex < 100) ? palette[colorIndex] : randomColor();

    auto* geometry = new osg::Geometry;
    geometry->setVertexArray(vertices);
    // As in createLine, the count is taken now, so a path that grows must update this primitive
    // set too.
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_LINE_STRIP, 0, static_cast<int>(vertices->size())));
    auto* colors = new osg::Vec4Array;
    colors->push_back(color);
    geometry->setColorArray(colors, osg::Array::BIND_OVERALL);
    auto* normals = new osg::Vec3Array;
    normals->push_back(osg::Vec3(0, 1, 0));
    geometry->setNormalArray(normals, osg::Array::BIND_OVERALL);
    // A display list would freeze the vertices as they were when first drawn; buffer objects can
    // be filled again once the array is marked dirty.
    geometry->setUseDisplayList(false);
    geometry->setUseVertexBufferObjects(true);

    auto* geode = new osg::Geode;
    geode->addDrawable(geometry);
    osg::StateSet* ss = createAlphaBlendStateSet(nullptr);
    ss->setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), osg::StateAttribute::ON);
    // OVERRIDE keeps the width at 2 against any state set further down that does not protect its
    // own.
    ss->setAttributeAndModes(new osg::LineWidth(2.0f), osg::StateAttribute::ON | osg::StateAttribute::OVERRIDE);
    geode->setStateSet(ss);
    return geode;
}

osg::Geode* ZRCommon::createShape(shapeType type)
{
    osg::ref_ptr<osg::Shape> shape;
    switch (type) {
    case sphere:
        shape = new osg::Sphere;
        break;
    case box:
        shape = new osg::Box(osg::Vec3(0, 0, 0), 0.001f);
        break;
    case cone:
        // The centre of an osg::Cone lies a quarter of its height above the base. The tip is
        // therefore at -285 + 0.75 * 380 = 0 and the base at -285 - 95 = -380: the cone opens
        // downwards from the origin. Change height and centre together to keep the tip there.
        shape = new osg::Cone(osg::Vec3(0, 0, -285), 90.0f, 380.0f);
        break;
    case cylinder:
        shape = new osg::Cylinder;
        break;
    case capsule:
        shape = new osg::Capsule;
        break;
    }
    auto* geode = new osg::Geode;
    // The switch has no default, so a value outside the enum leaves the shape null; the caller
    // then gets a geode with state but nothing to draw.
    if (shape.valid()) {
        auto* hints = new osg::TessellationHints;
        // Half the usual detail: curved shapes get fewer faces, which is cheaper to draw.
        hints->setDetailRatio(0.5f);
        auto* drawable = new osg::ShapeDrawable(shape.get(), hints);
        drawable->setColor(osg::Vec4(0, 0, 200, 0.2f));
        geode->addDrawable(drawable);
    }
    osg::StateSet* ss = createAlphaBlendStateSet(nullptr);
    // One object serves every shape made here, so changing it through one state set changes them
    // all. Culling back faces keeps the far side of a see-through shape from blending into the
    // near side.
    ss->setAttributeAndModes(sharedBackFaceCull(), osg::StateAttribute::ON);
    geode->setStateSet(ss);
    return geode;
}

// The unnamed parameters have no effect; only the corner and the two lengths place the quad.
osg::Geode* ZRCommon::createScreenQuad(float width, float height, float, osg::Vec3f corner, float, float)
{
    auto* geode = new osg::Geode;
    geode->addDrawable(texturedQuad(corner, osg::Vec3(width, 0, 0), osg::Vec3(0, height, 0)));
    osg::StateSet* ss = geode->getOrCreateStateSet();
    // PROTECTED keeps the quad filled and unlit even when a state set above overrides these, as a
    // wireframe switch for the whole scene does.
    ss->setAttributeAndModes(new osg::PolygonMode(osg::PolygonMode::FRONT_AND_BACK, osg::PolygonMode::FILL),
                             osg::StateAttribute::ON | osg::StateAttribute::PROTECTED);
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF | osg::StateAttribute::PROTECTED);
    return geode;
}

// Each pass adds one point to each of two spiral arms that mirror each other through the centre,
// so n / 2 passes make the points.
osg::Geode* ZRCommon::makeGalaxy(unsigned n)
{
    const double pi = 3.14159265359;
    auto* vertices = new osg::Vec3Array;
    auto* colors = new osg::Vec4Array;
    for (unsigned i = 0; i < n / 2; ++i) {
        // f runs from 0 up to just below 1 and theta over one full turn, which is also the radius.
        // With n = 1000 and i = 250, f is 0.5 and theta is pi: before the scatter of 0 to 2 the
        // points lie at (-pi, 0) and (pi, 0).
        const double f = 2.0 * i / n;
        const double theta = 2.0 * pi * f;
        const double a = unitRand() * 2.0;
        const double b = unitRand() * 2.0;
        const double c = unitRand() * 2.0;
        const double d = unitRand() * 2.0;
        // The disc is thickest in the middle: the height lies within 1.5 either way at theta = 0
        // and shrinks to about 0.2 at the rim, where the divisor is about 7.3.
        const double z1 = 3.0 * (std::rand() - RAND_MAX / 2.0) / RAND_MAX / (theta + 1.0);
        const double z2 = 3.0 * (std::rand() - RAND_MAX / 2.0) / RAND_MAX / (theta + 1.0);
        vertices->push_back(osg::Vec3(theta * std::cos(theta) + a, theta * std::sin(theta) + b, z1));
        vertices->push_back(osg::Vec3(-theta * std::cos(theta) + c, -theta * std::sin(theta) + d, z2));
        // Yellow (1, 1, 0) at the centre fades to blue (0, 0, 1) at the rim. It is pushed twice
        // because the colours are bound per vertex and each pass made two.
        const osg::Vec4 color(1.0 - f, 1.0 - f, f, 1.0);
        colors->push_back(color);
        colors->push_back(color);
    }
    auto* geometry = new osg::Geometry;
    geometry->setVertexArray(vertices);
    geometry->setColorArray(colors, osg::Array::BIND_PER_VERTEX);
    // Only the points made are drawn: an odd n makes one point fewer than n.
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_POINTS, 0, static_cast<int>(vertices->size())));
    auto* geode = new osg::Geode;
    geode->addDrawable(geometry);
    return geode;
}

osg::Camera* ZRCommon::createHUDCamera(double left, double right, double bottom, double top)
{
    auto* camera = new osg::Camera;
    camera->setProjectionMatrix(osg::Matrix::ortho2D(left, right, bottom, top));
    // With an absolute frame the transforms and cameras above do not move the overlay; its
    // coordinates are the left..right and bottom..top given here.
    camera->setReferenceFrame(osg::Transform::ABSOLUTE_RF);
    camera->setViewMatrix(osg::Matrix::identity());
    // Only depth is cleared, since clearing colour as well would wipe the scene this camera draws
    // over afterwards.
    camera->setClearMask(GL_DEPTH_BUFFER_BIT);
    camera->setRenderOrder(osg::Camera::POST_RENDER);
    // Mouse and keyboard events stay with the main camera.
    camera->setAllowEventFocus(false);
    osg::StateSet* ss = camera->getOrCreateStateSet();
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF | osg::StateAttribute::OVERRIDE);
    ss->setMode(GL_DEPTH_TEST, osg::StateAttribute::OFF);
    ss->setMode(GL_BLEND, osg::StateAttribute::ON);
    return camera;
}

// Draws its children into the texture before the main scene, so the texture is ready when that
// scene uses it. Without a texture the camera has no viewport or attachment yet, and the caller
// must supply them.
osg::Camera* ZRCommon::createRTTCamera(osg::Camera::BufferComponent buffer, osg::Texture* texture)
{
    auto* camera = new osg::Camera;
    camera->setClearColor(osg::Vec4(0, 0, 0, 0));
    camera->setClearMask(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    camera->setRenderTargetImplementation(osg::Camera::FRAME_BUFFER_OBJECT);
    camera->setRenderOrder(osg::Camera::PRE_RENDER);
    if (texture) {
        texture->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR);
        texture->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
        // The viewport is read from the texture once, so its size has to be set before this call;
        // a later change of size needs a new viewport.
        camera->setViewport(0, 0, texture->getTextureWidth(), texture->getTextureHeight());
        camera->attach(buffer, texture);
    }
    return camera;
}

osg::AnimationPathCallback* ZRCommon::createAnimationPathCallback(float radius, float duration)
{
    osg::ref_ptr<osg::AnimationPath> path = new osg::AnimationPath;
    path->setLoopMode(osg::AnimationPath::LOOP);
    for (int i = 0; i < 32; ++i) {
        // The step is 2 pi / 31, so point 31 falls on point 0 and the circle closes where the loop
        // starts over. The path begins at (0, radius) and runs clockwise seen from above; the
        // rotation by -yaw turns the object along with it.
        const double yaw = i * 0.2026834;
        const osg::Vec3d pos(std::sin(yaw) * radius, std::cos(yaw) * radius, 0.0);
        const osg::Quat rot(-yaw, osg::Z_AXIS);
        // With a duration of 32 the points lie one second apart, from 0 to 31.
        path->insert(duration * i / 32.0, osg::AnimationPath::ControlPoint(pos, rot, osg::Vec3d(1, 1, 1)));
    }
    auto* callback = new osg::AnimationPathCallback(path.get(), 0.0, 1.0);
    // The callback subtracts its offset from the elapsed time, so -3 starts the motion three
    // seconds along the path.
    callback->setTimeOffset(-3.0);
    return callback;
}

osg::ref_ptr<osg::Group> ZRCommon::createExplodeNode()
{
    osg::ref_ptr<osg::Group> group = new osg::Group;
    const osg::Vec3 position(0, 0, -10);
    const osg::Vec3 wind(1, 0, 0);
    // The references hold the effects until the group does; all four share one position and one
    // wind, so smoke and debris drift the same way.
    osg::ref_ptr<osgParticle::ParticleEffect> effects[] = {
        new osgParticle::ExplosionEffect(position, 10.0f, 10.0f),
        new osgParticle::ExplosionDebrisEffect(position, 10.0f, 10.0f),
        new osgParticle::SmokeEffect(position, 10.0f, 10.0f),
        new osgParticle::FireEffect(position, 10.0f, 10.0f),
    };
    for (auto& e : effects) {
        e->setWind(wind);
        group->addChild(e.get());
    }
    return group;
}

osg::ref_ptr<osg::Group> ZRCommon::createUserParticleNode()
{
    osg::ref_ptr<osg::Group> group = new osg::Group;
    // The emitter, the program, the geode and the updater made below each hold this one system:
    // they create, move, draw and age the same particles.
    auto* system = new osgParticle::ParticleSystem;
    system->setDefaultAttributes("Images/smoke.rgb", false, false, 0);
    osgParticle::Particle particle;
    particle.setLifeTime(5.0);
    particle.setSizeRange(osgParticle::rangef(200.0f, 1000.0f));
    particle.setAlphaRange(osgParticle::rangef(0.1f, 3.0f));
    // Particles fade from opaque red to fully transparent orange over their life, while the size
    // range above makes them grow.
    particle.setColorRange(osgParticle::rangev4(osg::Vec4(1, 0, 0, 1), osg::Vec4(1, 0.7f, 0, 0)));
    particle.setRadius(0.05f);
    particle.setMass(0.05f);
    system->setDefaultParticleTemplate(particle);

    auto* emitter = new osgParticle::ModularEmitter;
    emitter->setParticleSystem(system);
    auto* counter = new osgParticle::RandomRateCounter;
    // Between 30 and 50 new particles a second, each living 5 seconds, keep about 150 to 250 alive
    // once the effect has settled.
    counter->setRateRange(30.0f, 50.0f);
    emitter->setCounter(counter);
    auto* placer = new osgParticle::PointPlacer;
    placer->setCenter(osg::Vec3(0, 0, 0));
    emitter->setPlacer(placer);
    auto* shooter = new osgParticle::RadialShooter;
    shooter->setInitialSpeedRange(5.0f, 7.5f);
    emitter->setShooter(shooter);

    auto* program = new osgParticle::ModularProgram;
    program->setParticleSystem(system);
    auto* accel = new osgParticle::AccelOperator;
    // The acceleration points up the local Z axis, so the particles rise instead of falling; the
    // friction added next slows them as air would.
    accel->setAcceleration(osg::Vec3(0, 0, 9.80665f));
    program->addOperator(accel);
    auto* friction = new osgParticle::FluidFrictionOperator;
    friction->setFluidToAir();
    program->addOperator(friction);

    auto* geode = new osg::Geode;
    geode->addDrawable(system);
    auto* updater = new osgParticle::ParticleSystemUpdater;
    updater->addParticleSystem(system);

    group->addChild(emitter);
    group->addChild(program);
    group->addChild(geode);
    // Added last, so a traversal reaches the emitter and the program before the system is brought
    // up to date.
    group->addChild(updater);
    return group;
}

osgEarth::Symbology::Style ZRCommon::initPlaceStyle()
{
    using namespace osgEarth::Symbology;
    Style style;
    style.getOrCreate<AltitudeSymbol>()->clamping() = AltitudeSymbol::CLAMP_TO_TERRAIN;
    // Without decluttering, icons and, by the next line, labels stay visible even where they
    // overlap.
    style.getOrCreate<IconSymbol>()->declutter() = false;
    style.getOrCreate<TextSymbol>()->declutter() = false;
    style.getOrCreate<TextSymbol>()->size() = 25.0f;
    style.getOrCreate<RenderSymbol>()->lighting() = false;
    return Style(style);
}

osgEarth::Annotation::PlaceNode* ZRCommon::createPlaceNode(const char* text, bool red, osgEarth::MapNode* mapNode)
{
    using namespace osgEarth::Symbology;
    // The point needs the geographic form of the map's reference, because it is given in degrees;
    // without a map node, or a reference on it, this stays null.
    const osgEarth::SpatialReference* geo =
        mapNode && mapNode->getMapSRS() ? mapNode->getMapSRS()->getGeographicSRS() : nullptr;
    Style style;
    TextSymbol* ts = style.getOrCreate<TextSymbol>();
    ts->alignment() = TextSymbol::ALIGN_CENTER_CENTER;
    ts->fill()->color() = red ? osgEarth::Color::Red : osgEarth::Color::Blue;
    // setLiteral takes the path as plain text, so it is not parsed as an expression.
    style.getOrCreate<IconSymbol>()->url()->setLiteral("/data/images/placemark_city.png");
    // The mark starts at a fixed place, longitude -74 and latitude 40.71; a caller who wants it
    // elsewhere has to move it. A null text becomes an empty label.
    return new osgEarth::Annotation::PlaceNode(osgEarth::GeoPoint(geo, -74.0, 40.71, 0.0), text ? text : "", style,
                                               nullptr, true);
}
