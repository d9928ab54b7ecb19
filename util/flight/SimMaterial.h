#pragma once
// One material of a mesh model: colours, specular power, a name and a
// texture file name relative to the model folder. The record is 136 bytes
// in the model file (little-endian, names in fixed 32-byte fields).
#include <cstdio>
#include <osg/Texture2D>
#include <osg/ref_ptr>

class SimMaterial
{
public:
    SimMaterial();

    // One record at the file's position; false when the file ends early or
    // a name lacks its terminating NUL (the record is then unusable).
    bool readDat(FILE* file);
    // One record in the reader's layout.
    void writeM3d(FILE* file) const;
    // Dumps the material to the log, then writes its record.
    void writeDat(FILE* file, FILE* log) const;
    // (Re)makes the texture object from folder + texture name.
    void create(const char* folder);

    float ambient[4];
    float diffuse[4];
    float specular[4];
    float emission[4];
    float power;
    char name[32];
    char texture[32];
    int used;
    int textureRefId;
    osg::ref_ptr<osg::Texture2D> textureObject;

    static constexpr int recordSize = 136;
};

// The process-wide material-name table: the names of the model being read
// or written, by material index.
struct SimMaterialNames
{
    static constexpr int capacity = 128;
    static char names[capacity][32];
    static int count;
    // The index of the first equal name among the table's count, or the count.
    static int indexOf(const char* name);
};
