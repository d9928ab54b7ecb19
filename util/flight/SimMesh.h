#pragma once
// One mesh of a mesh model: a named part with its local frame in the
// model's space, its place in the hierarchy, the slots that tie its
// translation and rotation to the host's control values, its vertices and
// its face groups (one material over a list of triangles each).
//
// Frames of twelve floats (rows X axis, Y axis, Z axis, origin) stand for
// the 4x4 matrix with rows (X, 0), (Y, 0), (Z, 0), (origin, 1); poses follow
// the row-vector convention (a point p is placed at p * M).
#include <cstdint>
#include <cstdio>
#include <list>
#include <osg/Geode>
#include <osg/Group>
#include <osg/MatrixTransform>
#include <osg/Matrixd>
#include <osg/ref_ptr>
#include <vector>

class SimModel;

struct _FaceMatInfo
{
    std::vector<uint16_t> faces;       // three vertex indices a triangle
    std::vector<uint16_t> faceNumbers; // import form: each triangle's number in the mesh's face array
    uint16_t m_iFaceNum = 0;
    char materialName[32] = {};
    int32_t materialIndex = 0;
};

class SimMesh
{
public:
    SimMesh();
    ~SimMesh();
    SimMesh(const SimMesh&) = delete;
    SimMesh& operator=(const SimMesh&) = delete;

    // Reading is checked against what the file can hold: counts beyond the
    // bytes left, indices out of range or a name without its NUL refuse the
    // record (false). A face group's material index out of range is kept:
    // the group draws untextured.
    bool readDat(FILE* file, int meshCount, long bytesLeft);
    void writeM3d(FILE* file) const;
    // Converts the import form (normals, vertices into the local frame, face
    // groups by material name), writes the record and dumps it to the log.
    void writeDat(FILE* file, FILE* log);

    // Builds the mesh's nodes under parent and widens box (x min, x max,
    // y min, y max, z min, z max); create3d from the import form.
    void create(osg::ref_ptr<osg::Group> parent, float* box, SimModel* model, int index);
    void create3d(osg::ref_ptr<osg::Group> parent, float* box, SimModel* model, int index);
    // Poses the mesh (building it first when build is 1), then its children.
    void render(osg::ref_ptr<osg::Group> parent, float* box, int selected, int build);

    void GetReMatrix();
    void GetBoundBox();
    void MulVectorMatrix(int vertex, const float* m);
    void updateVectexData(int flag);
    void GetMatrix(float* m) const;
    void SetMatrix(const float* m);
    void SetMeshSys(const float* cs);
    void SetMeshCoordSys(const float* cs);

    void AddChild(int index);
    void RemoveChild(int index);
    void SetChildrenNum(int n);

    // The local frame as a matrix, and the frame built from a coordinate system.
    osg::Matrixd localMatrix() const;
    static osg::Matrixd frameFromSys(const float* cs);

    // File fields.
    char name[32];
    float local[12];
    float coordSys[6];
    int32_t m_dataMap[10];
    int32_t m_iEffect[10];
    int32_t m_parent;
    std::vector<int> children; // the child list; its capacity below
    int childCapacity;
    uint16_t m_iVertexNum;
    std::vector<float> vertexData; // eight floats a vertex: position, normal, texture
    std::vector<_FaceMatInfo*> faceGroups;

    // Import form.
    std::vector<float> positions; // three a vertex
    std::vector<float> normals;   // three a vertex, filled by the converting writer
    std::vector<float> texCoords; // two a vertex
    std::vector<uint16_t> faces;  // three vertex indices a triangle
    uint16_t m_iFaceNum;
    std::list<_FaceMatInfo*> faceGroupList;

    // Scene and hierarchy.
    int index;
    SimModel* owner;
    float bound[6];
    float reMatrix[16];
    osg::ref_ptr<osg::MatrixTransform> transform;
    osg::ref_ptr<osg::Group> rootGroup;
    std::vector<osg::ref_ptr<osg::Geode>> geodes; // one a face group

private:
    // Builds (when build is 1) and poses this mesh alone.
    void renderOne(osg::ref_ptr<osg::Group> parent, float* box, int selected, int build);
    void applyMatrix(const osg::Matrixd& m);
    bool isAncestorOrSelf(int candidate) const;
    // The first and last steps of both creations: the mesh's new transform
    // under parent, then its bound, which widens box where given.
    void beginCreate(osg::ref_ptr<osg::Group> parent, SimModel* model, int meshIndex);
    void endCreate(float* box);
};
