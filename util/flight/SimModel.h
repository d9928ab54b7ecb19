#pragma once
// A small articulated 3D model: materials and a hierarchy of named meshes,
// each posed from its frame, its parent and the host's control values.
// Read from its binary file with create, or converted from the form the
// host builds it in and written with write3d (which also leaves a text dump
// "log.txt" in the current directory). The model file is untrusted input:
// a file that breaks a limit of the format is refused whole (nothing is
// built, the loaded flag stays 0, and the log and refusal say why).
#include "SimMaterial.h"
#include "SimMesh.h"

#include <list>
#include <osg/Group>
#include <osg/MatrixTransform>
#include <osg/ref_ptr>
#include <string>
#include <vector>

class SimModel
{
public:
    // How deep meshes may nest in a file that is read.
    static constexpr int maxDepth = 256;

    SimModel();
    ~SimModel();
    SimModel(const SimModel&) = delete;
    SimModel& operator=(const SimModel&) = delete;

    // ctrlVals holds ctrlCount control values (null and 0 for none); the
    // meshes read only those, a slot past them reads 0.
    void create(char* folder, char* file, osg::ref_ptr<osg::Group> root, float* box, double* ctrlVals, int ctrlCount);
    void write3d(char* folder, char* file, osg::ref_ptr<osg::Group> root, float* box, double* ctrlVals, int ctrlCount);
    // Poses from another control array of count values from now on.
    void setControlValues(double* values, int count);

    void render(float* box, int build);

    double GetCtrlVal(int mesh, int slot) const;
    void SetCtrlVal(int mesh, int slot, double value);
    int GetMatFromName(const char* name, float* out, char* texture, int* id) const;
    int SetMatFromName(int material, const float* in, const char* texture, int id);
    int GetMeshFromName(const char* name, int* map, int* effect, char* parentName);
    void GetMeshLocalOrig(int mesh, float* out) const;
    int GetMeshMatNum(int mesh) const;
    int GetMeshMatName(int mesh, int group, char* out) const;
    int SetMeshMatName(int mesh, int group, const char* name);
    int SetMeshEffectFromId(int mesh, const int* effect);
    int SetMeshMapFromId(int mesh, const int* map);
    void MeshCenter(int mesh, float* offset);
    void SysCenter(int mesh, float* cs);
    void UpdateMeshCoordSys(int mesh, float* cs);
    void UpdateMeshSys(int mesh, float* cs);
    void AddChild(int mesh);

    // How many control values the meshes' slots use (the highest index + 1):
    // the host sizes its control array by it.
    int controlValueCount() const;
    // The control value at an index, 0 when the array has no such value.
    double controlValue(int index) const;

    osg::ref_ptr<osg::Group> rootGroup;
    std::list<SimMaterial*> materialList; // import form
    std::list<SimMesh*> meshList;         // import form
    std::vector<SimMaterial*> materials;
    int materialCount;
    std::vector<SimMesh*> meshes;
    int meshCount;
    osg::ref_ptr<osg::MatrixTransform> modelTransform;
    char folder[256];
    char path[256];
    double* ctrlVals;  // set with its length through setControlValues
    int ctrlCount = 0; // values in ctrlVals
    int loaded;
    int selectedMesh;
    int newParent;
    int allMeshes;
    // Why the last file read was refused, empty when it loaded.
    std::string refusal;

private:
    // Steps shared by reading and writing; false when the paths are too long.
    bool begin(const char* folder, const char* file, osg::ref_ptr<osg::Group> root, float* box, double* ctrlVals,
               int ctrlCount);
    bool read(FILE* file, long size, std::string& why);
    bool checkHierarchy(std::string& why) const;
    void clearArrays();
};
