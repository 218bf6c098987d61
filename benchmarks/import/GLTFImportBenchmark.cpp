// The glTF importer on a large generated scene, beside tinygltf's bare parse of the same file.
// The scene (about 3 000 nodes, 300 000 triangles in 3 000 meshes with positions, normals,
// texture coordinates and 16-bit indices, 16 materials of which 8 have colour textures and 4
// metallic-roughness textures, one animation over the group nodes, a camera and lights) is
// written into a temporary directory when the program starts and removed when it ends.
// Import covers parsing, reading the accessors, uploading meshes and textures and building the
// entities; between iterations the caches of meshes, materials, textures and models are
// emptied (not the shader programs: those are built once per program run, not per scene).
// The aim is an import within 1.3 times the bare parse. Under Mesa's software renderer it
// takes 1.6 to 1.9 times: the texture mipmaps are generated on the CPU (about 4 ms per
// 512 x 512 image, 12 images) and each of the 3 000 mesh uploads costs about 10 us, against
// about 10 ms for the importer's own walk (BM_ImportSceneFromCache).
// Needs an OpenGL 4.5 context: run it under a display, e.g. tests/support/run-test.sh.

#include "Entity.hpp"
#include "Resources.hpp"
#include "Runtime.hpp"
#include "SystemManager.hpp"
#include "resource-loader/GLTFLoader.hpp"
#include "systems/WindowSystem.hpp"
#include "systems/render-engine/materials/shaders/PBRShader.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <stb_image_write.h>
#include <tiny_gltf.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using nlohmann::json;
using namespace ZORVA::Engine;

namespace {

// Generates one glTF scene on disk and times three ways of loading it: tinygltf alone, a full
// import with empty caches, and an import served from filled caches. The first call of bench()
// sets up the engine, the folder, the scene files and the shader; later calls reuse them.
// SceneWriter::write builds the JSON tree while add packs the vertex, index and key data into one
// buffer. The indices that tie nodes, meshes, materials, textures and accessors together follow
// from the order of insertion, so reordering one part means adjusting those that refer to it.
constexpr int groups = 60;
constexpr int nodesPerGroup = 50;
constexpr int gridColumns = 10; // quads along x
constexpr int gridRows = 5;     // quads along y: 100 triangles per mesh
constexpr int materialCount = 16;
constexpr int colourTextures = 8;
constexpr int dataTextures = 4;
constexpr int textureSize = 512;

// One instance writes one scene: binary, accessors and views only grow and are not reset between
// calls. The folder must exist beforehand.
class SceneWriter {
public:
    explicit SceneWriter(const std::filesystem::path& directory)
        : folder(directory)
    {
    }

    std::string write()
    {
        json document = {{"asset", {{"version", "2.0"}}}, {"scene", 0}};
        json nodes = json::array();
        json meshes = json::array();
        json rootChildren = json::array();
        // Root has to be node 0, because the scene list, the children assignment below and the
        // node formula in animation() all count from it.
        nodes.push_back({{"name", "Root"}});
        for (int g = 0; g < groups; ++g) {
            // The index is taken before the push, so it is the group's own. Each group takes 51
            // places, itself and its 50 tiles: the groups sit at 1, 52, 103 and so on.
            const int group = static_cast<int>(nodes.size());
            rootChildren.push_back(group);
            nodes.push_back({{"name", "Group" + std::to_string(g)}, {"translation", {g * 12.0, 0.0, 0.0}}});
            json children = json::array();
            for (int n = 0; n < nodesPerGroup; ++n) {
                const int mesh = static_cast<int>(meshes.size());
                // Materials repeat every 16 meshes across group borders: the first tile of group 1
                // is mesh 50 and gets material 2.
                meshes.push_back(gridMesh(mesh, (g * nodesPerGroup + n) % materialCount));
                children.push_back(static_cast<int>(nodes.size()));
                // A tile is 10 wide and 1 high, so steps of 1 in y stack the tiles edge to edge,
                // and the group step of 12 in x leaves a gap of 2. The rotation is the identity
                // quaternion, with w last.
                nodes.push_back({{"name", "Tile" + std::to_string(n)},
                                 {"mesh", mesh},
                                 {"translation", {0.0, n * 1.0, 0.0}},
                                 {"rotation", {0.0, 0.0, 0.0, 1.0}}});
            }
            // The group was copied into the array before its tiles existed, so the finished list
            // is attached through its index.
            nodes[static_cast<std::size_t>(group)]["children"] = children;
        }
        nodes.push_back({{"name", "Camera"}, {"camera", 0}, {"translation", {0.0, 5.0, 40.0}}});
        nodes.push_back({{"name", "Sun"}, {"extensions", {{"KHR_lights_punctual", {{"light", 0}}}}}});
        nodes.push_back({{"name", "Lamp"}, {"extensions", {{"KHR_lights_punctual", {{"light", 1}}}}}});
        nodes[0]["children"] = rootChildren;
        // The scene's roots are Root and the last three nodes. With 1 + 60 * 51 + 3 = 3064 nodes
        // those are 3061 to 3063, so a node pushed after the lamp would shift the wrong ones into
        // this list.
        document["scenes"] = json::array({{{"nodes", {0, nodes.size() - 3, nodes.size() - 2, nodes.size() - 1}}}});
        document["nodes"] = nodes;
        document["meshes"] = meshes;
        document["materials"] = materials();
        document["animations"] = json::array({animation()});
        document["cameras"] = json::array({{{"type", "perspective"},
                                            {"perspective", {{"aspectRatio", 1.5}, {"yfov", 0.8}, {"znear", 0.1}, {"zfar", 1000}}}}});
        // The order of the lights matters: the Sun node refers to light 0 and the Lamp node to
        // light 1.
        document["extensions"] = {{"KHR_lights_punctual",
                                   {{"lights", json::array({{{"type", "directional"}, {"intensity", 2}},
                                                            {{"type", "point"}, {"color", {1, 0.8, 0.6}}, {"intensity", 40}}})}}}};
        document["extensionsUsed"] = json::array({"KHR_lights_punctual"});
        writeImages(document);
        // Copied only now, since gridMesh and animation() append to these arrays through add;
        // anything added later would be absent from the document, and the byte length below would
        // be too small.
        document["accessors"] = accessors;
        document["bufferViews"] = views;
        document["buffers"] = json::array({{{"uri", "scene.bin"}, {"byteLength", binary.size()}}});

        std::ofstream bin(folder / "scene.bin", std::ios::binary);
        bin.write(reinterpret_cast<const char*>(binary.data()), static_cast<std::streamsize>(binary.size()));
        const std::filesystem::path path = folder / "scene.gltf";
        // This temporary stream closes at the end of the statement and bin closes on return, so
        // both files are complete before a benchmark reads them.
        std::ofstream(path) << document.dump();
        return path.string();
    }

private:
    // Appends one array to the shared buffer with a view and an accessor of its own, and returns
    // the accessor's index. Views and accessors grow in step, so the two indices are equal.
    int add(const void* data, std::size_t size, int componentType, std::size_t count, const char* type)
    {
        // Rounds the start up to a multiple of 4, so 5 becomes 8 and 8 stays 8. This keeps floats
        // and 16-bit indices aligned as glTF demands, even if an array of odd length comes before.
        binary.resize((binary.size() + 3) / 4 * 4, 0);
        const std::size_t offset = binary.size();
        binary.resize(offset + size);
        std::memcpy(binary.data() + offset, data, size);
        views.push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}});
        accessors.push_back({{"bufferView", views.size() - 1}, {"componentType", componentType}, {"count", count}, {"type", type}});
        return static_cast<int>(accessors.size() - 1);
    }

    // Builds a sheet of 11 x 6 = 66 vertices and 300 indices, and registers its four arrays
    // through add. Vertex numbers end at 65, well within 16 bits.
    json gridMesh(int index, int material)
    {
        std::vector<float> positions;
        std::vector<float> normals;
        std::vector<float> uvs;
        std::vector<std::uint16_t> indices;
        for (int y = 0; y <= gridRows; ++y) {
            for (int x = 0; x <= gridColumns; ++x) {
                const float u = static_cast<float>(x) / gridColumns;
                const float v = static_cast<float>(y) / gridRows;
                // The relief takes the heights 0, 0.05 and 0.1 in turn. The mesh index shifts the
                // pattern, so neighbouring meshes hold different positions.
                positions.insert(positions.end(), {u * 10.0f, v, 0.05f * static_cast<float>((x + y + index) % 3)});
                normals.insert(normals.end(), {0.0f, 0.0f, 1.0f});
                uvs.insert(uvs.end(), {u, v});
            }
        }
        for (int y = 0; y < gridRows; ++y) {
            for (int x = 0; x < gridColumns; ++x) {
                // Vertices lie row by row, 11 to a row. For x = 2, y = 1 the corner is 13 and the
                // one above it 24, giving the triangles 13, 14, 24 and 14, 25, 24, both
                // counter-clockwise seen from +z, the side the normals face.
                const auto corner = static_cast<std::uint16_t>(y * (gridColumns + 1) + x);
                const auto above = static_cast<std::uint16_t>(corner + gridColumns + 1);
                indices.insert(indices.end(), {corner, static_cast<std::uint16_t>(corner + 1), above,
                                               static_cast<std::uint16_t>(corner + 1),
                                               static_cast<std::uint16_t>(above + 1), above});
            }
        }
        const std::size_t vertices = positions.size() / 3;
        const int position = add(positions.data(), positions.size() * 4, 5126, vertices, "VEC3");
        // glTF requires bounds on position accessors. They are written by hand and must follow any
        // change to the width of 10, the height of 1 or the relief of 0.1 above.
        accessors[static_cast<std::size_t>(position)]["min"] = {0.0, 0.0, 0.0};
        accessors[static_cast<std::size_t>(position)]["max"] = {10.0, 1.0, 0.1};
        const int normal = add(normals.data(), normals.size() * 4, 5126, vertices, "VEC3");
        const int uv = add(uvs.data(), uvs.size() * 4, 5126, vertices, "VEC2");
        const int index_ = add(indices.data(), indices.size() * 2, 5123, indices.size(), "SCALAR");
        return {{"name", "Grid" + std::to_string(index)},
                {"primitives",
                 json::array({{{"attributes", {{"POSITION", position}, {"NORMAL", normal}, {"TEXCOORD_0", uv}}},
                               {"indices", index_},
                               {"material", material}}})}};
    }

    static json materials()
    {
        json list = json::array();
        for (int m = 0; m < materialCount; ++m) {
            // The factors vary with m, so no two materials are alike: material 8 has green 0.75
            // and metallic 0.5.
            json pbr = {{"baseColorFactor", {1.0, 1.0 - m / 32.0, 1.0, 1.0}}, {"metallicFactor", m / 16.0}, {"roughnessFactor", 0.5}};
            if (m < colourTextures) {
                pbr["baseColorTexture"] = {{"index", m}};
            }
            if (m < dataTextures) {
                // The data textures come after the eight colour textures, so material 2 uses
                // texture 2 for colour and texture 10 here. Materials 4 to 7 have colour only, and
                // 8 to 15 no texture.
                pbr["metallicRoughnessTexture"] = {{"index", colourTextures + m}};
            }
            list.push_back({{"name", "Material" + std::to_string(m)}, {"pbrMetallicRoughness", pbr}});
        }
        return list;
    }

    json animation()
    {
        const std::vector<float> times = {0.0f, 1.0f, 2.0f};
        // Three quaternions, w last: no turn, 90 degrees and 180 degrees about y, at 0, 1 and 2
        // seconds.
        const std::vector<float> rotations = {0, 0, 0, 1, 0, 0.7071068f, 0, 0.7071068f, 0, 1, 0, 0};
        const int input = add(times.data(), times.size() * 4, 5126, times.size(), "SCALAR");
        // The count is the number of keys, 3, not the number of floats, 12.
        const int output = add(rotations.data(), rotations.size() * 4, 5126, times.size(), "VEC4");
        json channels = json::array();
        for (int g = 0; g < groups; ++g) {
            // Repeats the node order of write(): group 0 is node 1, group 1 node 52, group 59 node
            // 3010. All channels share the one sampler.
            channels.push_back({{"sampler", 0}, {"target", {{"node", 1 + g * (nodesPerGroup + 1)}, {"path", "rotation"}}}});
        }
        return {{"name", "Spin"},
                {"samplers", json::array({{{"input", input}, {"output", output}, {"interpolation", "LINEAR"}}})},
                {"channels", channels}};
    }

    void writeImages(json& document)
    {
        // The fixed seed makes the grain, and so the work of decoding it, the same in every run.
        std::mt19937 random(7);
        json images = json::array();
        json textures = json::array();
        for (int t = 0; t < colourTextures + dataTextures; ++t) {
            std::vector<unsigned char> pixels(static_cast<std::size_t>(textureSize * textureSize * 4));
            for (int y = 0; y < textureSize; ++y) {
                for (int x = 0; x < textureSize; ++x) {
                    unsigned char* p = &pixels[static_cast<std::size_t>((y * textureSize + x) * 4)];
                    // Smooth bands with some grain, so that the PNG neither explodes nor collapses.
                    p[0] = static_cast<unsigned char>((x + t * 16) & 0xff);
                    p[1] = static_cast<unsigned char>((y * 2 + t * 8) & 0xff);
                    p[2] = static_cast<unsigned char>(((x ^ y) + static_cast<int>(random() % 8)) & 0xff);
                    p[3] = 255;
                }
            }
            const std::string name = "texture" + std::to_string(t) + ".png";
            if (stbi_write_png((folder / name).string().c_str(), textureSize, textureSize, 4, pixels.data(), textureSize * 4) == 0) {
                throw std::runtime_error("Could not write " + name);
            }
            images.push_back({{"uri", name}});
            // Texture t shows image t, which lets materials() use image numbers as texture
            // indices.
            textures.push_back({{"source", t}});
        }
        document["images"] = images;
        document["textures"] = textures;
    }

    std::filesystem::path folder;
    std::vector<unsigned char> binary;
    json accessors = json::array();
    json views = json::array();
};

// The engine with its window and context, and the generated scene; made on first use, gone at exit.
class Bench {
public:
    // The random number keeps runs at the same time out of each other's folders. The window is
    // registered before the shader is loaded, because building a shader needs the context; loading
    // it here keeps that cost out of the timed loops.
    Bench()
        : folder(std::filesystem::temp_directory_path() / ("zorva-import-benchmark-" + std::to_string(std::random_device()())))
    {
        std::filesystem::create_directories(folder);
        path = SceneWriter(folder).write();
        Runtime::getSystemManager().registerSystem<WindowSystem>();
        Resources::loadShader<PBRShader>();
    }

    ~Bench()
    {
        // With an error code remove_all reports failure instead of throwing, which from a
        // destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    static void emptySceneCaches()
    {
        Resources::textures.clear();
        Resources::materials.clear();
        Resources::meshes.clear();
        Resources::models.clear();
    }

    // Declared first, so it is constructed before the constructor body asks for the system
    // manager, and destroyed after the other members.
    Runtime runtime;
    std::filesystem::path folder;
    std::string path;
};

Bench& bench()
{
    static Bench instance;
    return instance;
}

void BM_TinyGLTFBareParse(benchmark::State& state)
{
    // Fetched before the loop, so a first call that still has to build the scene is not timed.
    const std::string& path = bench().path;
    for (auto _ : state) {
        // Loader and model are new in each iteration, so freeing the parsed model is part of the
        // measured time.
        tinygltf::TinyGLTF loader;
        tinygltf::Model model;
        std::string error;
        std::string warning;
        if (!loader.LoadASCIIFromFile(&model, &error, &warning, path, tinygltf::REQUIRE_ALL)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(model.nodes.data());
    }
}

BENCHMARK(BM_TinyGLTFBareParse)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ImportScene(benchmark::State& state)
{
    const std::string& path = bench().path;
    std::size_t entities = 0;
    for (auto _ : state) {
        std::vector<std::shared_ptr<Entity>> imported = GLTFLoader::loadModel(path);
        entities = imported.size();
        state.PauseTiming();
        // Released during the pause, because the vector's own destructor would run after the timer
        // has resumed. Emptying the caches then makes the next import build everything again.
        imported.clear();
        Bench::emptySceneCaches();
        state.ResumeTiming();
    }
    state.counters["entities"] = static_cast<double>(entities);
}
BENCHMARK(BM_ImportScene)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// A second import of the same file: the model, meshes, materials and textures come from the
// caches, so this is the importer's own walk (entities, components, keys, boxes, animations).
void BM_ImportSceneFromCache(benchmark::State& state)
{
    const std::string& path = bench().path;
    // This untimed import fills the caches that the timed ones draw on.
    std::vector<std::shared_ptr<Entity>> first = GLTFLoader::loadModel(path);
    for (auto _ : state) {
        std::vector<std::shared_ptr<Entity>> imported = GLTFLoader::loadModel(path);
        benchmark::DoNotOptimize(imported.data());
        state.PauseTiming();
        imported.clear();
        state.ResumeTiming();
    }
    first.clear();
    // Leaves the caches empty, so a later run of BM_ImportScene starts cold.
    Bench::emptySceneCaches();
}
BENCHMARK(BM_ImportSceneFromCache)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
