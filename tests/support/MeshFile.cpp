/*
 * Writes materials and then meshes as raw values one after another, each list preceded by its
 * count. Numbers go out in the machine's own byte order, and nothing is padded because each field
 * is written separately.
 */
#include "MeshFile.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace quorvia_test {

namespace {

// A name in its fixed field of 32 bytes.
std::array<char, 32> field(const std::string& text)
{
    std::array<char, 32> out{};
    // At most 31 bytes are copied, so the last one stays zero: a name of 40 characters loses its
    // final 9.
    std::memcpy(out.data(), text.data(), std::min(text.size(), out.size() - 1));
    return out;
}

} // namespace

bool MeshFile::write(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const auto put = [&file](const void* p, size_t n) { file.write(static_cast<const char*>(p), qint64(n)); };
    const auto putInt = [&put](int32_t v) { put(&v, 4); };
    const auto putShort = [&put](uint16_t v) { put(&v, 2); };

    putInt(int32_t(materials.size()));
    // Each material takes 136 bytes: two names of 32, four colours of 16, the power and the id.
    for (const Material& m : materials) {
        put(field(m.name).data(), 32);
        put(m.ambient.data(), 16);
        put(m.diffuse.data(), 16);
        put(m.specular.data(), 16);
        put(m.emission.data(), 16);
        put(&m.power, 4);
        put(field(m.texture).data(), 32);
        putInt(0); // texture reference id
    }

    putInt(int32_t(meshes.size()));
    for (const Mesh& m : meshes) {
        put(field(m.name).data(), 32);
        const float frame[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        put(frame, sizeof(frame));
        const float cs[6] = {};
        put(cs, sizeof(cs));
        put(m.controlMap.data(), sizeof(int32_t) * m.controlMap.size());
        for (int i = 0; i < 10; ++i) // the effects: none
            putInt(-1);
        putInt(-1); // no parent
        putInt(0);  // no children
        // The count has 16 bits, so a mesh can hold at most 65535 vertices.
        putShort(uint16_t(m.vertices.size()));
        for (const auto& v : m.vertices)
            put(v.data(), sizeof(float) * v.size());
        if (m.triangles.empty()) {
            putInt(0); // no face groups
            continue;
        }
        putInt(1); // one face group
        putInt(0); // of material 0
        // The count is of triangles while the list holds indices: six indices are written as 2.
        // The list's length must be a multiple of three.
        putShort(uint16_t(m.triangles.size() / 3));
        put(m.triangles.data(), sizeof(uint16_t) * m.triangles.size());
    }
    file.close();
    // Closing writes out what is still buffered, so the error is read after it.
    return file.error() == QFile::NoError;
}

} // namespace quorvia_test
