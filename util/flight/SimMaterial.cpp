/*
 * Holds one material, moves it to and from its fixed binary record and makes the texture that
 * SimMesh draws with. Reading and writing go through the fields in the same order, so a change in
 * readDat needs the same change in writeM3d, which writeDat also uses after its text dump. The
 * static name table lets meshes turn a material name into an index and back.
 */
#include "SimMaterial.h"

#include <cstring>
#include <osgDB/ReadFile>
#include <osgDB/Registry>

char SimMaterialNames::names[SimMaterialNames::capacity][32];
int SimMaterialNames::count = 0;

// Compares at most 32 bytes, the size of a table entry. An empty table gives 0, which is then the
// count.
int SimMaterialNames::indexOf(const char* name)
{
    for (int i = 0; i < count; ++i) {
        if (std::strncmp(names[i], name, 32) == 0) {
            return i;
        }
    }
    return count;
}

namespace {
void setColour(float* c, float r, float g, float b, float a)
{
    c[0] = r;
    c[1] = g;
    c[2] = b;
    c[3] = a;
}

template <class T>
bool readValues(FILE* file, T* out, size_t n)
{
    return std::fread(out, sizeof(T), n, file) == n;
}

// Requires a NUL within the 32 bytes, because the names are later used as C strings by strcmp,
// fprintf and the path in create.
bool readName(FILE* file, char* out)
{
    return readValues(file, out, 32) && std::memchr(out, '\0', 32) != nullptr;
}
} // namespace

SimMaterial::SimMaterial() : power(10.0f), used(0), textureRefId(0)
{
    setColour(ambient, 0, 0, 0, 1);
    setColour(diffuse, 0, 0, 0, 1);
    setColour(specular, 0, 0, 0, 1);
    setColour(emission, 0, 0, 0, 0);
    std::memset(name, 0, sizeof(name));
    std::memset(texture, 0, sizeof(texture));
    std::strcpy(name, "default1");
    std::strcpy(texture, "null");
}

// The chain stops at the first short read, so after a false result the earlier fields already hold
// new values. The sizes are 32 + 4 * 16 + 4 + 32 + 4 = 136 bytes.
bool SimMaterial::readDat(FILE* file)
{
    return readName(file, name) && readValues(file, ambient, 4) && readValues(file, diffuse, 4) &&
           readValues(file, specular, 4) && readValues(file, emission, 4) && readValues(file, &power, 1) &&
           readName(file, texture) && readValues(file, &textureRefId, 1);
}

void SimMaterial::writeM3d(FILE* file) const
{
    std::fwrite(name, 1, 32, file);
    std::fwrite(ambient, sizeof(float), 4, file);
    std::fwrite(diffuse, sizeof(float), 4, file);
    std::fwrite(specular, sizeof(float), 4, file);
    std::fwrite(emission, sizeof(float), 4, file);
    std::fwrite(&power, sizeof(float), 1, file);
    std::fwrite(texture, 1, 32, file);
    const int32_t id = textureRefId;
    std::fwrite(&id, sizeof(id), 1, file);
}

void SimMaterial::writeDat(FILE* file, FILE* log) const
{
    std::fprintf(log, "name=%s\n", name);
    std::fprintf(log, "ambient=%f,%f,%f,%f\n", ambient[0], ambient[1], ambient[2], ambient[3]);
    std::fprintf(log, "diffuse=%f,%f,%f,%f\n", diffuse[0], diffuse[1], diffuse[2], diffuse[3]);
    std::fprintf(log, "specutor=%f,%f,%f,%f\n", specular[0], specular[1], specular[2], specular[3]);
    std::fprintf(log, "emition=%f,%f,%f,%f \npower=%f\n", emission[0], emission[1], emission[2], emission[3], power);
    std::fprintf(log, "texture=%s textuerefid=%d\n", texture, textureRefId);
    writeM3d(file);
}

void SimMaterial::create(const char* folder)
{
    // SimMesh takes this pointer when it builds geometry, so create has to run before the meshes
    // are built.
    textureObject = new osg::Texture2D;
    // "null" names no image: the texture stays without one, as for a missing file.
    if (std::strcmp(texture, "null") != 0) {
        // No separator is added, so the folder has to end in one: "models/" and "a.png" give
        // "models/a.png".
        const std::string path = std::string(folder ? folder : "") + texture;
        osg::ref_ptr<osg::Image> image = osgDB::readRefImageFile(path, osgDB::Registry::instance()->getOptions());
        if (image.valid()) {
            textureObject->setImage(image.get());
        }
    }
    textureObject->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR);
    textureObject->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
    textureObject->setWrap(osg::Texture::WRAP_S, osg::Texture::CLAMP_TO_BORDER);
    textureObject->setWrap(osg::Texture::WRAP_T, osg::Texture::CLAMP_TO_BORDER);
    textureObject->setBorderColor(osg::Vec4d(1, 1, 1, 1));
    textureObject->dirtyTextureParameters();
}
