/*
 * Loads a mesh model from a binary file, or converts one from lists the host built, and poses it
 * in an OSG scene. Both paths go through begin, fill the materials and meshes arrays, call render
 * with build 1 and then set loaded. Positions in those arrays are the identifiers everywhere:
 * parents, children, face group materials and the editing calls index into them. The editing calls
 * change the stored objects in place, steered by state kept between calls: selectedMesh, newParent
 * and allMeshes. SimMaterialNames lies outside the model, and each begin resets its count.
 */
#include "SimModel.h"

#include <algorithm>
#include <cstring>
#include <osg/Notify>
#include <set>

namespace {
// Each minimum starts above its maximum, so the first point that widens the box sets both: x = 5
// turns 1e9 and -1e9 into 5 and 5.
const float kEmptyBox[6] = {1e9f, -1e9f, 1e9f, -1e9f, 1e9f, -1e9f};

// Copies text into a fixed field; false when it does not fit with its NUL.
bool copyField(char* out, size_t size, const std::string& text)
{
    // A field of 256 bytes takes 255 characters at most. When the text is longer, out keeps what
    // it held.
    if (text.size() + 1 > size) {
        return false;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}
} // namespace

SimModel::SimModel()
    : materialCount(0), meshCount(0), ctrlVals(nullptr), loaded(0), selectedMesh(-1), newParent(-1), allMeshes(0)
{
    std::memset(folder, 0, sizeof(folder));
    std::memset(path, 0, sizeof(path));
}

// The model owns what the host puts in the import lists as well as what it read itself, so the
// host must not delete those objects.
SimModel::~SimModel()
{
    // Lists and arrays may hold the same objects: free each once.
    std::set<SimMaterial*> mats(materialList.begin(), materialList.end());
    mats.insert(materials.begin(), materials.end());
    for (SimMaterial* m : mats) {
        delete m;
    }
    std::set<SimMesh*> all(meshList.begin(), meshList.end());
    all.insert(meshes.begin(), meshes.end());
    for (SimMesh* m : all) {
        delete m;
    }
}

// After write3d the arrays point at the same objects as the import lists, so deleting without the
// lookup would leave the lists with dangling pointers. Null entries, left when read stops part
// way, are harmless to delete.
void SimModel::clearArrays()
{
    // Objects only the arrays hold (read ones) go; the import lists keep theirs.
    const std::set<SimMaterial*> keepMats(materialList.begin(), materialList.end());
    for (SimMaterial* m : materials) {
        if (!keepMats.count(m)) {
            delete m;
        }
    }
    const std::set<SimMesh*> keepMeshes(meshList.begin(), meshList.end());
    for (SimMesh* m : meshes) {
        if (!keepMeshes.count(m)) {
            delete m;
        }
    }
    materials.clear();
    meshes.clear();
    materialCount = 0;
    meshCount = 0;
}

// Only the pointer is kept, so the host's array must outlive its use here. Pointer and count
// change together: a count of 0 or less drops the pointer, and a null pointer forces the count to
// 0.
void SimModel::setControlValues(double* values, int count)
{
    ctrlVals = count > 0 ? values : nullptr;
    ctrlCount = ctrlVals ? count : 0;
}

// Joins dir and file with nothing between them, so dir must bring its own trailing separator. A
// null box, root, dir or file is accepted.
bool SimModel::begin(const char* dir, const char* file, osg::ref_ptr<osg::Group> root, float* box, double* values,
                     int count)
{
    rootGroup = root;
    setControlValues(values, count);
    SimMaterialNames::count = 0;
    if (box) {
        std::copy(std::begin(kEmptyBox), std::end(kEmptyBox), box);
    }
    modelTransform = new osg::MatrixTransform;
    if (rootGroup.valid()) {
        rootGroup->addChild(modelTransform.get());
    }
    const std::string d = dir ? dir : "";
    if (!copyField(folder, sizeof(folder), d) || !copyField(path, sizeof(path), d + (file ? file : ""))) {
        OSG_WARN << "Mesh model: the path " << d << (file ? file : "") << " is longer than 255 characters" << std::endl;
        return false;
    }
    return true;
}

// Mesh nodes are built only after read and checkHierarchy have both passed, so a refusal just has
// to drop the arrays and reset the name count.
void SimModel::create(char* dir, char* file, osg::ref_ptr<osg::Group> root, float* box, double* values, int count)
{
    if (!begin(dir, file, root, box, values, count)) {
        return;
    }
    FILE* in = std::fopen(path, "rb");
    if (!in) {
        return;
    }
    std::fseek(in, 0, SEEK_END);
    const long size = std::ftell(in);
    std::fseek(in, 0, SEEK_SET);
    std::string why;
    refusal.clear();
    // The && matters: after a failed read the arrays may still hold null entries, which
    // checkHierarchy would dereference.
    const bool ok = read(in, size, why) && checkHierarchy(why);
    std::fclose(in);
    if (!ok) {
        OSG_WARN << "Mesh model " << path << " refused: " << why << std::endl;
        refusal = why;
        clearArrays();
        SimMaterialNames::count = 0;
        return;
    }
    for (SimMesh* mesh : meshes) {
        if (mesh->m_parent != -1) {
            mesh->GetReMatrix();
        }
    }
    render(box, 1);
    loaded = 1;
}

// Expects a 4-byte material count, the material records, a 4-byte mesh count and the mesh records.
// It stops at the first problem with the reason in why, leaving partly filled arrays for create to
// clear.
bool SimModel::read(FILE* in, long size, std::string& why)
{
    const auto left = [in, size] { return size - std::ftell(in); };
    int32_t m = 0;
    if (std::fread(&m, 4, 1, in) != 1) {
        why = "the file ends before the material count";
        return false;
    }
    // Tested before the array is sized, so a false count cannot cause a huge allocation. Dividing
    // the bytes left, rather than multiplying the count, cannot overflow.
    if (m < 0 || m > SimMaterialNames::capacity || m > left() / SimMaterial::recordSize) {
        why = "material count " + std::to_string(m) + " out of range";
        return false;
    }
    // The null entries let clearArrays run after a failure at any record.
    materials.assign(size_t(m), nullptr);
    materialCount = m;
    for (int i = 0; i < m; ++i) {
        materials[i] = new SimMaterial;
        if (!materials[i]->readDat(in)) {
            why = "material " + std::to_string(i) + " is damaged";
            return false;
        }
        if (std::strlen(folder) + std::strlen(materials[i]->texture) > 255) {
            why = "the texture path of material " + std::to_string(i) + " is longer than 255 characters";
            return false;
        }
        materials[i]->create(folder);
        std::memcpy(SimMaterialNames::names[i], materials[i]->name, 32);
        // The count grows with each stored name, so it never covers an entry that this file has
        // not filled yet.
        SimMaterialNames::count = i + 1;
    }
    int32_t n = 0;
    if (std::fread(&n, 4, 1, in) != 1) {
        why = "the file ends before the mesh count";
        return false;
    }
    // A mesh record takes at least 192 + 2 + 4 bytes.
    if (n < 0 || n > left() / 198) {
        // With 1000 bytes left, 1000 / 198 gives 5, so a count of 6 ends here.
        why = "mesh count " + std::to_string(n) + " out of range";
        return false;
    }
    meshes.assign(size_t(n), nullptr);
    meshCount = n;
    for (int i = 0; i < n; ++i) {
        meshes[i] = new SimMesh;
        meshes[i]->SetChildrenNum(n);
        // left() is evaluated anew for each mesh, so a record is measured against what the earlier
        // ones left over.
        if (!meshes[i]->readDat(in, n, left())) {
            why = "mesh " + std::to_string(i) + " is damaged or breaks a limit";
            return false;
        }
        meshes[i]->rootGroup = rootGroup;
        meshes[i]->index = i;
        meshes[i]->owner = this;
    }
    return true;
}

// Indexes by child number without a range test, relying on readDat having refused indices outside
// the mesh count.
bool SimModel::checkHierarchy(std::string& why) const
{
    // Every child names this mesh as its parent at most once over all lists.
    std::vector<int> listedBy(meshes.size(), -1);
    for (size_t p = 0; p < meshes.size(); ++p) {
        for (int c : meshes[p]->children) {
            // If meshes 0 and 2 both list mesh 4, the second finds listedBy[4] at 0 instead of -1
            // and the file is refused.
            if (listedBy[c] != -1 || c == int(p)) {
                why = "mesh " + std::to_string(c) + " is listed as a child twice or of itself";
                return false;
            }
            listedBy[c] = int(p);
        }
    }
    // Level by level from the meshes drawn first: a chain deeper than the
    // cap is refused, since the scene graph's own traversals recurse per level.
    std::vector<char> seen(meshes.size(), 0);
    std::vector<int> level;
    for (size_t i = 0; i < meshes.size(); ++i) {
        if (meshes[i]->m_parent == -1) {
            level.push_back(int(i));
            seen[i] = 1;
        }
    }
    // Depth 1 holds the meshes without a parent. A chain of 256 meshes passes, while one of 257
    // still has a mesh in level at depth 257 and is refused.
    for (int depth = 1; !level.empty(); ++depth) {
        if (depth > maxDepth) {
            why = "its meshes are nested more than " + std::to_string(maxDepth) + " levels deep";
            return false;
        }
        std::vector<int> next;
        for (int p : level) {
            for (int c : meshes[size_t(p)]->children) {
                // A mesh enters a level once only, so the walk ends even when a child list leads
                // back to a mesh already visited.
                if (!seen[size_t(c)]) {
                    seen[size_t(c)] = 1;
                    next.push_back(c);
                }
            }
        }
        level.swap(next);
    }
    return true;
}

// Writes the same order of counts and records that read expects, then shows the result as create
// does. Only materials named by some face group are written, and they are renumbered without gaps.
void SimModel::write3d(char* dir, char* file, osg::ref_ptr<osg::Group> root, float* box, double* values, int count)
{
    if (!begin(dir, file, root, box, values, count)) {
        return;
    }
    FILE* out = std::fopen(path, "wb");
    FILE* log = std::fopen("log.txt", "w");
    if (!out || !log) {
        if (out) {
            std::fclose(out);
        }
        if (log) {
            std::fclose(log);
        }
        return;
    }
    // Must come before the arrays are refilled from the import lists. Objects that are still in
    // those lists survive it.
    clearArrays();
    for (SimMesh* mesh : meshList) {
        for (const _FaceMatInfo* group : mesh->faceGroupList) {
            for (SimMaterial* mat : materialList) {
                // The search stops at the first material of that name, so a later one with the
                // same name is not marked by this group.
                if (std::strncmp(mat->name, group->materialName, 32) == 0) {
                    mat->used = 1;
                    break;
                }
            }
        }
    }
    const int32_t used = int32_t(
        std::count_if(materialList.begin(), materialList.end(), [](const SimMaterial* m) { return m->used == 1; }));
    std::fwrite(&used, 4, 1, out);
    if (used > 0) {
        SimMaterialNames::count = std::min<int>(used, SimMaterialNames::capacity);
        materialCount = used;
        std::fprintf(log, "iMaterialArrNum=%d\n", used);
        int c = 0;
        for (SimMaterial* mat : materialList) {
            if (mat->used != 1) {
                continue;
            }
            materials.push_back(mat);
            // The number is set before the record is written. With three materials of which the
            // first and third are used, they get 0 and 1.
            mat->textureRefId = c;
            // Materials past the table's capacity are still written and created, but their names
            // do not enter the table.
            if (c < SimMaterialNames::capacity) {
                std::memcpy(SimMaterialNames::names[c], mat->name, 32);
            }
            mat->writeDat(out, log);
            mat->create(folder);
            ++c;
        }
    }
    const int32_t n = int32_t(meshList.size());
    std::fwrite(&n, 4, 1, out);
    meshCount = n;
    int i = 0;
    for (SimMesh* mesh : meshList) {
        meshes.push_back(mesh);
        mesh->writeDat(out, log);
        mesh->rootGroup = rootGroup;
        mesh->index = i++;
        mesh->owner = this;
    }
    render(box, 1);
    loaded = 1;
    std::fclose(log);
    std::fclose(out);
}

// Starts only at meshes without a parent, because each mesh's render goes on to its children.
// Calling it for the others too would pose them twice.
void SimModel::render(float* box, int build)
{
    for (SimMesh* mesh : meshes) {
        if (mesh && mesh->m_parent == -1) {
            mesh->render(rootGroup, box, selectedMesh, build);
        }
    }
    // selectedMesh is set by GetMeshFromName and starts at -1, which leaves modelTransform as it
    // is.
    if (selectedMesh >= 0 && selectedMesh < int(meshes.size()) && modelTransform.valid()) {
        modelTransform->setMatrix(meshes[selectedMesh]->localMatrix());
    }
}

// The bounds test lets a mesh slot name an index the host's array does not have, including -1 for
// an unused slot.
double SimModel::controlValue(int i) const
{
    return ctrlVals && i >= 0 && i < ctrlCount ? ctrlVals[i] : 0.0;
}

// If the highest index in slots 1 to 6 of any mesh is 7, the result is 8. With every slot at -1 it
// is 0.
int SimModel::controlValueCount() const
{
    int highest = -1;
    for (const SimMesh* mesh : meshes) {
        for (int slot = 1; slot <= 6; ++slot) {
            highest = std::max<int>(highest, mesh->m_dataMap[slot]);
        }
    }
    return highest + 1;
}

double SimModel::GetCtrlVal(int mesh, int slot) const
{
    if (slot < 1 || slot > 6 || mesh < 0 || mesh >= int(meshes.size()) || meshes[mesh]->m_dataMap[slot] == -1) {
        return 0.0;
    }
    return controlValue(meshes[mesh]->m_dataMap[slot]);
}

// Writes into the host's own array. A bad mesh or slot, or an index outside the array, is ignored
// silently.
void SimModel::SetCtrlVal(int mesh, int slot, double value)
{
    if (slot < 1 || slot > 6 || mesh < 0 || mesh >= int(meshes.size()) || meshes[mesh]->m_dataMap[slot] < 0 ||
        meshes[mesh]->m_dataMap[slot] >= ctrlCount || !ctrlVals) {
        return;
    }
    ctrlVals[meshes[mesh]->m_dataMap[slot]] = value;
}

// out takes 17 floats, four each for ambient, diffuse, specular and emission and then power, and
// texture takes 32 bytes. When no name matches, the result is -1 and the outputs stay untouched.
int SimModel::GetMatFromName(const char* name, float* out, char* texture, int* id) const
{
    for (size_t i = 0; i < materials.size(); ++i) {
        const SimMaterial* m = materials[i];
        if (std::strncmp(m->name, name, 32) != 0) {
            continue;
        }
        std::copy(m->ambient, m->ambient + 4, out);
        std::copy(m->diffuse, m->diffuse + 4, out + 4);
        std::copy(m->specular, m->specular + 4, out + 8);
        std::copy(m->emission, m->emission + 4, out + 12);
        out[16] = m->power;
        std::memcpy(texture, m->texture, 32);
        *id = m->textureRefId;
        return int(i);
    }
    return -1;
}

// Reads the same 17 floats that GetMatFromName fills. A texture name is cut to 31 characters, and
// create runs last so that it sees the new values. Returns 0 on success and 1 for a bad index.
int SimModel::SetMatFromName(int material, const float* in, const char* texture, int id)
{
    if (material < 0 || material >= int(materials.size())) {
        return 1;
    }
    SimMaterial* m = materials[material];
    std::copy(in, in + 4, m->ambient);
    std::copy(in + 4, in + 8, m->diffuse);
    std::copy(in + 8, in + 12, m->specular);
    std::copy(in + 12, in + 16, m->emission);
    m->power = in[16];
    m->textureRefId = id;
    std::strncpy(m->texture, texture, 31);
    m->texture[31] = '\0';
    m->create(folder);
    return 0;
}

// A lookup that also selects: the mesh found becomes selectedMesh, which render uses next. map and
// effect take ten integers each, and parentName takes 32 bytes.
int SimModel::GetMeshFromName(const char* name, int* map, int* effect, char* parentName)
{
    for (size_t i = 0; i < meshes.size(); ++i) {
        SimMesh* mesh = meshes[i];
        if (std::strncmp(mesh->name, name, 32) != 0) {
            continue;
        }
        std::copy(mesh->m_dataMap, mesh->m_dataMap + 10, map);
        std::copy(mesh->m_iEffect, mesh->m_iEffect + 10, effect);
        selectedMesh = int(i);
        if (mesh->m_parent >= 0 && mesh->m_parent < int(meshes.size())) {
            std::memcpy(parentName, meshes[mesh->m_parent]->name, 32);
        } else {
            std::strcpy(parentName, "NULL");
        }
        return int(i);
    }
    return -1;
}

void SimModel::GetMeshLocalOrig(int mesh, float* out) const
{
    std::copy(meshes[mesh]->coordSys, meshes[mesh]->coordSys + 6, out);
}

int SimModel::GetMeshMatNum(int mesh) const
{
    return int(meshes[mesh]->faceGroups.size());
}

int SimModel::GetMeshMatName(int mesh, int group, char* out) const
{
    const int material = meshes[mesh]->faceGroups[group]->materialIndex;
    if (material >= 0 && material < int(materials.size())) {
        std::memcpy(out, materials[material]->name, 32);
    } else {
        out[0] = '\0';
    }
    return 1;
}

// Returns 0 when the name is found and 1 when it is not, in which case the group keeps its
// material. mesh and group must be valid indices.
int SimModel::SetMeshMatName(int mesh, int group, const char* name)
{
    for (size_t i = 0; i < materials.size(); ++i) {
        if (std::strncmp(materials[i]->name, name, 32) == 0) {
            meshes[mesh]->faceGroups[group]->materialIndex = int32_t(i);
            return 0;
        }
    }
    return 1;
}

// With allMeshes set, mesh is ignored and the ten values go to every mesh.
int SimModel::SetMeshEffectFromId(int mesh, const int* effect)
{
    for (size_t i = 0; i < meshes.size(); ++i) {
        if (allMeshes || int(i) == mesh) {
            std::copy(effect, effect + 10, meshes[i]->m_iEffect);
        }
    }
    return 0;
}

int SimModel::SetMeshMapFromId(int mesh, const int* map)
{
    for (size_t i = 0; i < meshes.size(); ++i) {
        if (!allMeshes && int(i) != mesh) {
            continue;
        }
        SimMesh* m = meshes[i];
        // Compared before the copy below, which overwrites the old entry 0. Only a switch between
        // -1 and 1 updates the vertex data.
        if (m->m_dataMap[0] == -1 && map[0] == 1) {
            m->updateVectexData(1);
        } else if (m->m_dataMap[0] == 1 && map[0] == -1) {
            m->updateVectexData(0);
        }
        std::copy(map, map + 10, m->m_dataMap);
    }
    return 1;
}

// offset is input and output: it is subtracted from the first three coordSys values, then replaced
// by those of mesh. An origin of 10 with an offset of 4 passes 6 to SetMeshSys. The write comes
// after the loop so that every mesh is shifted by the same offset.
void SimModel::MeshCenter(int mesh, float* offset)
{
    for (size_t i = 0; i < meshes.size(); ++i) {
        if (!allMeshes && int(i) != mesh) {
            continue;
        }
        SimMesh* m = meshes[i];
        const float cs[6] = {m->coordSys[0] - offset[0],
                             m->coordSys[1] - offset[1],
                             m->coordSys[2] - offset[2],
                             m->coordSys[3],
                             m->coordSys[4],
                             m->coordSys[5]};
        m->SetMeshSys(cs);
    }
    std::copy(meshes[mesh]->coordSys, meshes[mesh]->coordSys + 3, offset);
}

// Takes the middle of each mesh's bound as its new origin: limits of -2 and 6 give 2. For a single
// mesh the caller supplies cs[3] to cs[5]. With allMeshes set, each mesh keeps its own last three
// values, and only the first three of cs are written.
void SimModel::SysCenter(int mesh, float* cs)
{
    const auto centreOf = [](SimMesh* m, float* out) {
        m->GetBoundBox();
        for (int axis = 0; axis < 3; ++axis) {
            out[axis] = (m->bound[2 * axis] + m->bound[2 * axis + 1]) * 0.5f;
        }
    };
    if (!allMeshes) {
        centreOf(meshes[mesh], cs);
        meshes[mesh]->SetMeshCoordSys(cs);
        return;
    }
    for (SimMesh* m : meshes) {
        float own[6];
        centreOf(m, own);
        std::copy(m->coordSys + 3, m->coordSys + 6, own + 3);
        m->SetMeshCoordSys(own);
    }
    std::copy(meshes[mesh]->coordSys, meshes[mesh]->coordSys + 3, cs);
}

void SimModel::UpdateMeshCoordSys(int mesh, float* cs)
{
    meshes[mesh]->SetMeshCoordSys(cs);
}

void SimModel::UpdateMeshSys(int mesh, float* cs)
{
    meshes[mesh]->SetMeshSys(cs);
}

// The mesh leaves its old parent's list before it joins that of newParent, so it is not listed
// under both. A newParent out of range only detaches it.
void SimModel::AddChild(int mesh)
{
    if (mesh < 0 || mesh >= int(meshes.size())) {
        return;
    }
    SimMesh* m = meshes[mesh];
    if (m->m_parent >= 0 && m->m_parent < int(meshes.size())) {
        meshes[m->m_parent]->RemoveChild(mesh);
    }
    if (newParent >= 0 && newParent < int(meshes.size())) {
        meshes[newParent]->AddChild(mesh);
    }
}
