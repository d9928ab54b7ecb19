/*
 * Loads, saves, builds and poses one mesh of a model. The mesh has two sets of data: the
 * interleaved vertexData with faceGroups, which readDat fills and create draws, and the import
 * arrays with faceGroupList, which writeDat turns into a record and create3d draws. render walks
 * the child lists, lets renderOne build geometry on request and sets the transforms from the
 * model's control values. Parents and children are indices into the owner's meshes, so index and
 * owner must be set, as beginCreate does, before the tree can be walked or changed.
 */
#include "SimMesh.h"

#include "SimMaterial.h"
#include "SimModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <osg/Geometry>
#include <osg/Texture2D>

namespace {
const double kCsDegrees = 3.14159265 / 180.0;

// Writes the count, then the indices, as 32-bit integers; gives the count.
int32_t writeIndexList(FILE* file, const std::vector<int>& indices)
{
    const int32_t k = int32_t(indices.size());
    std::fwrite(&k, sizeof(k), 1, file);
    for (int c : indices) {
        const int32_t v = c;
        std::fwrite(&v, sizeof(v), 1, file);
    }
    return k;
}

// Bounded reads of one record: every count is checked against the bytes left.
struct RecordReader
{
    FILE* file;
    long left;

    template <class T>
    bool read(T* out, size_t n)
    {
        const long bytes = long(sizeof(T) * n);
        if (bytes > left || std::fread(out, sizeof(T), n, file) != n) {
            return false;
        }
        left -= bytes;
        return true;
    }
    // Divides instead of multiplying, so a huge count cannot overflow: with 100 bytes left and 32
    // each, 100 / 32 gives 3, so counts 0 to 3 pass.
    bool fits(long count, long each) const { return count >= 0 && (each == 0 || count <= left / each); }
};

// m times the column (x, y, z, w), the first three components kept.
osg::Vec3f mulColumn(const osg::Matrixd& m, float x, float y, float z, float w)
{
    const osg::Vec4f v = m * osg::Vec4f(x, y, z, w);
    return osg::Vec3f(v.x(), v.y(), v.z());
}

osg::Matrixd fromFloats(const float* m)
{
    return osg::Matrixd(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13], m[14],
                        m[15]);
}

// A box is stored as minimum and maximum of x, then y, then z. The inverted box of a mesh without
// vertices, 1e9 to -1e9, changes nothing: an x range of 0 to 2 stays 0 to 2.
void widen(float* box, const float* b)
{
    for (int axis = 0; axis < 3; ++axis) {
        box[2 * axis] = std::min(box[2 * axis], b[2 * axis]);
        box[2 * axis + 1] = std::max(box[2 * axis + 1], b[2 * axis + 1]);
    }
}

osg::Texture2D* textureOf(const SimModel* model, int material)
{
    if (!model || material < 0 || material >= int(model->materials.size()) || !model->materials[material]) {
        return nullptr; // out of range: drawn untextured
    }
    return model->materials[material]->textureObject.get();
}

// Draws without indices, three entries to a triangle, so the three arrays must have the same
// length and be filled before the call, as the draw count is fixed here. The geode returned has no
// reference yet; the caller has to take one.
osg::Geode* makeGeode(osg::Vec3Array* vertices, osg::Vec3Array* normals, osg::Vec2Array* coords,
                      osg::Texture2D* texture)
{
    auto* geometry = new osg::Geometry;
    geometry->setVertexArray(vertices);
    geometry->setNormalArray(normals, osg::Array::BIND_PER_VERTEX);
    geometry->setTexCoordArray(0, coords, osg::Array::BIND_PER_VERTEX);
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, vertices->size()));
    if (texture) {
        geometry->getOrCreateStateSet()->setTextureAttributeAndModes(0, texture, osg::StateAttribute::ON);
    }
    auto* geode = new osg::Geode;
    geode->addDrawable(geometry);
    return geode;
}
} // namespace

// Starts with an identity frame (elements 0, 4 and 8 are the diagonal, 9 to 11 the position), no
// parent and no controls (-1). The inverted bound lets the first point replace both limits.
// childCapacity 0 makes AddChild refuse until SetChildrenNum is called.
SimMesh::SimMesh() : m_parent(-1), childCapacity(0), m_iVertexNum(0), m_iFaceNum(0), index(0), owner(nullptr)
{
    std::memset(name, 0, sizeof(name));
    std::memset(local, 0, sizeof(local));
    local[0] = local[4] = local[8] = 1.f;
    std::memset(coordSys, 0, sizeof(coordSys));
    std::fill(std::begin(m_dataMap), std::end(m_dataMap), -1);
    std::fill(std::begin(m_iEffect), std::end(m_iEffect), -1);
    const float empty[6] = {1e9f, -1e9f, 1e9f, -1e9f, 1e9f, -1e9f};
    std::copy(std::begin(empty), std::end(empty), bound);
    const osg::Matrixd identity;
    for (int i = 0; i < 16; ++i) {
        reMatrix[i] = float(identity.ptr()[i]);
    }
}

SimMesh::~SimMesh()
{
    // The import list and the array may hold the same groups: free each once.
    std::vector<_FaceMatInfo*> all(faceGroups.begin(), faceGroups.end());
    all.insert(all.end(), faceGroupList.begin(), faceGroupList.end());
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    for (_FaceMatInfo* g : all) {
        delete g;
    }
}

// Loads one record into a fresh mesh: face groups are appended, not replaced. Counts are checked
// against the bytes left before they size a vector, and a false result leaves the mesh partly
// filled. The material-name table must be loaded first, since the groups take their names from it.
bool SimMesh::readDat(FILE* file, int meshCount, long bytesLeft)
{
    RecordReader in{file, bytesLeft};
    int32_t childCount = 0;
    if (!in.read(name, 32) || !std::memchr(name, '\0', 32) || !in.read(local, 12) || !in.read(coordSys, 6) ||
        !in.read(m_dataMap, 10) || !in.read(m_iEffect, 10) || !in.read(&m_parent, 1) || !in.read(&childCount, 1)) {
        return false;
    }
    if (m_parent < -1 || m_parent >= meshCount || childCount < 0 || childCount > meshCount || !in.fits(childCount, 4)) {
        return false;
    }
    // Slot 0 is left out: it is a mode switch, not the index of a control value.
    for (int slot = 1; slot <= 6; ++slot) {
        if (m_dataMap[slot] < -1 || m_dataMap[slot] > 65535) {
            return false; // control values are indexed from 0; -1 is "none"
        }
    }
    children.assign(size_t(childCount), 0);
    if (childCount > 0 && !in.read(children.data(), size_t(childCount))) {
        return false;
    }
    for (int c : children) {
        if (c < 0 || c >= meshCount) {
            return false;
        }
    }
    if (!in.read(&m_iVertexNum, 1) || !in.fits(m_iVertexNum, 32)) {
        return false;
    }
    vertexData.assign(size_t(m_iVertexNum) * 8, 0.f);
    int32_t groups = 0;
    if ((m_iVertexNum > 0 && !in.read(vertexData.data(), vertexData.size())) || !in.read(&groups, 1) ||
        !in.fits(groups, 6)) {
        return false;
    }
    for (int32_t g = 0; g < groups; ++g) {
        auto* group = new _FaceMatInfo;
        // Stored before its fields are read, so the destructor frees it if a read fails.
        faceGroups.push_back(group);
        if (!in.read(&group->materialIndex, 1) || !in.read(&group->m_iFaceNum, 1) || !in.fits(group->m_iFaceNum, 6)) {
            return false;
        }
        // An index outside the table is accepted: no name is copied, and textureOf checks the
        // index again when drawing.
        if (group->materialIndex >= 0 && group->materialIndex < SimMaterialNames::count) {
            std::memcpy(group->materialName, SimMaterialNames::names[group->materialIndex], 32);
        }
        group->faces.assign(size_t(group->m_iFaceNum) * 3, 0);
        if (group->m_iFaceNum > 0 && !in.read(group->faces.data(), group->faces.size())) {
            return false;
        }
        // create indexes vertexData with these corners unchecked, so a corner beyond the last
        // vertex has to fail here.
        for (uint16_t v : group->faces) {
            if (v >= m_iVertexNum) {
                return false;
            }
        }
    }
    return true;
}

// Writes the layout readDat reads. vertexData has to hold 8 floats for each of the m_iVertexNum
// vertices, or the reader looks for the group count in the wrong place. With one child, 3 vertices
// and one group of one triangle the record takes 192 + 4 + 4 + 96 + 4 + 6 + 6 = 312 bytes.
void SimMesh::writeM3d(FILE* file) const
{
    std::fwrite(name, 1, 32, file);
    std::fwrite(local, sizeof(float), 12, file);
    std::fwrite(coordSys, sizeof(float), 6, file);
    std::fwrite(m_dataMap, sizeof(int32_t), 10, file);
    std::fwrite(m_iEffect, sizeof(int32_t), 10, file);
    std::fwrite(&m_parent, sizeof(int32_t), 1, file);
    writeIndexList(file, children);
    std::fwrite(&m_iVertexNum, sizeof(m_iVertexNum), 1, file);
    std::fwrite(vertexData.data(), sizeof(float), vertexData.size(), file);
    const int32_t g = int32_t(faceGroups.size());
    std::fwrite(&g, sizeof(g), 1, file);
    for (const _FaceMatInfo* group : faceGroups) {
        std::fwrite(&group->materialIndex, sizeof(int32_t), 1, file);
        std::fwrite(&group->m_iFaceNum, sizeof(uint16_t), 1, file);
        std::fwrite(group->faces.data(), sizeof(uint16_t), group->faces.size(), file);
    }
}

// Writes the record from the import arrays and logs it as text. It also changes the mesh:
// coordSys, normals, faceGroups and the groups' corners are set, and vertexData is multiplied by
// the inverse of local. The name table has to be complete before the call, as the group names are
// looked up in it.
void SimMesh::writeDat(FILE* file, FILE* log)
{
    std::fwrite(name, 1, 32, file);
    std::fprintf(log, "name=%s\n", name);
    std::fwrite(local, sizeof(float), 12, file);
    std::fprintf(log, "local=%f,%f,%f  %f,%f,%f   %f,%f,%f  %f,%f,%f\n", local[0], local[1], local[2], local[3],
                 local[4], local[5], local[6], local[7], local[8], local[9], local[10], local[11]);
    const float cs[6] = {local[9], local[10], local[11], 0.f, 0.f, 0.f};
    std::copy(std::begin(cs), std::end(cs), coordSys);
    std::fwrite(coordSys, sizeof(float), 6, file);
    std::fwrite(m_dataMap, sizeof(int32_t), 10, file);
    std::fprintf(log, "m_dataMap=%d %d %d %d %d %d %d %d %d %d\n", m_dataMap[0], m_dataMap[1], m_dataMap[2],
                 m_dataMap[3], m_dataMap[4], m_dataMap[5], m_dataMap[6], m_dataMap[7], m_dataMap[8], m_dataMap[9]);
    std::fwrite(m_iEffect, sizeof(int32_t), 10, file);
    std::fprintf(log, "m_iEffect=%d %d %d %d %d %d %d %d %d %d\n", m_iEffect[0], m_iEffect[1], m_iEffect[2],
                 m_iEffect[3], m_iEffect[4], m_iEffect[5], m_iEffect[6], m_iEffect[7], m_iEffect[8], m_iEffect[9]);
    std::fwrite(&m_parent, sizeof(int32_t), 1, file);
    const int32_t k = writeIndexList(file, children);
    std::fprintf(log, "m_parent=%d m_childIndex=%d\n", m_parent, k);

    // Normals: the average of the unit normals of the triangles a vertex is in.
    const int v = m_iVertexNum;
    normals.assign(size_t(v) * 3, 0.f);
    std::vector<int> tally(size_t(v), 0);
    const auto position = [this](int i) {
        return osg::Vec3f(positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]);
    };
    for (int f = 0; f < m_iFaceNum && size_t(3 * f + 2) < faces.size(); ++f) {
        const int i[3] = {faces[3 * f], faces[3 * f + 1], faces[3 * f + 2]};
        if (i[0] >= v || i[1] >= v || i[2] >= v || size_t(3 * v) > positions.size()) {
            continue;
        }
        // The cross product points to the side from which the corners run counterclockwise:
        // (0,0,0), (1,0,0), (0,1,0) gives (0,0,1).
        osg::Vec3f n = (position(i[1]) - position(i[0])) ^ (position(i[2]) - position(i[0]));
        const float length = n.length();
        if (length != 0.f) {
            n /= length;
        }
        for (int corner : i) {
            for (int c = 0; c < 3; ++c) {
                normals[3 * corner + c] += n[c];
            }
            ++tally[corner];
        }
    }
    for (int i = 0; i < v; ++i) {
        // A vertex in one triangle needs no division, and one in none must not divide by 0. The
        // average is not scaled back to length 1: (1,0,0) and (0,0,1) give (0.5,0,0.5).
        if (tally[i] > 1) {
            for (int c = 0; c < 3; ++c) {
                normals[3 * i + c] /= float(tally[i]);
            }
        }
    }
    std::fwrite(&m_iVertexNum, sizeof(m_iVertexNum), 1, file);
    std::fprintf(log, "m_iVertexNum=%d\n", m_iVertexNum);

    // The scene is built from the interleaved data, in the local frame; a
    // host that gave none gets it from the import arrays.
    if (vertexData.size() < size_t(v) * 8) {
        vertexData.assign(size_t(v) * 8, 0.f);
        for (int i = 0; i < v; ++i) {
            for (int c = 0; c < 3; ++c) {
                // Vertex i starts at 8 * i: vertex 2 has its position at 16 to 18, its normal at
                // 19 to 21 and its texture coordinates at 22 and 23.
                vertexData[8 * i + c] = size_t(3 * i + c) < positions.size() ? positions[3 * i + c] : 0.f;
                vertexData[8 * i + 3 + c] = normals[3 * i + c];
            }
            for (int c = 0; c < 2; ++c) {
                vertexData[8 * i + 6 + c] = size_t(2 * i + c) < texCoords.size() ? texCoords[2 * i + c] : 0.f;
            }
        }
    }
    const osg::Matrixd inverse = osg::Matrixd::inverse(localMatrix());
    float m[16];
    for (int i = 0; i < 16; ++i) {
        m[i] = float(inverse.ptr()[i]);
    }
    for (int i = 0; i < v; ++i) {
        MulVectorMatrix(i, m);
    }
    for (int i = 0; i < v; ++i) {
        float out[8] = {};
        for (int c = 0; c < 3; ++c) {
            out[c] = size_t(3 * i + c) < positions.size() ? positions[3 * i + c] : 0.f;
            out[3 + c] = normals[3 * i + c];
        }
        for (int c = 0; c < 2; ++c) {
            out[6 + c] = size_t(2 * i + c) < texCoords.size() ? texCoords[2 * i + c] : 0.f;
        }
        std::fwrite(out, sizeof(float), 8, file);
        std::fprintf(log, "Vertex[%d]=%f,%f,%f  n=%f,%f,%f  t=%f,%f\n", i, out[0], out[1], out[2], out[3], out[4],
                     out[5], out[6], out[7]);
    }

    // From here both lists point to the same groups, which is why the destructor has to remove
    // duplicates.
    faceGroups.assign(faceGroupList.begin(), faceGroupList.end());
    const int32_t g = int32_t(faceGroups.size());
    std::fwrite(&g, sizeof(g), 1, file);
    std::fprintf(log, "iMatInfoArrNum=%d\n", g);
    for (_FaceMatInfo* group : faceGroups) {
        group->materialIndex = SimMaterialNames::indexOf(group->materialName);
        group->m_iFaceNum = uint16_t(group->faceNumbers.size());
        std::fwrite(&group->materialIndex, sizeof(int32_t), 1, file);
        std::fwrite(&group->m_iFaceNum, sizeof(uint16_t), 1, file);
        std::fprintf(log, "matFaceNum=%s matId=%d m_iFaceNum=%d\n", group->materialName, group->materialIndex,
                     group->m_iFaceNum);
        group->faces.assign(size_t(group->m_iFaceNum) * 3, 0);
        for (int t = 0; t < group->m_iFaceNum; ++t) {
            const int k = group->faceNumbers[t];
            for (int c = 0; c < 3; ++c) {
                // faceNumbers picks triangles out of faces: number 4 takes entries 12, 13 and 14.
                // An entry past the end becomes vertex 0. create3d draws from these corners.
                group->faces[3 * t + c] = size_t(3 * k + c) < faces.size() ? faces[3 * k + c] : 0;
            }
            std::fwrite(&group->faces[3 * t], sizeof(uint16_t), 3, file);
            std::fprintf(log, "matFace[%d]=%d,%d,%d\n", t, group->faces[3 * t], group->faces[3 * t + 1],
                         group->faces[3 * t + 2]);
        }
    }
}

// local holds four rows of three values; the fixed fourth column 0, 0, 0, 1 completes them. The
// last row is the position, as OSG stores it.
osg::Matrixd SimMesh::localMatrix() const
{
    return osg::Matrixd(local[0], local[1], local[2], 0, local[3], local[4], local[5], 0, local[6], local[7], local[8],
                        0, local[9], local[10], local[11], 1);
}

// Values 0 to 2 are a position, 3 to 5 angles in degrees. In OSG's order the left factor acts
// first: rotation about x, y, z, then the shift. With {1, 2, 3, 0, 0, 90} the point (1,0,0) turns
// to (0,1,0) and moves to (1,3,3).
osg::Matrixd SimMesh::frameFromSys(const float* cs)
{
    return osg::Matrixd::rotate(cs[3] * kCsDegrees, osg::X_AXIS) *
           osg::Matrixd::rotate(cs[4] * kCsDegrees, osg::Y_AXIS) *
           osg::Matrixd::rotate(cs[5] * kCsDegrees, osg::Z_AXIS) * osg::Matrixd::translate(cs[0], cs[1], cs[2]);
}

// Prepares the empty transform that the geodes are added to. meshIndex has to be this mesh's place
// in the model's mesh list, since render and isAncestorOrSelf rely on it.
void SimMesh::beginCreate(osg::ref_ptr<osg::Group> parent, SimModel* model, int meshIndex)
{
    index = meshIndex;
    owner = model;
    transform = new osg::MatrixTransform;
    if (parent.valid()) {
        parent->addChild(transform.get());
    }
}

void SimMesh::endCreate(float* box)
{
    GetBoundBox();
    if (box) {
        widen(box, bound);
    }
}

void SimMesh::create(osg::ref_ptr<osg::Group> parent, float* box, SimModel* model, int meshIndex)
{
    beginCreate(parent, model, meshIndex);
    geodes.clear();
    for (const _FaceMatInfo* group : faceGroups) {
        auto* vertices = new osg::Vec3Array;
        auto* norms = new osg::Vec3Array;
        auto* coords = new osg::Vec2Array;
        for (uint16_t i : group->faces) {
            const float* d = &vertexData[size_t(i) * 8];
            vertices->push_back(osg::Vec3(d[0], d[1], d[2]));
            norms->push_back(osg::Vec3(d[3], d[4], d[5]));
            coords->push_back(osg::Vec2(d[6], d[7]));
        }
        osg::ref_ptr<osg::Geode> geode = makeGeode(vertices, norms, coords, textureOf(model, group->materialIndex));
        geodes.push_back(geode);
        transform->addChild(geode.get());
    }
    endCreate(box);
}

void SimMesh::create3d(osg::ref_ptr<osg::Group> parent, float* box, SimModel* model, int meshIndex)
{
    beginCreate(parent, model, meshIndex);
    const size_t v = positions.size() / 3;
    for (const _FaceMatInfo* group : faceGroupList) {
        auto* vertices = new osg::Vec3Array;
        auto* norms = new osg::Vec3Array;
        auto* coords = new osg::Vec2Array;
        for (uint16_t i : group->faces) {
            if (i >= v) {
                continue;
            }
            vertices->push_back(osg::Vec3(positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]));
            // Missing normals and texture coordinates become zero vectors, so these arrays keep
            // the length of vertices, which per-vertex binding needs.
            norms->push_back(size_t(3 * i + 2) < normals.size()
                                 ? osg::Vec3(normals[3 * i], normals[3 * i + 1], normals[3 * i + 2])
                                 : osg::Vec3());
            coords->push_back(size_t(2 * i + 1) < texCoords.size() ? osg::Vec2(texCoords[2 * i], texCoords[2 * i + 1])
                                                                   : osg::Vec2());
        }
        transform->addChild(makeGeode(vertices, norms, coords, textureOf(model, group->materialIndex)));
    }
    endCreate(box);
}

// With build 1 the geometry of this mesh and its descendants is made anew; other values only
// update the transforms from the present control values. Child indices are looked up in this
// mesh's owner; without an owner only this mesh is handled.
void SimMesh::render(osg::ref_ptr<osg::Group> parent, float* box, int selected, int build)
{
    // Depth first with a stack of its own, so that a deep chain of meshes
    // costs memory, not the call stack. A mesh met again below itself (a
    // cycle in the child lists) ends that branch.
    std::vector<char> onPath(owner ? owner->meshes.size() : 0, 0);
    struct Step
    {
        SimMesh* mesh;
        osg::ref_ptr<osg::Group> parent;
        bool leaving;
    };
    std::vector<Step> steps{{this, parent, false}};
    while (!steps.empty()) {
        Step step = std::move(steps.back());
        steps.pop_back();
        SimMesh* mesh = step.mesh;
        const bool tracked = mesh->index >= 0 && size_t(mesh->index) < onPath.size();
        if (step.leaving) {
            if (tracked) {
                onPath[mesh->index] = 0;
            }
            continue;
        }
        if (tracked) {
            // Only a mesh still on the current path is skipped; one listed under two separate
            // parents is handled under both.
            if (onPath[mesh->index]) {
                continue;
            }
            onPath[mesh->index] = 1;
        }
        // Has to come before the children are pushed: with build 1 it makes the transform they are
        // attached to.
        mesh->renderOne(step.parent, box, selected, build);
        // Pushed below the children, so it is popped after the whole subtree and clears the mark.
        // For children 3 and 5 the order is 3, its descendants, 5, its descendants, then this
        // entry.
        steps.push_back({mesh, nullptr, true});
        // The first child is taken first, as the file lists them.
        for (auto c = mesh->children.rbegin(); c != mesh->children.rend(); ++c) {
            if (owner && *c >= 0 && size_t(*c) < owner->meshes.size() && owner->meshes[*c]) {
                steps.push_back({owner->meshes[*c], mesh->transform.get(), false});
            }
        }
    }
}

void SimMesh::renderOne(osg::ref_ptr<osg::Group> parent, float* box, int /*selected*/, int build)
{
    if (build == 1) {
        create(parent, box, owner, index);
    }
    osg::Matrixd m;
    if (m_dataMap[0] == 1) {
        const osg::Vec3d axes[3] = {osg::X_AXIS, osg::Y_AXIS, osg::Z_AXIS};
        // Slots 4 to 6 name the controls for rotation about x, y and z in degrees, slots 1 to 3
        // those for the shift; -1 leaves that part out. Both act before the rest frame: with an
        // unrotated root at height 5, a control value of 2 in slot 3 puts it at 7.
        for (int slot = 4; slot <= 6; ++slot) {
            if (m_dataMap[slot] != -1 && owner) {
                m = m *
                    osg::Matrixd::rotate(osg::DegreesToRadians(owner->controlValue(m_dataMap[slot])), axes[slot - 4]);
            }
        }
        double t[3] = {0, 0, 0};
        for (int slot = 1; slot <= 3; ++slot) {
            if (m_dataMap[slot] != -1 && owner) {
                t[slot - 1] = owner->controlValue(m_dataMap[slot]);
            }
        }
        m = m * osg::Matrixd::translate(t[0], t[1], t[2]);
        if (m_parent == -1) {
            m = m * localMatrix();
        } else {
            // The transform hangs below the parent's, so only the frame relative to the parent is
            // applied; it is computed again here in case either frame has changed.
            GetReMatrix();
            m = m * fromFloats(reMatrix);
        }
    }
    if (transform.valid()) {
        transform->setMatrix(m);
    }
}

// local is relative to the model, not to the parent, so the parent's frame is taken out: without
// rotation, x = 5 here and x = 2 in the parent give x = 3. A missing parent counts as identity.
void SimMesh::GetReMatrix()
{
    osg::Matrixd parentLocal;
    if (owner && m_parent >= 0 && size_t(m_parent) < owner->meshes.size() && owner->meshes[m_parent]) {
        parentLocal = owner->meshes[m_parent]->localMatrix();
    }
    const osg::Matrixd relative = localMatrix() * osg::Matrixd::inverse(parentLocal);
    for (int i = 0; i < 16; ++i) {
        reMatrix[i] = float(relative.ptr()[i]);
    }
}

void SimMesh::GetBoundBox()
{
    const float empty[6] = {1e9f, -1e9f, 1e9f, -1e9f, 1e9f, -1e9f};
    std::copy(std::begin(empty), std::end(empty), bound);
    const bool inLocal = m_dataMap[0] == 1;
    const osg::Matrixd frame = localMatrix();
    for (size_t i = 0; i + 7 < vertexData.size(); i += 8) {
        const osg::Vec3f p = inLocal ? mulColumn(frame, vertexData[i], vertexData[i + 1], vertexData[i + 2], 1.f)
                                     : osg::Vec3f(vertexData[i], vertexData[i + 1], vertexData[i + 2]);
        for (int axis = 0; axis < 3; ++axis) {
            bound[2 * axis] = std::min(bound[2 * axis], p[axis]);
            bound[2 * axis + 1] = std::max(bound[2 * axis + 1], p[axis]);
        }
    }
}

// Changes one vertex in place. Texture coordinates stay as they are, normals are not brought back
// to length 1, and a vertex beyond vertexData is ignored.
void SimMesh::MulVectorMatrix(int vertex, const float* m)
{
    if (vertex < 0 || size_t(vertex) * 8 + 7 >= vertexData.size()) {
        return;
    }
    float* d = &vertexData[size_t(vertex) * 8];
    const osg::Matrixd matrix = fromFloats(m);
    const osg::Vec3f p = mulColumn(matrix, d[0], d[1], d[2], 1.f);
    const osg::Vec3f n = mulColumn(matrix, d[3], d[4], d[5], 0.f);
    for (int c = 0; c < 3; ++c) {
        d[c] = p[c];
        d[3 + c] = n[c];
    }
}

void SimMesh::applyMatrix(const osg::Matrixd& matrix)
{
    float m[16];
    for (int i = 0; i < 16; ++i) {
        m[i] = float(matrix.ptr()[i]);
    }
    for (size_t i = 0; i < vertexData.size() / 8; ++i) {
        MulVectorMatrix(int(i), m);
    }
}

// 1 applies the inverse of local and any other value local itself, so for an invertible local the
// two calls cancel out except for rounding. local is not changed.
void SimMesh::updateVectexData(int flag)
{
    applyMatrix(flag == 1 ? osg::Matrixd::inverse(localMatrix()) : localMatrix());
}

void SimMesh::GetMatrix(float* m) const
{
    const osg::Matrixd frame = localMatrix();
    for (int i = 0; i < 16; ++i) {
        m[i] = float(frame.ptr()[i]);
    }
}

// Drops the fourth column: m[12] to m[14] become local[9] to local[11]. coordSys and vertexData
// are left as they were.
void SimMesh::SetMatrix(const float* m)
{
    for (int row = 0; row < 4; ++row) {
        for (int c = 0; c < 3; ++c) {
            local[3 * row + c] = m[4 * row + c];
        }
    }
}

void SimMesh::SetMeshSys(const float* cs)
{
    std::copy(cs, cs + 6, coordSys);
    const osg::Matrixd frame = frameFromSys(cs);
    for (int row = 0; row < 4; ++row) {
        for (int c = 0; c < 3; ++c) {
            local[3 * row + c] = float(frame(row, c));
        }
    }
}

// The order matters: the old local has to be applied before SetMeshSys overwrites it, and the
// inverse is taken from the new one.
void SimMesh::SetMeshCoordSys(const float* cs)
{
    applyMatrix(localMatrix());
    SetMeshSys(cs);
    applyMatrix(osg::Matrixd::inverse(localMatrix()));
}

// Follows the parent links upwards. The step limit ends the walk if the links form a loop, and an
// invalid parent index ends it as not found.
bool SimMesh::isAncestorOrSelf(int candidate) const
{
    if (candidate == index) {
        return true;
    }
    int p = m_parent;
    for (size_t steps = 0; p != -1 && owner && steps <= owner->meshes.size(); ++steps) {
        if (p == candidate) {
            return true;
        }
        if (p < 0 || size_t(p) >= owner->meshes.size() || !owner->meshes[p]) {
            break;
        }
        p = owner->meshes[p]->m_parent;
    }
    return false;
}

// Refuses silently when the capacity is used up, the index is invalid, or the child is this mesh
// or one of its ancestors, which would close a loop.
void SimMesh::AddChild(int child)
{
    if (int(children.size()) >= childCapacity || isAncestorOrSelf(child) || !owner || child < 0 ||
        size_t(child) >= owner->meshes.size() || !owner->meshes[child]) {
        return;
    }
    SimMesh* mesh = owner->meshes[child];
    children.push_back(child);
    mesh->m_parent = index;
    if (transform.valid() && mesh->transform.valid()) {
        transform->addChild(mesh->transform.get());
    }
    // A mesh whose mode is still -1 is switched to 1 and its vertices are converted; on later
    // calls the mode is no longer -1, so they are not converted twice.
    for (SimMesh* m : {this, mesh}) {
        if (m->m_dataMap[0] == -1) {
            m->m_dataMap[0] = 1;
            m->updateVectexData(1);
        }
    }
}

// Takes out the first matching entry. With m_parent back at -1, renderOne uses the child's full
// local frame instead of the relative one.
void SimMesh::RemoveChild(int child)
{
    const auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end()) {
        return;
    }
    if (owner && child >= 0 && size_t(child) < owner->meshes.size() && owner->meshes[child]) {
        owner->meshes[child]->m_parent = -1;
    }
    children.erase(it);
}

// Sets the limit AddChild checks and empties the list, including children loaded by readDat, which
// does not set the limit itself. Zero or less changes nothing.
void SimMesh::SetChildrenNum(int n)
{
    if (n > 0) {
        children.clear();
        childCapacity = n;
    }
}
