#pragma once
// A model file of the binary mesh format (.m3d) the flight models read, made
// by a test: its materials, then its meshes, each with its control value map,
// its vertices and at most one face group of triangles.
#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvia_test {

class MeshFile
{
public:
    struct Material
    {
        std::string name;
        std::array<float, 4> ambient{}, diffuse{}, specular{}, emission{};
        float power = 0.0f;
        std::string texture = "null";
    };

    struct Mesh
    {
        std::string name;
        // Which control values drive the mesh's ten motions (-1: none).
        std::array<int32_t, 10> controlMap{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
        // Position, normal and texture coordinates of each vertex.
        std::vector<std::array<float, 8>> vertices;
        // The triangles of one face group of material 0; none when empty.
        std::vector<uint16_t> triangles;
    };

    std::vector<Material> materials;
    std::vector<Mesh> meshes;

    // True when the whole file was written.
    bool write(const QString& path) const;
};

} // namespace quorvia_test
