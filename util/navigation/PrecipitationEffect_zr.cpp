/*
 * Draws rain or snow as copies of one block of random particles, placed in the grid cells around
 * each eye. The presets and setters change the parameters, and update() derives from them the cell
 * vectors, the period and the uniforms. traverse() does the per-frame work: the update traversal
 * applies pending changes and drifts the grid with the wind, then the cull traversal has cull()
 * and build() sort the visible cells into the quad, line or point drawable of that view.
 * drawImplementation() later draws the block once per stored cell. The blocks and state sets are
 * shared by all views, while the cell maps belong to one view, because the streaks need that
 * view's previous matrices.
 */
#include "PrecipitationEffect_zr.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <OpenThreads/ScopedLock>
#include <osg/BlendFunc>
#include <osg/GLExtensions>
#include <osg/ImageUtils>
#include <osg/Notify>
#include <osg/Point>
#include <osg/PointSprite>
#include <osg/Program>
#include <osg/Shader>
#include <osg/State>
#include <osg/Texture2D>
#include <osgUtil/CullVisitor>
#include <osgUtil/GLObjectsVisitor>

namespace {

using Lock = OpenThreads::ScopedLock<OpenThreads::Mutex>;

// The streaks of the particles, drawn as quads (with QUADS defined) or as
// lines. The particle's phase offset is its z in the unit cube; the start
// time of its cell comes in texture coordinate 1. A rising phase moves it
// down through the cell, since the cell's matrix flips z.
const char* streakVertexShader = R"(
uniform float inversePeriod;
uniform vec4 particleColour;
uniform float particleSize;
uniform float osg_SimulationTime;
uniform float osg_DeltaSimulationTime;
varying vec4 colour;
varying vec2 texCoord;
void main(void)
{
    float offset = gl_Vertex.z;
    float startTime = gl_MultiTexCoord1.x;
    texCoord = gl_MultiTexCoord0.xy;
    float phase = fract((osg_SimulationTime - startTime) * inversePeriod - offset);
    vec4 previous = vec4(gl_Vertex.x, gl_Vertex.y, phase, 1.0);
    vec4 current = previous;
    current.z += osg_DeltaSimulationTime * inversePeriod;
    vec4 eyeNow = gl_ModelViewMatrix * current;
    vec4 eyeBefore = gl_TextureMatrix[0] * previous;
    vec3 delta = eyeBefore.xyz - eyeNow.xyz;
    vec2 n = normalize(delta.xy);
    delta.xy += n * particleSize;
    colour = particleColour;
#ifdef QUADS
    vec2 side = vec2(-n.y, n.x) * particleSize;
    colour.a = 0.05 + particleSize / length(delta.xy);
    eyeNow.xyz += delta * texCoord.y;
    eyeNow.xy += side * texCoord.x;
#else
    colour.a = particleSize / length(delta.xy);
    eyeNow.xyz += delta * texCoord.y;
#endif
    gl_Position = gl_ProjectionMatrix * eyeNow;
    gl_ClipVertex = eyeNow;
}
)";
// GLSL wants the version directive ahead of the other code, so the shared source carries none and
// gets it here, together with the define that selects the quad branch.
const std::string quadVertexShader = std::string("#version 120\n#define QUADS\n") + streakVertexShader;
const std::string lineVertexShader = std::string("#version 120\n") + streakVertexShader;

// The point size shrinks with the distance gl_Position.w and is rounded up to whole pixels; alpha
// makes up for the rounding. With size 0.04 at w = 30, s is 51.2 / 30 = 1.71, the point is 2
// pixels wide, and alpha is 0.05 + 2.91 / 4 = 0.78.
const char* pointVertexShader = R"(#version 120
uniform float inversePeriod;
uniform vec4 particleColour;
uniform float particleSize;
uniform float osg_SimulationTime;
varying vec4 colour;
void main(void)
{
    float offset = gl_Vertex.z;
    float startTime = gl_MultiTexCoord1.x;
    float phase = fract((osg_SimulationTime - startTime) * inversePeriod - offset);
    vec4 current = vec4(gl_Vertex.x, gl_Vertex.y, phase, 1.0);
    gl_Position = gl_ModelViewProjectionMatrix * current;
    float s = abs(1280.0 * particleSize / gl_Position.w);
    gl_PointSize = ceil(s);
    colour = particleColour;
    colour.a = 0.05 + (s * s) / (gl_PointSize * gl_PointSize);
    gl_ClipVertex = gl_ModelViewMatrix * current;
}
)";

const char* texturedFragmentShader = R"(#version 120
uniform sampler2D baseTexture;
varying vec4 colour;
varying vec2 texCoord;
void main(void)
{
    gl_FragColor = colour * texture2D(baseTexture, texCoord);
}
)";

// All of a point comes from one vertex, so a varying texture coordinate would be constant over it;
// gl_PointCoord supplies the position within the point instead.
const char* pointFragmentShader = R"(#version 120
uniform sampler2D baseTexture;
varying vec4 colour;
void main(void)
{
    gl_FragColor = colour * texture2D(baseTexture, gl_PointCoord);
}
)";

// Returns an object that nothing references yet; the caller must hand it to an owner, as
// makeBlockState() does by attaching it to a state set.
osg::Program* makeProgram(const char* name, const char* vertex, const char* fragment)
{
    auto* program = new osg::Program;
    program->setName(name);
    program->addShader(new osg::Shader(osg::Shader::VERTEX, vertex));
    program->addShader(new osg::Shader(osg::Shader::FRAGMENT, fragment));
    return program;
}

// Bins are drawn in ascending number, so the number given here sets the order among the three
// kinds of drawable. The result has no owner until it is stored in a ref_ptr.
osg::StateSet* makeBlockState(osg::Program* program, int bin)
{
    auto* state = new osg::StateSet;
    state->setAttribute(program);
    state->setRenderBinDetails(bin, "DepthSortedBin", osg::StateSet::USE_RENDERBIN_DETAILS);
    return state;
}

// A geometry of n vertices (and as many texture coordinates) without
// primitive sets, drawn from vertex buffer objects.
osg::Geometry* makeBlock(const char* name, unsigned int n)
{
    auto* geometry = new osg::Geometry;
    geometry->setName(name);
    geometry->setUseDisplayList(false);
    geometry->setUseVertexBufferObjects(true);
    // The arrays only get their size here, which is what vertexCount() reads; createGeometry()
    // replaces them with filled ones of the same length.
    geometry->setVertexArray(new osg::Vec3Array(n));
    geometry->setTexCoordArray(0, new osg::Vec2Array(n), osg::Array::BIND_PER_VERTEX);
    return geometry;
}

// A missing geometry or vertex array counts as 0 vertices, so setUpGeometries() sees it as the
// wrong size and builds a new block.
unsigned int vertexCount(const osg::Geometry* geometry)
{
    return geometry && geometry->getVertexArray() ? geometry->getVertexArray()->getNumElements() : 0u;
}

} // namespace

// ---------------------------------------------------------------------------
// The effect

PrecipitationEffect_zr::PrecipitationEffect_zr()
{
    // The update visitor passes over nodes that do not ask for it. Without this count traverse()
    // would not get the update traversal, so changed parameters would stay pending and the wind
    // would not move the grid.
    setNumChildrenRequiringUpdateTraversal(1);
    // The effect fills the space around every eye; it has no bound to cull by.
    setCullingActive(false);
    // The block size caps the particles per cell. The rain preset asks for at most about 1062, at
    // intensity 0.25 (10 x 10 x 5 cell, density 2.125); the drawable then draws 1024.
    setUpGeometries(1024);
    rain(0.5f);
}

// The grid position and the previous frame time are not taken over, so the copy starts with its
// grid at the origin and no elapsed time. The uniforms are not taken over either, and update()
// creates them anew.
PrecipitationEffect_zr::PrecipitationEffect_zr(const PrecipitationEffect_zr& copy, const osg::CopyOp& copyop)
    : osg::Node(copy, copyop), wind(copy.wind), particleSpeed(copy.particleSpeed), particleSize(copy.particleSize),
      particleColor(copy.particleColor), maximumParticleDensity(copy.maximumParticleDensity), cellSize(copy.cellSize),
      nearTransition(copy.nearTransition), farTransition(copy.farTransition),
      useFarLineSegments(copy.useFarLineSegments)
{
    // The copy operation decides whether the fog is cloned or shared. With a shallow copy both
    // effects hold the same fog, and a preset called on one changes it for the other.
    fog = copy.fog.valid() ? static_cast<osg::Fog*>(copyop(copy.fog.get())) : nullptr;
    setNumChildrenRequiringUpdateTraversal(getNumChildrenRequiringUpdateTraversal() + 1);
    setCullingActive(false);
    // A copy draws as the original does: it gets particle blocks of its own.
    setUpGeometries(1024);
    dirty = true;
    update();
}

void PrecipitationEffect_zr::rain(float intensity)
{
    fall({-2.0f, -5.0f, 0.02f, 0.04f, 0.6f, 8.5f, 0.005f, 0.5f}, intensity);
}

void PrecipitationEffect_zr::snow(float intensity)
{
    fall({-0.75f, -0.25f, 0.04f, 0.06f, 0.85f, 8.2f, 0.01f, 0.6f}, intensity);
}

// Turns a preset into parameters and applies them at once. Rain at 0.5 gives speed -4.5, size
// 0.04, density 4.25, cells of 6.67 x 6.67 x 5 and a far transition of about 57.6. Stronger fall
// gets smaller cells and a nearer limit, which bounds the number of particles drawn. It overwrites
// values set earlier through the setters, including wind and transitions, so call those after the
// preset.
void PrecipitationEffect_zr::fall(const Fall& look, float intensity)
{
    wind.set(0.0f, 0.0f, 0.0f);
    particleSpeed = look.speed + look.speedPerIntensity * intensity;
    particleSize = look.size + look.sizePerIntensity * intensity;
    const float grey = look.grey - 0.1f * intensity;
    particleColor.set(grey, grey, grey, 1.0f - intensity);
    maximumParticleDensity = look.density * intensity;
    const float side = 5.0f / (intensity + 0.25f);
    cellSize.set(side, side, 5.0f);
    nearTransition = 25.0f;
    farTransition = 100.0f - 60.0f * std::sqrt(intensity);
    // An existing fog is changed in place, so a host that kept the pointer from getFog() sees the
    // new values; this also applies to a fog the host supplied with setFog().
    if (!fog.valid()) {
        fog = new osg::Fog;
    }
    fog->setMode(osg::Fog::EXP);
    fog->setDensity(look.fogDensity * intensity);
    fog->setColor(osg::Vec4(look.fogGrey, look.fogGrey, look.fogGrey, 1.0f));
    useFarLineSegments = false;
    dirty = true;
    update();
}

// This setter and the four after it only mark the effect dirty, and the next update traversal does
// the work. An equal value is ignored because update() discards the drawables of every view, and
// with them the previous matrices of the streaks.
void PrecipitationEffect_zr::setParticleSpeed(float speed)
{
    if (speed != particleSpeed) {
        particleSpeed = speed;
        dirty = true;
    }
}

void PrecipitationEffect_zr::setParticleSize(float size)
{
    if (size != particleSize) {
        particleSize = size;
        dirty = true;
    }
}

void PrecipitationEffect_zr::setParticleColor(const osg::Vec4f& color)
{
    if (color != particleColor) {
        particleColor = color;
        dirty = true;
    }
}

void PrecipitationEffect_zr::setMaximumParticleDensity(float density)
{
    if (density != maximumParticleDensity) {
        maximumParticleDensity = density;
        dirty = true;
    }
}

void PrecipitationEffect_zr::setCellSize(const osg::Vec3f& size)
{
    if (size != cellSize) {
        cellSize = size;
        dirty = true;
    }
}

// Rebuilds everything derived from the parameters. The speed and all three cell sides must be
// nonzero, since they are used as divisors here. It must not run while a cull traversal is using a
// drawable set, because clearing the map destroys the sets.
void PrecipitationEffect_zr::update()
{
    dirty = false;
    OSG_INFO << "PrecipitationEffect_zr::update()" << std::endl;

    // The time a particle takes to fall through one cell; the speed is negative for falling, hence
    // the absolute value. Rain at 0.5 gives 5 / 4.5 = 1.11 seconds.
    period = std::fabs(cellSize.z() / particleSpeed);
    du.set(cellSize.x(), 0.0f, 0.0f);
    dv.set(0.0f, cellSize.y(), 0.0f);
    dw.set(0.0f, 0.0f, cellSize.z());
    inverseDu.set(1.0f / cellSize.x(), 0.0f, 0.0f);
    inverseDv.set(0.0f, 1.0f / cellSize.y(), 0.0f);
    inverseDw.set(0.0f, 0.0f, 1.0f / cellSize.z());
    OSG_INFO << "Cell size X=" << cellSize.x() << std::endl;
    OSG_INFO << "Cell size Y=" << cellSize.y() << std::endl;
    OSG_INFO << "Cell size Z=" << cellSize.z() << std::endl;

    {
        Lock lock(drawableMapMutex);
        // The next cull creates new drawables with empty cell maps, so no matrices built from the
        // old cell size survive as previous matrices.
        viewDrawableMap.clear();
    }

    osg::StateSet* state = getStateSet();
    if (!state) {
        state = getOrCreateStateSet();
        state->addUniform(new osg::Uniform("baseTexture", 0));
        state->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
        // The shaders fade the particles through alpha: blend by it (without a
        // blend function of its own the effect draws with whatever is current,
        // GL's opaque (ONE, ZERO) by default).
        state->setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), osg::StateAttribute::ON);
        // A white spot that fades to transparent at its rim gives the particles soft edges; quads,
        // lines and points all sample it from unit 0.
        osg::ref_ptr<osg::Image> spot =
            osg::createSpotLightImage(osg::Vec4(1.0f, 1.0f, 1.0f, 1.0f), osg::Vec4(1.0f, 1.0f, 1.0f, 0.0f), 32, 1.0f);
        state->setTextureAttribute(0, new osg::Texture2D(spot.get()));
    }

    const float inversePeriod = 1.0f / period;
    // Each uniform is created and attached once and afterwards only given a new value, so the
    // state set keeps the same uniform object across updates.
    if (!inversePeriodUniform.valid()) {
        inversePeriodUniform = new osg::Uniform("inversePeriod", inversePeriod);
        state->addUniform(inversePeriodUniform.get());
    } else {
        inversePeriodUniform->set(inversePeriod);
    }
    if (!particleColorUniform.valid()) {
        particleColorUniform = new osg::Uniform("particleColour", particleColor);
        state->addUniform(particleColorUniform.get());
    } else {
        particleColorUniform->set(particleColor);
    }
    if (!particleSizeUniform.valid()) {
        particleSizeUniform = new osg::Uniform("particleSize", particleSize);
        state->addUniform(particleSizeUniform.get());
    } else {
        particleSizeUniform->set(particleSize);
    }
}

// Builds only what is missing or of the wrong size, so a repeated call with the same count changes
// nothing.
void PrecipitationEffect_zr::setUpGeometries(unsigned int count)
{
    OSG_INFO << "PrecipitationEffect_zr::setUpGeometries(" << count << ")" << std::endl;

    bool replaced = false;
    if (vertexCount(quadGeometry.get()) != 4 * count) {
        quadGeometry = makeBlock("quad", 4 * count);
        replaced = true;
    }
    if (vertexCount(lineGeometry.get()) != 2 * count) {
        lineGeometry = makeBlock("line", 2 * count);
        replaced = true;
    }
    if (vertexCount(pointGeometry.get()) != count) {
        pointGeometry = makeBlock("point", count);
        replaced = true;
    }
    // All three blocks are refilled even if just one was replaced, because they must hold the same
    // random particles. A cell that changes from points to quads then keeps its particles where
    // they were.
    if (replaced) {
        createGeometry(count, quadGeometry.get(), lineGeometry.get(), pointGeometry.get());
    }

    if (!quadStateSet.valid()) {
        // Bins 13, 12 and 11 put points first, then lines, then quads. Near cells use quads, so
        // they are blended over the farther kinds.
        quadStateSet =
            makeBlockState(makeProgram("precipitation quads", quadVertexShader.c_str(), texturedFragmentShader), 13);
    }
    if (!lineStateSet.valid()) {
        lineStateSet =
            makeBlockState(makeProgram("precipitation lines", lineVertexShader.c_str(), texturedFragmentShader), 12);
    }
    if (!pointStateSet.valid()) {
        pointStateSet = makeBlockState(makeProgram("precipitation points", pointVertexShader, pointFragmentShader), 11);
        // The fragment shader needs point sprites for gl_PointCoord to vary over the point, and
        // the mode below is needed for the size written by the vertex shader to take effect.
        auto* sprite = new osg::PointSprite;
        pointStateSet->setTextureAttributeAndModes(0, sprite, osg::StateAttribute::ON);
        pointStateSet->setMode(GL_VERTEX_PROGRAM_POINT_SIZE, osg::StateAttribute::ON);
    }
}

// Fills the blocks that are passed in and skips null ones. Vertices of one particle are stored
// next to each other: particle 2 has quad vertices 8 to 11, line vertices 4 and 5, and point
// vertex 2.
void PrecipitationEffect_zr::createGeometry(unsigned int count, osg::Geometry* quad, osg::Geometry* line,
                                            osg::Geometry* point)
{
    struct Block
    {
        osg::Geometry* geometry;
        const char* name;
        osg::Vec3Array* vertices;
        osg::Vec2Array* texCoords;
    };
    Block blocks[3] = {
        {quad, "quad", nullptr, nullptr}, {line, "line", nullptr, nullptr}, {point, "point", nullptr, nullptr}};
    const unsigned int perParticle[3] = {4, 2, 1};
    for (int b = 0; b < 3; ++b) {
        if (!blocks[b].geometry) {
            continue;
        }
        const unsigned int n = perParticle[b] * count;
        blocks[b].geometry->setName(blocks[b].name);
        blocks[b].vertices = new osg::Vec3Array(n);
        blocks[b].texCoords = new osg::Vec2Array(n);
        blocks[b].geometry->setVertexArray(blocks[b].vertices);
        blocks[b].geometry->setTexCoordArray(0, blocks[b].texCoords, osg::Array::BIND_PER_VERTEX);
    }

    // Every corner of a particle has the same position; the vertex shader pulls them apart by
    // these coordinates. x goes across the streak, and y goes along it from the current place (0)
    // to the previous one (1). The corners run around the quad, as GL_QUADS requires. Lines use x
    // = 0.5, the middle column of the spot.
    const osg::Vec2 quadCorners[4] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    const osg::Vec2 lineEnds[2] = {{0.5f, 0.0f}, {0.5f, 1.0f}};
    for (unsigned int p = 0; p < count; ++p) {
        // z first: it is the particle's phase offset.
        const float z = static_cast<float>(std::rand() / static_cast<double>(RAND_MAX));
        const float y = static_cast<float>(std::rand() / static_cast<double>(RAND_MAX));
        const float x = static_cast<float>(std::rand() / static_cast<double>(RAND_MAX));
        const osg::Vec3 at(x, y, z);
        if (blocks[0].vertices) {
            for (unsigned int c = 0; c < 4; ++c) {
                (*blocks[0].vertices)[4 * p + c] = at;
                (*blocks[0].texCoords)[4 * p + c] = quadCorners[c];
            }
        }
        if (blocks[1].vertices) {
            for (unsigned int c = 0; c < 2; ++c) {
                (*blocks[1].vertices)[2 * p + c] = at;
                (*blocks[1].texCoords)[2 * p + c] = lineEnds[c];
            }
        }
        if (blocks[2].vertices) {
            (*blocks[2].vertices)[p] = at;
            (*blocks[2].texCoords)[p] = osg::Vec2(0.5f, 0.5f);
        }
    }
}

void PrecipitationEffect_zr::compileGLObjects(osg::RenderInfo& renderInfo) const
{
    const std::pair<osg::Geometry*, osg::StateSet*> blocks[3] = {{quadGeometry.get(), quadStateSet.get()},
                                                                 {lineGeometry.get(), lineStateSet.get()},
                                                                 {pointGeometry.get(), pointStateSet.get()}};
    for (const auto& block : blocks) {
        if (!block.first) {
            continue;
        }
        block.first->compileGLObjects(renderInfo);
        if (block.first->getStateSet()) {
            block.first->getStateSet()->compileGLObjects(*renderInfo.getState());
        }
    }
}

// Pushing this node first makes it part of the node path, which traverse() uses in the key of the
// view's drawables. An effect reached along two paths thus gets a separate set for each.
void PrecipitationEffect_zr::accept(osg::NodeVisitor& nv)
{
    if (nv.validNodeMask(*this)) {
        nv.pushOntoNodePath(this);
        nv.apply(*this);
        nv.popFromNodePath();
    }
}

void PrecipitationEffect_zr::traverse(osg::NodeVisitor& nv)
{
    if (nv.getVisitorType() == osg::NodeVisitor::UPDATE_VISITOR) {
        if (dirty) {
            update();
        }
        if (nv.getFrameStamp()) {
            const double t = nv.getFrameStamp()->getSimulationTime();
            // FLT_MAX marks that no frame has been seen yet. The first frame then counts as zero
            // elapsed time instead of a huge step.
            if (previousFrameTime == FLT_MAX) {
                previousFrameTime = t;
            }
            position += wind * static_cast<float>(t - previousFrameTime);
            previousFrameTime = t;
        }
        return;
    }

    if (nv.getVisitorType() == osg::NodeVisitor::NODE_VISITOR) {
        // Pending changes are applied before compiling, as this traversal may come before the
        // first update traversal.
        if (dirty) {
            update();
        }
        auto* glov = dynamic_cast<osgUtil::GLObjectsVisitor*>(&nv);
        if (glov && (glov->getMode() & osgUtil::GLObjectsVisitor::COMPILE_STATE_ATTRIBUTES)) {
            compileGLObjects(glov->getRenderInfo());
        }
        return;
    }

    if (nv.getVisitorType() != osg::NodeVisitor::CULL_VISITOR) {
        return;
    }
    auto* cv = dynamic_cast<osgUtil::CullVisitor*>(&nv);
    if (!cv) {
        return;
    }

    PrecipitationDrawableSet* set = nullptr;
    {
        // Several views may be culled in parallel and insert into the map, so lookup and creation
        // are locked. The pointer stays valid after the lock is released, since inserting into a
        // std::map does not move its elements; only the clear in update() ends its life.
        Lock lock(drawableMapMutex);
        set = &viewDrawableMap[ViewIdentifier(cv, cv->getNodePath())];
        if (!set->quad.valid()) {
            // The slots are references into the set, so the loop below stores the new drawables
            // there. Points are drawn without a previous matrix because their shader does not
            // stretch them.
            const struct
            {
                osg::ref_ptr<PrecipitationDrawable>& slot;
                bool previous;
                osg::Geometry* geometry;
                osg::StateSet* state;
                GLenum type;
            } kinds[3] = {{set->quad, true, quadGeometry.get(), quadStateSet.get(), GL_QUADS},
                          {set->line, true, lineGeometry.get(), lineStateSet.get(), GL_LINES},
                          {set->point, false, pointGeometry.get(), pointStateSet.get(), GL_POINTS}};
            for (const auto& kind : kinds) {
                kind.slot = new PrecipitationDrawable;
                kind.slot->setRequiresPreviousMatrix(kind.previous);
                kind.slot->setGeometry(kind.geometry);
                kind.slot->setStateSet(kind.state);
                kind.slot->setDrawType(kind.type);
            }
        }
    }

    cull(*set, cv);

    cv->pushStateSet(getStateSet());
    for (PrecipitationDrawable* drawable : {set->quad.get(), set->line.get(), set->point.get()}) {
        // An empty map means that no cell was assigned to this kind in this view, so there is
        // nothing to queue.
        if (drawable->getCurrentCellMatrixMap().empty()) {
            continue;
        }
        cv->pushStateSet(drawable->getStateSet());
        // The drawable loads a matrix of its own for each cell, so the depth given here says
        // nothing about its cells; drawImplementation() sorts those itself.
        cv->addDrawableAndDepth(drawable, cv->getModelViewMatrix(), 0.0f);
        cv->popStateSet();
    }
    cv->popStateSet();
}

// Works out the range of cells around the eye and offers each one to build(). The count is cell
// volume times density, rounded down: rain at 0.5 gives 222.2 x 4.25, so 944 particles, or 3776
// quad vertices. Intensity 0 gives none and returns early.
void PrecipitationEffect_zr::cull(PrecipitationDrawableSet& set, osgUtil::CullVisitor* cv) const
{
    const unsigned int particles =
        static_cast<unsigned int>(cellSize.x() * cellSize.y() * cellSize.z() * maximumParticleDensity);
    if (particles == 0) {
        return;
    }
    set.quad->setNumberOfVertices(4 * particles);
    set.line->setNumberOfVertices(2 * particles);
    set.point->setNumberOfVertices(particles);
    // This must come before build() fills the maps: it moves the last frame's cells to the
    // previous map and leaves the current one empty.
    set.quad->newFrame();
    set.line->newFrame();
    set.point->newFrame();

    // The eye is the origin of view space, so the inverse matrix brings it into the effect's own
    // coordinates. The products with the inverse vectors are dot products that express it in cells
    // from the grid position: with cells 5 high, a height of 12 gives eyeK = 2.4.
    const osg::Matrixd inverseModelView = osg::Matrixd::inverse(*cv->getModelViewMatrix());
    const osg::Vec3f eye = osg::Vec3d(0.0, 0.0, 0.0) * inverseModelView;
    const float eyeK = (eye - position) * inverseDw;
    const osg::Vec3f plane = eye - dw * eyeK - position;
    const float eyeI = plane * inverseDu;
    const float eyeJ = plane * inverseDv;

    osg::Polytope frustum;
    // Near and far planes are left out, so only the four sides cull; build() itself reports the
    // cells to the near and far calculation. The two transforms then bring the sides from clip
    // space through eye space into the effect's coordinates, where the cell boxes are.
    frustum.setToUnitFrustum(false, false);
    frustum.transformProvidingInverse(*cv->getProjectionMatrix());
    frustum.transformProvidingInverse(*cv->getModelViewMatrix());

    // Rounding outwards keeps cells that are only partly in range. With a far transition of 57.6,
    // cells 6.67 wide and eyeI = 3, the range is -5.64 to 11.64, so i runs from -6 to 12.
    const int iMin = static_cast<int>(std::floor(eyeI - farTransition * inverseDu.x()));
    const int iMax = static_cast<int>(std::ceil(eyeI + farTransition * inverseDu.x()));
    const int jMin = static_cast<int>(std::floor(eyeJ - farTransition * inverseDv.y()));
    const int jMax = static_cast<int>(std::ceil(eyeJ + farTransition * inverseDv.y()));
    // Vertically only the layers next to the eye are used. For eyeK = 2.4, k runs from 1 to 4,
    // which covers heights 5 to 25 with cells 5 high.
    const int kMin = static_cast<int>(std::floor(eyeK - 1.0f));
    const int kMax = static_cast<int>(std::ceil(eyeK + 1.0f));
    for (int i = iMin; i <= iMax; ++i) {
        for (int j = jMin; j <= jMax; ++j) {
            for (int k = kMin; k <= kMax; ++k) {
                // Neighbouring columns start at different times so that the repeated block is less
                // obvious. The layer k is left out on purpose: a particle leaving the bottom of
                // one cell appears at that moment at the top of the cell below. floor() keeps the
                // fraction from 0 up to 1 for negative cells too: i = -1, j = 0 gives 0.57.
                const float s = static_cast<float>(i) * 0.43f + static_cast<float>(j) * 0.64f;
                const float startTime = (s - std::floor(s)) * period;
                build(eye, i, j, k, startTime, set, frustum, cv);
            }
        }
    }
}

// Stores one cell in the map of the kind that suits its distance. Returns false, storing nothing,
// if the cell is outside the view's sides or beyond the far transition.
bool PrecipitationEffect_zr::build(const osg::Vec3f eye, int i, int j, int k, float startTime,
                                   PrecipitationDrawableSet& set, osg::Polytope& frustum,
                                   osgUtil::CullVisitor* cv) const
{
    // The corner lies at the top of the cell and the z scale is negative, so phase 0 is the top
    // and phase 1 the bottom. For k = 1 and height 5, phase 0.2 lands at 10 - 1 = 9.
    const osg::Vec3f corner = position + osg::Vec3f(static_cast<float>(i) * du.x(), static_cast<float>(j) * dv.y(),
                                                    static_cast<float>(k + 1) * dw.z());
    const osg::Vec3f scale(du.x(), dv.y(), -dw.z());
    const osg::BoundingBox box(corner.x(), corner.y(), corner.z() - dw.z(), corner.x() + du.x(), corner.y() + dv.y(),
                               corner.z());
    if (!frustum.contains(box)) {
        return false;
    }

    const osg::Vec3f centre(corner.x() + scale.x() * 0.5f, corner.y() + scale.y() * 0.5f,
                            corner.z() + scale.z() * 0.5f);
    const float distance = (centre - eye).length();

    DepthMatrixStartTime* entry = nullptr;
    const Cell key{i, k, j};
    // The distance is measured to the cell's centre, so a whole cell changes kind at once. A cell
    // exactly at the near transition already counts as far, and one exactly at the far transition
    // is still drawn.
    if (distance < nearTransition) {
        entry = &set.quad->getCurrentCellMatrixMap()[key];
    } else if (distance <= farTransition) {
        entry =
            useFarLineSegments ? &set.line->getCurrentCellMatrixMap()[key] : &set.point->getCurrentCellMatrixMap()[key];
    } else {
        return false;
    }

    entry->depth = distance;
    entry->startTime = startTime;
    // Both steps multiply from the left, so a vertex is first scaled from the unit cube to the
    // cell, then moved to the corner, then taken to eye space.
    entry->modelview = *cv->getModelViewMatrix();
    entry->modelview.preMultTranslate(corner);
    entry->modelview.preMultScale(scale);
    // The visitor has no useful bound for the drawable, so each cell's box is reported here;
    // otherwise computed near and far planes could cut cells off.
    cv->updateCalculatedNearFar(*cv->getModelViewMatrix(), box);
    return true;
}

// ---------------------------------------------------------------------------
// The drawable

PrecipitationEffect_zr::PrecipitationDrawable::PrecipitationDrawable()
{
    setSupportsDisplayList(false);
}

PrecipitationEffect_zr::PrecipitationDrawable::PrecipitationDrawable(const PrecipitationDrawable& copy,
                                                                     const osg::CopyOp& copyop)
    : osg::Drawable(copy, copyop), requiresPreviousMatrix(copy.requiresPreviousMatrix), geometry(copy.geometry),
      drawType(copy.drawType), numberOfVertices(copy.numberOfVertices)
{
    setSupportsDisplayList(false);
}

void PrecipitationEffect_zr::PrecipitationDrawable::newFrame()
{
    // Swapping hands the maps over without copying the matrices; the older map is then dropped by
    // the clear.
    previousCellMatrixMap.swap(currentCellMatrixMap);
    currentCellMatrixMap.clear();
}

// Loads matrices directly and must leave the matrix stacks and the mode as it found them, since
// osg::State does not track these calls. It expects to be entered in modelview mode.
void PrecipitationEffect_zr::PrecipitationDrawable::drawImplementation(osg::RenderInfo& renderInfo) const
{
    if (!geometry.valid()) {
        return;
    }
    osg::State& state = *renderInfo.getState();
    const osg::GLExtensions* ext = state.get<osg::GLExtensions>();

    glPushMatrix();
    if (requiresPreviousMatrix) {
        state.setActiveTextureUnit(0);
        glMatrixMode(GL_TEXTURE);
        glPushMatrix();
    }

    // Far cells first, so the blended particles of near cells come last.
    std::vector<std::pair<const Cell*, const DepthMatrixStartTime*>> cells;
    cells.reserve(currentCellMatrixMap.size());
    for (const auto& entry : currentCellMatrixMap) {
        cells.emplace_back(&entry.first, &entry.second);
    }
    std::stable_sort(cells.begin(), cells.end(),
                     [](const auto& a, const auto& b) { return a.second->depth < b.second->depth; });

    // Particles are randomly placed, so drawing just the first part of the block still fills the
    // cell evenly. The limit keeps a high density from reading past the end of the arrays.
    const unsigned int count = std::min(vertexCount(geometry.get()), numberOfVertices);
    for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
        const DepthMatrixStartTime& cell = *it->second;
        if (ext && ext->glMultiTexCoord1f) {
            // Unit 1 has no array in the block, so this current value applies to every vertex of
            // the cell. It has to be set before the draw call below.
            ext->glMultiTexCoord1f(GL_TEXTURE1, cell.startTime);
        }
        if (requiresPreviousMatrix) {
            glMatrixMode(GL_MODELVIEW);
            glLoadMatrixd(cell.modelview.ptr());
            const auto previous = previousCellMatrixMap.find(*it->first);
            glMatrixMode(GL_TEXTURE);
            // A cell that was not drawn with this drawable in the last frame has no previous
            // matrix. Its current one is used instead, so its streaks show just the fall and no
            // camera motion.
            glLoadMatrixd(previous != previousCellMatrixMap.end() ? previous->second.modelview.ptr()
                                                                  : cell.modelview.ptr());
        } else {
            glLoadMatrixd(cell.modelview.ptr());
        }
        // The geometry has no primitive sets, so this call only sets up the arrays, and
        // glDrawArrays() draws the particles from them.
        geometry->draw(renderInfo);
        glDrawArrays(drawType, 0, static_cast<GLsizei>(count));
    }

    if (requiresPreviousMatrix) {
        // The texture matrix was pushed on its own stack and has to be popped in that mode, before
        // the modelview matrix is restored below.
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
    glPopMatrix();
    // The start time was left in the current texture coordinate of unit 1;
    // whatever is drawn next without an array there reads the default again.
    if (ext && ext->glMultiTexCoord4f) {
        ext->glMultiTexCoord4f(GL_TEXTURE1, 0.0f, 0.0f, 0.0f, 1.0f);
    }
}
