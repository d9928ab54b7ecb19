// Mesh model files built byte by byte: read back, converted and written,
// damaged in every way the reader must survive, and posed.
#include "SimModel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <osg/Geode>
#include <osg/Geometry>
#include <string>
#include <vector>

namespace {

// Little-endian record writer.
struct Bytes
{
    std::vector<char> data;
    template <class T>
    Bytes& put(T v)
    {
        // The value's bytes are copied as they lie in memory, so the type of the argument sets the
        // field width. Callers cast for that reason: int32_t for the counts of materials, meshes
        // and children, uint16_t for the vertex and triangle counts.
        const char* p = reinterpret_cast<const char*>(&v);
        data.insert(data.end(), p, p + sizeof(T));
        return *this;
    }
    // Appends exactly 32 bytes whatever the text length. A terminated name keeps at most 31
    // characters over a zeroed field, so a NUL always remains. An unterminated one is padded with
    // 'x' instead: name("x", false) gives 32 'x' bytes and no NUL anywhere in the field.
    Bytes& name(const char* text, bool terminated = true)
    {
        char field[32];
        std::memset(field, terminated ? 0 : 'x', 32);
        std::memcpy(field, text, std::min<size_t>(std::strlen(text), terminated ? 31 : 32));
        data.insert(data.end(), field, field + 32);
        return *this;
    }
    Bytes& floats(std::initializer_list<float> values)
    {
        for (float f : values) {
            put(f);
        }
        return *this;
    }
    Bytes& ints(int value, int n)
    {
        for (int i = 0; i < n; ++i) {
            put(int32_t(value));
        }
        return *this;
    }
};

// One material record is 136 bytes: a 32-byte name, 17 floats (68 bytes), a 32-byte second name
// and a 4-byte integer. The offset used to damage the vertex count relies on this size. The last
// of the 17 floats, 12, is read back as the material's power.
void material(Bytes& b, const char* name)
{
    b.name(name).floats({0.1f, 0.2f, 0.3f, 1.f, 0.4f, 0.5f, 0.6f, 1.f, 0, 0, 0, 1, 0, 0, 0, 0, 12.f});
    b.name("null").put(int32_t(0));
}

// The defaults describe a mesh that loads in a file with one material, so a test changes only the
// fields it is about.
struct MeshSpec
{
    const char* name = "body";
    // Nine rotation values, then the frame's origin in the last three.
    std::vector<float> local = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    // Entry 0 is the vertex-space flag: 1 for vertices local to the frame, -1 for model space. The
    // later entries hold indices into the control value array, -1 where the slot is unused. The
    // posing test uses entry 1 to translate along x and entry 6 to turn about Z.
    std::vector<int32_t> dataMap = std::vector<int32_t>(10, -1);
    int32_t parent = -1;
    std::vector<int32_t> children;
    int vertices = 3;
    std::vector<uint16_t> triangle = {0, 1, 2};
    int32_t materialIndex = 0;
};

// Up to and including the child count, a mesh without children takes 192 bytes: name 32, frame 48,
// six floats 24, two maps of ten integers 80, parent 4 and child count 4. Each child adds 4 bytes
// before the vertex count. Any change of layout here must also be made in the hard-coded offset of
// the damaged vertex count case.
void mesh(Bytes& b, const MeshSpec& m)
{
    b.name(m.name);
    for (float f : m.local) {
        b.put(f);
    }
    b.floats({0, 0, 0, 0, 0, 0});
    for (int32_t v : m.dataMap) {
        b.put(v);
    }
    b.ints(-1, 10).put(m.parent).put(int32_t(m.children.size()));
    for (int32_t c : m.children) {
        b.put(c);
    }
    b.put(uint16_t(m.vertices));
    for (int v = 0; v < m.vertices; ++v) {
        // Eight floats a vertex: position (v, 2v, 3v), normal (0, 0, 1) and texture coordinates.
        // The positions give each axis a different extent, so swapped axes show up in the box.
        b.floats({float(v), float(v * 2), float(v * 3), 0, 0, 1, 0.5f, 0.5f});
    }
    b.put(int32_t(m.triangle.empty() ? 0 : 1));
    if (!m.triangle.empty()) {
        // The file stores triangles, not indices, in this count: three indices are written as 1.
        b.put(m.materialIndex).put(uint16_t(m.triangle.size() / 3));
        for (uint16_t i : m.triangle) {
            b.put(i);
        }
    }
}

// With the default mesh the file is 450 bytes: 336 up to the vertex count, then 2 for that count,
// 96 for three vertices and 16 for the single face group.
Bytes oneTriangle(const MeshSpec& spec = MeshSpec())
{
    Bytes b;
    b.put(int32_t(1));
    material(b, "steel");
    b.put(int32_t(1));
    mesh(b, spec);
    return b;
}

class MeshFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = QDir::toNativeSeparators(dir.path()).toStdString() + "/";
        // Saved so that TearDown can leave the temporary directory before the fixture's members
        // are destroyed and the directory is removed.
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path()); // the converting writer's log goes here
    }
    void TearDown() override { QDir::setCurrent(previous); }

    void write(const char* file, const std::vector<char>& data)
    {
        // Opening with WriteOnly truncates, so a test can reuse one file name without a longer
        // earlier file leaving a tail. The file is closed when f goes out of scope, before a test
        // reads it. A failed assertion here returns from this helper only, not from the test.
        QFile f(QString::fromStdString(folder + file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data.data(), qint64(data.size()));
    }
    // Reads a file into a fresh model under a fresh root.
    std::unique_ptr<SimModel> read(const char* file)
    {
        auto model = std::make_unique<SimModel>();
        // Each read replaces the root, so counts taken from it concern the latest model alone.
        root = new osg::Group;
        model->create(const_cast<char*>(folder.c_str()), const_cast<char*>(file), root, box, values,
                      int(std::size(values)));
        return model;
    }

    QTemporaryDir dir;
    std::string folder;
    QString previous;
    osg::ref_ptr<osg::Group> root;
    float box[6] = {};
    // The model works on this array itself rather than on a copy. Values that should show in the
    // first pose must be set before read, because create already poses the meshes.
    double values[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

// The node must not be null. The Geode test comes first so that a Geode counts as one and is not
// searched further. The recursion has no cycle check: it ends only if the scene graph has no
// loops, which the cycle test depends on.
unsigned countGeodes(osg::Node* node)
{
    if (dynamic_cast<osg::Geode*>(node)) {
        return 1;
    }
    unsigned n = 0;
    if (osg::Group* g = node->asGroup()) {
        for (unsigned i = 0; i < g->getNumChildren(); ++i) {
            n += countGeodes(g->getChild(i));
        }
    }
    return n;
}

} // namespace

TEST_F(MeshFiles, EmptyModelAndOneTriangle)
{
    Bytes empty;
    empty.put(int32_t(0)).put(int32_t(0));
    write("empty.m3d", empty.data);
    auto model = read("empty.m3d");
    EXPECT_EQ(model->loaded, 1);
    // With no vertices to take in, the box stays inverted, its minimum above its maximum, and must
    // not be read as an extent.
    EXPECT_FLOAT_EQ(box[0], 1e9f);
    EXPECT_FLOAT_EQ(box[1], -1e9f);
    EXPECT_EQ(root->getNumChildren(), 1u); // the model transform only

    write("tri.m3d", oneTriangle().data);
    model = read("tri.m3d");
    ASSERT_EQ(model->loaded, 1);
    ASSERT_EQ(model->meshes.size(), 1u);
    EXPECT_STREQ(model->materials[0]->name, "steel");
    EXPECT_FLOAT_EQ(model->materials[0]->power, 12.f);
    const SimMesh* m = model->meshes[0];
    EXPECT_STREQ(m->name, "body");
    EXPECT_EQ(m->m_iVertexNum, 3);
    ASSERT_EQ(m->faceGroups.size(), 1u);
    EXPECT_STREQ(m->faceGroups[0]->materialName, "steel");
    EXPECT_EQ(countGeodes(root.get()), 1u);
    // The box spans the vertices (v, 2v, 3v) for v = 0, 1, 2.
    const float expected[6] = {0, 2, 0, 4, 0, 6};
    // The box alternates minimum and maximum for each axis: vertex 2 lies at (2, 4, 6), which
    // gives 0..2, 0..4 and 0..6.
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(box[i], expected[i]) << i;
    }
    // All ten map entries are -1, so the model needs no control values.
    EXPECT_EQ(model->controlValueCount(), 0);
}

TEST_F(MeshFiles, DamagedFilesAreRefusedWithoutHarm)
{
    const std::vector<char> good = oneTriangle().data;
    // Cut at every byte: only the whole file loads.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        write("cut.m3d", std::vector<char>(good.begin(), good.begin() + long(cut)));
        auto model = read("cut.m3d");
        EXPECT_EQ(model->loaded, 0) << "cut at " << cut;
        // A file refused near its end must leave nothing drawable behind either, so the meshes
        // read before the cut may not stay under the root.
        EXPECT_EQ(countGeodes(root.get()), 0u) << "cut at " << cut;
    }

    struct Case
    {
        const char* what;
        std::function<Bytes()> make;
    };
    const Case cases[] = {
        {"negative material count", [] { return Bytes().put(int32_t(-1)).put(int32_t(0)); }},
        {"material count above the table", [] { return Bytes().put(int32_t(129)); }},
        {"huge mesh count", [] { return Bytes().put(int32_t(0)).put(int32_t(0x7fffffff)); }},
        {"negative mesh count", [] { return Bytes().put(int32_t(0)).put(int32_t(-5)); }},
        {"material name without its NUL",
         [] {
             Bytes b;
             // The 17 floats and the fields after them keep the normal material layout, so the
             // name is the only thing wrong in this file.
             b.put(int32_t(1)).name("x", false).floats({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
             b.name("null").put(int32_t(0)).put(int32_t(0));
             return b;
         }},
        {"child count above the mesh count",
         [] {
             MeshSpec s;
             s.children = {0, 0};
             return oneTriangle(s);
         }},
        {"child index out of range",
         [] {
             MeshSpec s;
             // The file holds one mesh, so 0 is the only index in range.
             s.children = {3};
             return oneTriangle(s);
         }},
        {"a mesh its own child",
         [] {
             MeshSpec s;
             s.children = {0};
             return oneTriangle(s);
         }},
        {"parent out of range",
         [] {
             MeshSpec s;
             s.parent = 4;
             return oneTriangle(s);
         }},
        {"vertex index out of range",
         [] {
             MeshSpec s;
             // Three vertices allow the indices 0 to 2, so 3 is the first one outside.
             s.triangle = {0, 1, 3};
             return oneTriangle(s);
         }},
        {"control index below -1",
         [] {
             MeshSpec s;
             // -1 is the valid mark for an unused slot, which makes -2 the first refused value.
             s.dataMap[4] = -2;
             return oneTriangle(s);
         }},
        {"more vertices than the file holds",
         [] {
             Bytes b = oneTriangle();
             // Vertex count field of the only mesh: after 4 + 136 + 4 + 192 bytes.
             const uint16_t huge = 60000;
             // The sum skips the material count, the material, the mesh count and the mesh record
             // up to its child count, and holds only because this mesh has no children. The file
             // keeps its 450 bytes, while 60000 vertices of 32 bytes would need 1,920,000.
             std::memcpy(&b.data[4 + 136 + 4 + 192], &huge, 2);
             return b;
         }},
    };
    for (const Case& c : cases) {
        write("bad.m3d", c.make().data);
        auto model = read("bad.m3d");
        EXPECT_EQ(model->loaded, 0) << c.what;
        EXPECT_TRUE(model->meshes.empty()) << c.what;
        EXPECT_EQ(countGeodes(root.get()), 0u) << c.what;
    }

    // A material index out of range draws untextured instead.
    MeshSpec s;
    s.materialIndex = 5;
    write("untextured.m3d", oneTriangle(s).data);
    auto model = read("untextured.m3d");
    EXPECT_EQ(model->loaded, 1);
    EXPECT_EQ(countGeodes(root.get()), 1u);

    // A path longer than 255 characters is refused.
    auto longModel = std::make_unique<SimModel>();
    std::string longName(300, 'a');
    osg::ref_ptr<osg::Group> r = new osg::Group;
    longModel->create(const_cast<char*>(folder.c_str()), const_cast<char*>(longName.c_str()), r, box, values,
                      int(std::size(values)));
    EXPECT_EQ(longModel->loaded, 0);
}

TEST_F(MeshFiles, ConvertingWriterRoundTrip)
{
    auto source = std::make_unique<SimModel>();
    for (const char* name : {"unused", "paint", "glass"}) {
        auto* m = new SimMaterial;
        std::strcpy(m->name, name);
        source->materialList.push_back(m);
    }
    auto* mesh = new SimMesh;
    std::strcpy(mesh->name, "hull");
    // Four vertices: a triangle, an unused vertex, and a degenerate triangle
    // on vertices 0, 1 and 1.
    mesh->m_iVertexNum = 4;
    // Three position values and two texture coordinates for each vertex, and three vertex indices
    // for each face.
    mesh->positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5};
    mesh->texCoords = {0, 0, 1, 0, 0, 1, 0, 0};
    mesh->faces = {0, 1, 2, 0, 1, 1};
    mesh->m_iFaceNum = 2;
    auto* painted = new _FaceMatInfo;
    std::strcpy(painted->materialName, "paint");
    // Face numbers select triples in the face list: 0 means indices 0, 1, 2 and 1 means 0, 1, 1.
    // Face 0 is listed under both paint and glass, so three groups come back although there are
    // only two faces.
    painted->faceNumbers = {0};
    auto* unknown = new _FaceMatInfo;
    std::strcpy(unknown->materialName, "chrome"); // not among the materials
    unknown->faceNumbers = {1};
    auto* glazed = new _FaceMatInfo;
    std::strcpy(glazed->materialName, "glass");
    glazed->faceNumbers = {0};
    mesh->faceGroupList = {painted, unknown, glazed};
    source->meshList.push_back(mesh);
    osg::ref_ptr<osg::Group> r = new osg::Group;
    source->write3d(const_cast<char*>(folder.c_str()), const_cast<char*>("out.m3d"), r, box, values,
                    int(std::size(values)));
    ASSERT_EQ(source->loaded, 1);
    // The log goes to the current directory, which SetUp has pointed at the temporary one.
    EXPECT_TRUE(QFile::exists(dir.filePath("log.txt")));
    QFile log(dir.filePath("log.txt"));
    // Opened without text mode, so the line ends are compared exactly as they were written.
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("iMaterialArrNum=2\n"));
    EXPECT_TRUE(text.contains("specutor="));
    EXPECT_TRUE(text.contains("emition="));
    EXPECT_TRUE(text.contains("matFaceNum=chrome matId=2 m_iFaceNum=1\n"));

    auto model = read("out.m3d");
    ASSERT_EQ(model->loaded, 1);
    ASSERT_EQ(model->materials.size(), 2u); // the unused one is dropped
    // Dropping the first material moves the others down: paint goes from 1 to 0 and glass from 2
    // to 1. The face groups must refer to these new positions.
    EXPECT_STREQ(model->materials[0]->name, "paint");
    EXPECT_EQ(model->materials[0]->textureRefId, 0);
    EXPECT_STREQ(model->materials[1]->name, "glass");
    EXPECT_EQ(model->materials[1]->textureRefId, 1);
    const SimMesh* back = model->meshes[0];
    ASSERT_EQ(back->faceGroups.size(), 3u);
    EXPECT_EQ(back->faceGroups[0]->materialIndex, 0);
    EXPECT_EQ(back->faceGroups[1]->materialIndex, 2); // the count: drawn untextured
    EXPECT_EQ(back->faceGroups[2]->materialIndex, 1);
    EXPECT_EQ(back->faceGroups[1]->faces, (std::vector<uint16_t>{0, 1, 1}));
    // Normals: vertex 2 only in the triangle gets its unit normal; vertex 0
    // averages it with the degenerate triangle's zero (tally 2), vertex 1
    // stands twice in the degenerate one (tally 3); the unused vertex 3 gets none.
    const struct
    {
        int vertex;
        float nz;
    } normals[] = {{0, 0.5f}, {1, 1.f / 3.f}, {2, 1.f}, {3, 0.f}};
    for (const auto& n : normals) {
        // In a vertex's eight floats the normal stands at 3 to 5, so +5 is its z and +3 its x. The
        // tally runs over faces, not over groups: vertex 0 gets (1 + 0) / 2 = 0.5 even though face
        // 0 belongs to two groups.
        EXPECT_FLOAT_EQ(back->vertexData[8 * n.vertex + 5], n.nz) << n.vertex;
        EXPECT_FLOAT_EQ(back->vertexData[8 * n.vertex + 3], 0.f) << n.vertex;
    }
    EXPECT_FLOAT_EQ(back->vertexData[8 * 3 + 0], 5.f);
    EXPECT_FLOAT_EQ(back->coordSys[3], 0.f);
}

TEST_F(MeshFiles, PosingAndHierarchy)
{
    // Two meshes: a parent with a frame at (10, 0, 0) and a child at (10, 5, 0),
    // both in local vertex space, the child turned by control value 2 about Z.
    Bytes b;
    b.put(int32_t(1));
    material(b, "steel");
    b.put(int32_t(2));
    MeshSpec parent;
    parent.local = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0};
    // The flag must be 1 for the frame and the control values to take part in the pose.
    parent.dataMap[0] = 1;
    parent.dataMap[1] = 0; // translate x by control value 0
    parent.children = {1};
    mesh(b, parent);
    MeshSpec child;
    child.name = "arm";
    child.local = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 5, 0};
    child.dataMap[0] = 1;
    child.dataMap[6] = 2;
    child.parent = 0;
    mesh(b, child);
    write("two.m3d", b.data);
    values[0] = 3.0;
    values[2] = 90.0;
    auto model = read("two.m3d");
    ASSERT_EQ(model->loaded, 1);
    // The count is the highest index used plus one, here 2 + 1. Value 1 is included although no
    // slot refers to it.
    EXPECT_EQ(model->controlValueCount(), 3);
    SimMesh* p = model->meshes[0];
    SimMesh* c = model->meshes[1];
    // The parent: translated by 3, then at its frame.
    EXPECT_TRUE(p->transform->getMatrix().getTrans() == osg::Vec3d(13, 0, 0));
    // The child hangs under the parent at its relative frame (0, 5, 0), turned first.
    ASSERT_EQ(p->transform->getNumChildren(), 2u); // its geode and the child's transform
    EXPECT_EQ(c->transform->getParent(0), p->transform.get());
    // OSG multiplies points from the left, so the child's matrix acts first. (1, 0, 0) turns to
    // (0, 1, 0), moves by the relative frame to (0, 6, 0), then by the parent to (13, 6, 0). Both
    // frames in the file are in model space: (10, 5, 0) less the parent's (10, 0, 0) gives that
    // (0, 5, 0).
    const osg::Vec3d tip = osg::Vec3d(1, 0, 0) * c->transform->getMatrix() * p->transform->getMatrix();
    EXPECT_NEAR(tip.x(), 13.0, 1e-6);
    EXPECT_NEAR(tip.y(), 6.0, 1e-6); // (1, 0, 0) turned 90 degrees to (0, 1, 0)

    const struct
    {
        int mesh, slot;
        double value;
    } ctrl[] = {{0, 0, 0.0}, {0, 7, 0.0}, {0, 1, 3.0}, {1, 6, 90.0}, {1, 1, 0.0}, {5, 1, 0.0}};
    // Slots holding -1 and a mesh index that does not exist, 5 here, read as 0 instead of failing.
    for (const auto& t : ctrl) {
        EXPECT_DOUBLE_EQ(model->GetCtrlVal(t.mesh, t.slot), t.value) << t.mesh << "/" << t.slot;
    }
    model->SetCtrlVal(0, 1, -2.0);
    // The test renders before it looks at the matrix, since the new value reaches the transform
    // through the posing there: 10 - 2 = 8.
    model->render(box, 0);
    EXPECT_TRUE(p->transform->getMatrix().getTrans() == osg::Vec3d(8, 0, 0));

    // Hierarchy edits: a mesh under itself or its descendant changes nothing.
    p->AddChild(0);
    c->AddChild(0);
    EXPECT_EQ(p->children.size(), 1u);
    EXPECT_TRUE(c->children.empty());
    // The model's AddChild takes the mesh to move and reads its destination from newParent, which
    // must be set first; -1 means no parent. The mesh's own AddChild differs: it takes the child
    // to put under that mesh.
    model->newParent = -1;
    model->AddChild(1); // off its parent
    EXPECT_EQ(c->m_parent, -1);
    EXPECT_TRUE(p->children.empty());
    model->newParent = 0;
    model->AddChild(1);
    EXPECT_EQ(c->m_parent, 0);
    p->SetChildrenNum(1);
    p->AddChild(1);
    p->AddChild(1); // full
    EXPECT_EQ(p->children.size(), 1u);

    // The vertex-space flag unchanged leaves the vertices as they are.
    const std::vector<float> before = c->vertexData;
    int map[10];
    std::copy(c->m_dataMap, c->m_dataMap + 10, map);
    model->SetMeshMapFromId(1, map);
    EXPECT_EQ(c->vertexData, before);
    // MeshCenter moves the origin by minus the offset and leaves the vertices.
    float offset[3] = {1, 2, 3};
    // Saved before the call because offset is both input and output: MeshCenter replaces it with
    // the new origin.
    const float origin[3] = {c->coordSys[0], c->coordSys[1], c->coordSys[2]};
    model->MeshCenter(1, offset);
    EXPECT_FLOAT_EQ(offset[0], origin[0] - 1);
    EXPECT_FLOAT_EQ(offset[1], origin[1] - 2);
    EXPECT_FLOAT_EQ(offset[2], origin[2] - 3);
    EXPECT_EQ(c->vertexData, before);

    int outMap[10], outEffect[10];
    char parentName[32];
    // The result is the mesh index, or -1 for an unknown name. A hit also selects the mesh and
    // fills in the name of its parent, "body" being the default name of a MeshSpec.
    EXPECT_EQ(model->GetMeshFromName("arm", outMap, outEffect, parentName), 1);
    EXPECT_STREQ(parentName, "body");
    EXPECT_EQ(model->selectedMesh, 1);
    EXPECT_EQ(model->GetMeshFromName("none", outMap, outEffect, parentName), -1);
}

TEST_F(MeshFiles, SlotsPastTheControlArrayReadZeroAndAreNotWritten)
{
    // The mesh translates x by control value 10; the array given holds 4
    // values inside a larger buffer, so a read or write past its end would
    // touch the buffer's other values.
    MeshSpec s;
    s.local = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    s.dataMap[0] = 1;
    s.dataMap[1] = 10;
    write("far.m3d", oneTriangle(s).data);
    double buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), 7.0);
    SimModel model;
    root = new osg::Group;
    model.create(const_cast<char*>(folder.c_str()), const_cast<char*>("far.m3d"), root, box, buffer, 4);
    ASSERT_EQ(model.loaded, 1);
    // This is what the file asks for, 10 + 1, and does not depend on the 4 values supplied. A
    // caller can use it to size the array.
    EXPECT_EQ(model.controlValueCount(), 11);
    // buffer[10] holds 7, so a result of 0 shows that the given length was respected.
    EXPECT_DOUBLE_EQ(model.GetCtrlVal(0, 1), 0.0);
    EXPECT_TRUE(model.meshes[0]->transform->getMatrix().getTrans() == osg::Vec3d(0, 0, 0));
    model.SetCtrlVal(0, 1, -1.0);
    EXPECT_DOUBLE_EQ(buffer[10], 7.0);

    // An array as long as the model asks for is used whole.
    model.setControlValues(buffer, model.controlValueCount());
    // The matrix is checked after a render, which poses the mesh with the new array: x becomes
    // buffer[10], which is 7.
    model.render(box, 0);
    EXPECT_TRUE(model.meshes[0]->transform->getMatrix().getTrans() == osg::Vec3d(7, 0, 0));
    model.SetCtrlVal(0, 1, -1.0);
    EXPECT_DOUBLE_EQ(buffer[10], -1.0);
    // A null array counts as having no values, even with a length of 5.
    model.setControlValues(nullptr, 5);
    EXPECT_DOUBLE_EQ(model.GetCtrlVal(0, 1), 0.0);
}

TEST_F(MeshFiles, FlagMinusOneDrawsAtTheIdentityAndCyclesEnd)
{
    MeshSpec s;
    // A turned frame with an origin off zero, so that a wrongly applied frame could not pass for
    // the identity.
    s.local = {0, 1, 0, -1, 0, 0, 0, 0, 1, 7, 8, 9};
    s.dataMap[1] = 0; // translation slot, but vertices in model space
    write("plain.m3d", oneTriangle(s).data);
    // Not zero, so that a translation applied in spite of the flag would show in the matrix.
    values[0] = 50;
    auto model = read("plain.m3d");
    ASSERT_EQ(model->loaded, 1);
    EXPECT_TRUE(model->meshes[0]->transform->getMatrix().isIdentity());

    // Mesh 0 lists 1, mesh 1 lists 0: the posing stops at the cycle.
    Bytes b;
    b.put(int32_t(0)).put(int32_t(2));
    MeshSpec a;
    a.children = {1};
    a.materialIndex = -1;
    mesh(b, a);
    MeshSpec c;
    c.parent = 0;
    c.children = {0};
    c.materialIndex = -1;
    mesh(b, c);
    write("cycle.m3d", b.data);
    model = read("cycle.m3d");
    EXPECT_EQ(model->loaded, 1);
    // Each mesh is drawn once. A mesh listing itself is refused, but this longer loop loads, so
    // the posing has to break it to keep the scene graph free of cycles.
    EXPECT_EQ(countGeodes(root.get()), 2u);
}

TEST_F(MeshFiles, DeepChainsLoadUpToTheCapAndAreRefusedBeyond)
{
    // One parent/child chain of n meshes, each with its triangle.
    const auto chain = [](int n) {
        Bytes b;
        b.put(int32_t(0)).put(int32_t(n));
        for (int i = 0; i < n; ++i) {
            MeshSpec m;
            // Mesh 0 gets -1 and becomes the root of the chain; the last mesh lists no child.
            m.parent = i - 1;
            if (i + 1 < n) {
                m.children = {i + 1};
            }
            m.materialIndex = -1;
            mesh(b, m);
        }
        return b;
    };
    // The depth counts meshes, the root included: a chain of exactly maxDepth meshes loads and one
    // more is refused. The chain of 20000 must be turned away as cleanly as the one just past the
    // cap.
    struct Case
    {
        int meshes;
        bool loads;
    } cases[] = {{SimModel::maxDepth, true}, {SimModel::maxDepth + 1, false}, {20000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meshes);
        write("chain.m3d", chain(c.meshes).data);
        auto model = read("chain.m3d");
        EXPECT_EQ(model->loaded, c.loads ? 1 : 0);
        EXPECT_EQ(countGeodes(root.get()), c.loads ? unsigned(c.meshes) : 0u);
        // The reason must mention the depth exactly when the chain is refused, so a refusal for
        // some other cause fails the test.
        EXPECT_EQ(model->refusal.find("levels deep") != std::string::npos, !c.loads) << model->refusal;
    }
}
