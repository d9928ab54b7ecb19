#pragma once
// Rain and snow falling around the viewer. Space is cut into an endless grid
// of equal cells; every cell near the eye and inside the view draws the same
// block of randomly placed particles, animated in vertex shaders from the
// simulation time. Near cells draw each particle as a streak quad stretched
// along its screen motion since the previous frame, farther cells as points
// (or line segments). Cells beyond the far transition are not drawn.
//
// The drawing uses the compatibility profile (GL_QUADS, texture matrices and
// the gl_* built-ins of GLSL 1.20); the host's contexts are compatibility
// contexts.
#include <cfloat>
#include <map>
#include <utility>
#include <vector>

#include <OpenThreads/Mutex>
#include <osg/Drawable>
#include <osg/Fog>
#include <osg/Geometry>
#include <osg/Node>
#include <osg/Polytope>
#include <osg/Uniform>

namespace osgUtil {
class CullVisitor;
}

class PrecipitationEffect_zr : public osg::Node
{
public:
    PrecipitationEffect_zr();
    PrecipitationEffect_zr(const PrecipitationEffect_zr& copy, const osg::CopyOp& copyop = osg::CopyOp::SHALLOW_COPY);

    bool isSameKindAs(const osg::Object* obj) const override
    {
        return dynamic_cast<const PrecipitationEffect_zr*>(obj) != nullptr;
    }
    const char* libraryName() const override { return "osgParticle"; }
    const char* className() const override { return "PrecipitationEffect_zr"; }

    void accept(osg::NodeVisitor& nv) override;
    void traverse(osg::NodeVisitor& nv) override;

    // Presets; intensity from 0 (nothing) to 1 (heavy).
    void rain(float intensity);
    void snow(float intensity);

    void setWind(const osg::Vec3f& wind) { this->wind = wind; }
    const osg::Vec3f& getWind() const { return wind; }
    void setPosition(const osg::Vec3f& position) { this->position = position; }
    const osg::Vec3f& getPosition() const { return position; }
    void setParticleSpeed(float speed);
    float getParticleSpeed() const { return particleSpeed; }
    void setParticleSize(float size);
    float getParticleSize() const { return particleSize; }
    void setParticleColor(const osg::Vec4f& color);
    const osg::Vec4f& getParticleColor() const { return particleColor; }
    void setMaximumParticleDensity(float density);
    float getMaximumParticleDensity() const { return maximumParticleDensity; }
    void setCellSize(const osg::Vec3f& size);
    const osg::Vec3f& getCellSize() const { return cellSize; }
    void setNearTransition(float distance) { nearTransition = distance; }
    float getNearTransition() const { return nearTransition; }
    void setFarTransition(float distance) { farTransition = distance; }
    float getFarTransition() const { return farTransition; }
    void setUseFarLineSegments(bool on) { useFarLineSegments = on; }
    bool getUseFarLineSegments() const { return useFarLineSegments; }
    // The fog that suits the preset; the host applies it where it wants.
    void setFog(osg::Fog* fog) { this->fog = fog; }
    osg::Fog* getFog() const { return fog.get(); }

    osg::Geometry* getQuadGeometry() const { return quadGeometry.get(); }
    osg::StateSet* getQuadStateSet() const { return quadStateSet.get(); }
    osg::Geometry* getLineGeometry() const { return lineGeometry.get(); }
    osg::StateSet* getLineStateSet() const { return lineStateSet.get(); }
    osg::Geometry* getPointGeometry() const { return pointGeometry.get(); }
    osg::StateSet* getPointStateSet() const { return pointStateSet.get(); }

    bool isDirty() const { return dirty; }

    // One cell of the grid; the effect keys cells by (i, k, j).
    struct Cell
    {
        int i, j, k;
        bool operator<(const Cell& o) const
        {
            if (i != o.i) {
                return i < o.i;
            }
            if (j != o.j) {
                return j < o.j;
            }
            return k < o.k;
        }
    };

    struct DepthMatrixStartTime
    {
        float depth = 0.0f; // distance of the cell centre from the eye
        float startTime = 0.0f;
        osg::Matrixd modelview;
        bool operator<(const DepthMatrixStartTime& o) const { return depth < o.depth; }
    };

    using CellMatrixMap = std::map<Cell, DepthMatrixStartTime>;

    // Draws one particle block for every cell of its current map.
    class PrecipitationDrawable : public osg::Drawable
    {
    public:
        PrecipitationDrawable();
        PrecipitationDrawable(const PrecipitationDrawable& copy, const osg::CopyOp& copyop = osg::CopyOp::SHALLOW_COPY);

        META_Object(osgParticle, PrecipitationDrawable);

        void setRequiresPreviousMatrix(bool on) { requiresPreviousMatrix = on; }
        bool getRequiresPreviousMatrix() const { return requiresPreviousMatrix; }
        void setGeometry(osg::Geometry* geometry) { this->geometry = geometry; }
        osg::Geometry* getGeometry() const { return geometry.get(); }
        void setDrawType(GLenum type) { drawType = type; }
        GLenum getDrawType() const { return drawType; }
        void setNumberOfVertices(unsigned int n) { numberOfVertices = n; }
        unsigned int getNumberOfVertices() const { return numberOfVertices; }

        CellMatrixMap& getCurrentCellMatrixMap() { return currentCellMatrixMap; }
        const CellMatrixMap& getCurrentCellMatrixMap() const { return currentCellMatrixMap; }
        CellMatrixMap& getPreviousCellMatrixMap() { return previousCellMatrixMap; }
        const CellMatrixMap& getPreviousCellMatrixMap() const { return previousCellMatrixMap; }

        // The current cells become the previous ones; the current map is emptied.
        void newFrame();

        void drawImplementation(osg::RenderInfo& renderInfo) const override;

    private:
        bool requiresPreviousMatrix = true;
        osg::ref_ptr<osg::Geometry> geometry;
        CellMatrixMap currentCellMatrixMap;
        CellMatrixMap previousCellMatrixMap;
        GLenum drawType = GL_QUADS;
        unsigned int numberOfVertices = 0;
    };

    struct PrecipitationDrawableSet
    {
        osg::ref_ptr<PrecipitationDrawable> quad;
        osg::ref_ptr<PrecipitationDrawable> line;
        osg::ref_ptr<PrecipitationDrawable> point;
    };

protected:
    ~PrecipitationEffect_zr() override = default;

    // How rain or snow of intensity 1 differs: fall speed and particle size
    // (each at 0 and its growth per intensity), the particles' grey at 0,
    // density, and the fog's density and grey.
    struct Fall
    {
        float speed, speedPerIntensity;
        float size, sizePerIntensity;
        float grey;
        float density;
        float fogDensity, fogGrey;
    };
    // rain and snow: the particles and the fog of that fall at intensity.
    void fall(const Fall& look, float intensity);

    void update();
    void setUpGeometries(unsigned int count);
    void createGeometry(unsigned int count, osg::Geometry* quad, osg::Geometry* line, osg::Geometry* point);
    void compileGLObjects(osg::RenderInfo& renderInfo) const;
    void cull(PrecipitationDrawableSet& set, osgUtil::CullVisitor* cv) const;
    bool build(const osg::Vec3f eye, int i, int j, int k, float startTime, PrecipitationDrawableSet& set,
               osg::Polytope& frustum, osgUtil::CullVisitor* cv) const;

    using ViewIdentifier = std::pair<osg::NodeVisitor*, osg::NodePath>;
    using ViewDrawableMap = std::map<ViewIdentifier, PrecipitationDrawableSet>;

    bool dirty = true;
    osg::Vec3f wind;
    float particleSpeed = 0.0f;
    float particleSize = 0.0f;
    osg::Vec4f particleColor;
    float maximumParticleDensity = 0.0f;
    osg::Vec3f cellSize;
    float nearTransition = 0.0f;
    float farTransition = 0.0f;
    bool useFarLineSegments = false;
    osg::ref_ptr<osg::Fog> fog;
    osg::ref_ptr<osg::Uniform> inversePeriodUniform;
    osg::ref_ptr<osg::Uniform> particleSizeUniform;
    osg::ref_ptr<osg::Uniform> particleColorUniform;
    mutable OpenThreads::Mutex drawableMapMutex;
    ViewDrawableMap viewDrawableMap;
    osg::ref_ptr<osg::Geometry> quadGeometry;
    osg::ref_ptr<osg::StateSet> quadStateSet;
    osg::ref_ptr<osg::Geometry> lineGeometry;
    osg::ref_ptr<osg::StateSet> lineStateSet;
    osg::ref_ptr<osg::Geometry> pointGeometry;
    osg::ref_ptr<osg::StateSet> pointStateSet;
    float period = 0.0f;
    osg::Vec3f position;
    osg::Vec3f du, dv, dw;
    osg::Vec3f inverseDu, inverseDv, inverseDw;
    double previousFrameTime = FLT_MAX;
};
