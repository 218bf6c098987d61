/*
 * Checks how a PBR material gets its values, from plain arguments or from a glTF material, and how
 * it hands them to the shader. Small helpers build tinygltf parameters and one-texel images, the
 * constructor turns them into factors and cached textures, and GL queries read back what use()
 * sent. The shader has to be current before use(), and the uniform readers query whichever program
 * is current. Shaders, textures and materials pass through the shared Resources caches, whose
 * sizes show what was shared, and a log capture shows which input was reported.
 */
#include "systems/render-engine/materials/PBRMaterial.hpp"

#include "Resources.hpp"
#include "Runtime.hpp"
#include "components/MaterialComponent.hpp"
#include "systems/render-engine/materials/shaders/PBRShader.hpp"
#include "systems/render-engine/textures/GLTFTexture.hpp"

#include "CaseName.hpp"
#include "GLContext.hpp"
#include "GLTFModels.hpp"
#include "GlmPrinters.hpp"
#include "LogCapture.hpp"
#include "RenderHarness.hpp"
#include "TestDrawing.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <gmock/gmock.h>
#include <tiny_gltf.h>

#include <cmath>
#include <functional>

using namespace gl;
using ZORVA::Engine::PBRShader;
using ZORVA::Engine::Resources;
using ZORVA::RenderCore::GLTFTexture;
using ZORVA::RenderCore::PBRMaterial;
using ZORVA::RenderCore::Texture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A texture-info parameter {"index": index}.
tinygltf::Parameter textureInfo(double index)
{
    tinygltf::Parameter parameter;
    // Stored as a double, as tinygltf keeps JSON numbers, which lets the cases below pass indices
    // such as 0.5 or 1e20.
    parameter.json_double_value["index"] = index;
    return parameter;
}

// Stands for a JSON array. The length is up to the caller, so arrays that are too short for a
// colour can be built as well.
tinygltf::Parameter numbers(std::vector<double> values)
{
    tinygltf::Parameter parameter;
    parameter.number_array = std::move(values);
    return parameter;
}

tinygltf::Parameter number(double value)
{
    tinygltf::Parameter parameter;
    parameter.number_value = value;
    // Marks the number as really given; a number_value of 0 alone would look the same as a
    // parameter without one.
    parameter.has_number_value = true;
    return parameter;
}

// A decoded 1 x 1 RGBA image.
tinygltf::Image texel(glm::u8vec4 value)
{
    tinygltf::Image image;
    image.width = 1;
    image.height = 1;
    image.component = 4;
    image.bits = 8;
    // One byte per channel, so width * height * component = 4 bytes, which is what the sizes above
    // promise.
    image.image = {value.r, value.g, value.b, value.a};
    return image;
}

// The sRGB decoding curve: a straight piece near black and a power curve above it. The two meet at
// 0.04045, where both give about 0.0031.
float sRGBToLinear(float value)
{
    return value <= 0.04045f ? value / 12.92f : std::pow((value + 0.055f) / 1.055f, 2.4f);
}

class MaterialTest : public ZORVA::Testing::CachedResourcesTest {
protected:
    // Accepts the format with or without alpha. The casts are needed because the query returns an
    // integer while the GL constants have an enum type of their own.
    static bool isSRGB(const Texture& texture)
    {
        const GLint format = ZORVA::Testing::textureInternalFormat(texture.id);
        return format == static_cast<GLint>(GL_SRGB) || format == static_cast<GLint>(GL_SRGB_ALPHA);
    }

    // Not the negation of isSRGB: a format outside both pairs fails both checks, so each test
    // names the one it needs.
    static bool isLinear(const Texture& texture)
    {
        const GLint format = ZORVA::Testing::textureInternalFormat(texture.id);
        return format == static_cast<GLint>(GL_RGB) || format == static_cast<GLint>(GL_RGBA);
    }

    // Reads from the program that is current, so the material's shader must be in use first. The
    // start value -99 is sent by no test and stays visible if the query writes nothing.
    static GLint intUniform(GLint location)
    {
        GLint value = -99;
        glGetUniformiv(static_cast<GLuint>(ZORVA::RenderCore::Shader::currentProgram), location, &value);
        return value;
    }

    static float floatUniform(GLint location)
    {
        float value = -99.0f;
        glGetUniformfv(static_cast<GLuint>(ZORVA::RenderCore::Shader::currentProgram), location, &value);
        return value;
    }

    static glm::vec3 vec3Uniform(GLint location)
    {
        glm::vec3 value(-99.0f);
        // The query writes three consecutive floats starting at x.
        glGetUniformfv(static_cast<GLuint>(ZORVA::RenderCore::Shader::currentProgram), location, &value.x);
        return value;
    }

    // The indexed query reads the binding of a unit without activating it. Switching units here
    // would spoil the checks on which unit use() leaves active.
    static GLuint boundTexture(int unit)
    {
        GLint name = 0;
        glGetIntegeri_v(GL_TEXTURE_BINDING_2D, static_cast<GLuint>(unit), &name);
        return static_cast<GLuint>(name);
    }

    // A glTF material of a file that only the test has, parsed by tinygltf as the importer does,
    // whose images (relative URIs) are those of the textured box sample.
    static tinygltf::Model parseModel(const std::string& json)
    {
        tinygltf::TinyGLTF loader;
        tinygltf::Model model;
        std::string error;
        std::string warning;
        const std::string directory = ZORVA::Testing::testDataPath("gltf/BoxTextured");
        // The directory is the base for the relative image URIs in the JSON text. A failure throws
        // because ASSERT macros return void and can't be used in a function that returns a model.
        if (!loader.LoadASCIIFromString(&model, &error, &warning, json.c_str(), static_cast<unsigned>(json.size()), directory)) {
            throw std::runtime_error("test material over " + directory + " does not load: " + error);
        }
        return model;
    }

    // Declared ahead of the log capture, so it is built first and destroyed last.
    ZORVA::Engine::Runtime runtime;
    ZORVA::Testing::LogCapture log{"logger"};
};

// ---- the value form ----

TEST_F(MaterialTest, ValueFormTakesMetallicBeforeRoughness)
{
    // Metallic and roughness are both floats, so swapping them would compile without a word; 0 and
    // 0.6 differ to make it show.
    const PBRMaterial material(glm::vec3(0.2f), 0.0f, 0.6f);
    EXPECT_EQ(material.albedo, glm::vec3(0.2f));
    EXPECT_FLOAT_EQ(material.metallic, 0.0f);
    EXPECT_FLOAT_EQ(material.roughness, 0.6f);
    EXPECT_FLOAT_EQ(material.reflection, 0.0f);
    EXPECT_EQ(material.emission, glm::vec3(0.0f));
    EXPECT_EQ(material.albedoTexture, nullptr);
    EXPECT_EQ(material.metallicRoughnessTexture, nullptr);
    EXPECT_EQ(material.normalTexture, nullptr);
    EXPECT_EQ(material.emissionTexture, nullptr);
    EXPECT_EQ(material.polygonMode, GL_FILL);
    // Each texture kind has a fixed unit from 1 to 4, and unit 0 stays out of it. The use tests
    // below rely on these numbers when they prepare and check the bindings.
    EXPECT_EQ(std::vector<int>({material.albedoSlot.unit, material.metallicRoughnessSlot.unit, material.normalSlot.unit,
                                material.emissionSlot.unit}),
              std::vector<int>({1, 2, 3, 4}));
}

// Two materials with different values must still end up with one program. Since they share its
// uniforms, what one sends stays there until the next use() overwrites it.
TEST_F(MaterialTest, EveryMaterialSharesTheCachedPBRProgramAndReadsItsLocations)
{
    const PBRMaterial first(glm::vec3(1.0f), 1.0f, 1.0f);
    const PBRMaterial second(glm::vec3(0.5f), 0.0f, 0.5f);
    ASSERT_NE(first.shader, nullptr);
    EXPECT_EQ(first.shader, second.shader);
    EXPECT_EQ(first.shader, Resources::loadShader<PBRShader>());
    // Two constructors and one explicit load leave a single entry, so the later ones found the
    // first one's shader.
    EXPECT_EQ(Resources::shaders.size(), 1u);

    const GLuint program = first.shader->program;
    const std::vector<std::pair<GLint, const char*>> locations = {
        {first.albedoLocation, "material.albedo"},
        {first.roughnessLocation, "material.roughness"},
        {first.metallicLocation, "material.metallic"},
        {first.emissionLocation, "material.emission"},
        {first.reflectionLocation, "material.reflection"},
        {first.useWatermeshAnimationLocation, "useWatermeshAnimation"},
        {first.albedoSlot.samplerLocation, "albedoTexture"},
        {first.albedoSlot.flagLocation, "useAlbedoTexture"},
        {first.metallicRoughnessSlot.samplerLocation, "metallicRoughnessTexture"},
        {first.metallicRoughnessSlot.flagLocation, "useMetallicRoughnessTexture"},
        {first.normalSlot.samplerLocation, "normalTexture"},
        {first.normalSlot.flagLocation, "useNormalTexture"},
        {first.emissionSlot.samplerLocation, "emissionTexture"},
        {first.emissionSlot.flagLocation, "useEmissionTexture"},
    };
    for (const auto& [location, name] : locations) {
        // A name that the program doesn't have gives -1 on both sides, so equality alone would
        // pass. This check has to come with it.
        EXPECT_NE(location, -1) << name;
        EXPECT_EQ(location, glGetUniformLocation(program, name)) << name;
    }
}

// Loading a key without constructor arguments gives the default material. The second load returns
// the same object and not a fresh one, so a change through one pointer is seen by all holders of
// that key.
TEST_F(MaterialTest, CachedDefaultIsOneSharedMaterial)
{
    const auto glow = Resources::loadMaterial<PBRMaterial>("ParticleGlow");
    EXPECT_EQ(glow->albedo, glm::vec3(0.8f));
    EXPECT_FLOAT_EQ(glow->metallic, 0.0f);
    EXPECT_FLOAT_EQ(glow->roughness, 0.5f);
    glow->emission = glm::vec3(4.0f, 2.0f, 1.0f);
    EXPECT_EQ(Resources::loadMaterial<PBRMaterial>("ParticleGlow")->emission, glm::vec3(4.0f, 2.0f, 1.0f));
}

TEST_F(MaterialTest, ComponentFactoryGivesTheComponentItsOwnMaterial)
{
    EXPECT_EQ(ZORVA::Engine::MaterialComponent().material, nullptr);
    const auto component = ZORVA::Engine::createMaterialComponent(glm::vec3(0.1f, 0.2f, 0.3f), 0.4f, 0.7f);
    const auto material = std::dynamic_pointer_cast<PBRMaterial>(component->material);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->albedo, glm::vec3(0.1f, 0.2f, 0.3f));
    EXPECT_FLOAT_EQ(material->metallic, 0.4f);
    EXPECT_FLOAT_EQ(material->roughness, 0.7f);
    // The factory bypasses the material cache, so changing the material of one component can't
    // alter another's.
    EXPECT_TRUE(Resources::materials.empty());
}

// ---- the glTF form, from the sample models ----

TEST_F(MaterialTest, FactorsOfEverySampleSphereMaterialAreRead)
{
    const tinygltf::Model model = ZORVA::Testing::loadSampleModel("gltf/MetalRoughSpheresNoTextures/MetalRoughSpheresNoTextures.gltf");
    // Keeps the loop from passing on a model with too few materials to prove anything.
    ASSERT_GT(model.materials.size(), 4u);
    for (const tinygltf::Material& gltf : model.materials) {
        const PBRMaterial material(gltf, model, "spheres.gltf");
        // tinygltf's own reading of the same members (with glTF's defaults) is the reference.
        const std::vector<double>& colour = gltf.pbrMetallicRoughness.baseColorFactor;
        // Both sides narrow the same doubles to float, so they can be compared exactly.
        EXPECT_EQ(material.albedo, glm::vec3(glm::dvec3(colour[0], colour[1], colour[2]))) << gltf.name;
        EXPECT_FLOAT_EQ(material.metallic, static_cast<float>(gltf.pbrMetallicRoughness.metallicFactor)) << gltf.name;
        EXPECT_FLOAT_EQ(material.roughness, static_cast<float>(gltf.pbrMetallicRoughness.roughnessFactor)) << gltf.name;
        EXPECT_EQ(material.emission, glm::vec3(0.0f)) << gltf.name;
        EXPECT_EQ(material.albedoTexture, nullptr) << gltf.name;
    }
    // The model has no textures, so nothing may be uploaded, and a missing texture is not worth a
    // message.
    EXPECT_TRUE(Resources::textures.empty());
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(MaterialTest, TexturedBoxGetsItsBaseColourTextureAsSRGB)
{
    const tinygltf::Model model = ZORVA::Testing::loadSampleModel("gltf/BoxTextured/BoxTextured.gltf");
    const PBRMaterial material(model.materials[0], model, "BoxTextured.gltf");
    ASSERT_NE(material.albedoTexture, nullptr);
    EXPECT_TRUE(isSRGB(*material.albedoTexture));
    // No "baseColorFactor" and no "roughnessFactor": glTF's defaults.
    EXPECT_EQ(material.albedo, glm::vec3(1.0f));
    // The 0 comes from the file, as glTF's own default for metallic is 1.
    EXPECT_FLOAT_EQ(material.metallic, 0.0f);
    EXPECT_FLOAT_EQ(material.roughness, 1.0f);
    EXPECT_EQ(material.metallicRoughnessTexture, nullptr);
    EXPECT_EQ(material.normalTexture, nullptr);
    EXPECT_EQ(material.emissionTexture, nullptr);
}

TEST_F(MaterialTest, MaterialsOfOneImageShareItsTexture)
{
    const tinygltf::Model model = ZORVA::Testing::loadSampleModel("gltf/CesiumMilkTruck/CesiumMilkTruck.gltf");
    std::map<std::string, std::shared_ptr<PBRMaterial>> byName;
    for (const tinygltf::Material& gltf : model.materials) {
        // The key joins a model prefix with the material's name; the arguments after the key go to
        // the constructor.
        byName[gltf.name] = Resources::loadMaterial<PBRMaterial>("truck::material::" + gltf.name, gltf, model, "truck.gltf");
    }
    ASSERT_NE(byName.at("truck")->albedoTexture, nullptr);
    // Compares pointers: the body and the wheels use the same image, so the second material has to
    // find the first one's upload.
    EXPECT_EQ(byName.at("truck")->albedoTexture, byName.at("wheels")->albedoTexture);
    EXPECT_EQ(byName.at("glass")->albedoTexture, nullptr);
    // The expected value is rounded to seven decimals, hence the small tolerance.
    EXPECT_NEAR(byName.at("glass")->albedo.g, 0.0405063f, 1e-6f);
    EXPECT_EQ(Resources::textures.size(), 1u);
}

TEST_F(MaterialTest, FiveTexturesColourAsSRGBDataAsLinearOcclusionUnread)
{
    // Every texture names image 0: colour and emission share the sRGB upload, metallic-roughness
    // and normal the linear one; the occlusion texture is not read.
    const tinygltf::Model model = parseModel(R"({
        "asset": {"version": "2.0"}, "scenes": [], "nodes": [], "accessors": [], "buffers": [], "bufferViews": [],
        "images": [{"uri": "CesiumLogoFlat.png"}],
        "textures": [{"source": 0}, {"source": 0}, {"source": 0}, {"source": 0}, {"source": 0}],
        "materials": [{
            "name": "all",
            "pbrMetallicRoughness": {
                "baseColorFactor": [0.5, 0.25, 1.0, 0.3], "baseColorTexture": {"index": 0},
                "metallicFactor": 0.75, "roughnessFactor": 0.125, "metallicRoughnessTexture": {"index": 1}
            },
            "normalTexture": {"index": 2, "scale": 0.5},
            "occlusionTexture": {"index": 3},
            "emissiveTexture": {"index": 4},
            "emissiveFactor": [1.0, 0.5, 0.25],
            "extras": {"prop": 3}
        }]
    })");
    ASSERT_EQ(model.materials.size(), 1u);
    const PBRMaterial material(model.materials[0], model, "all.gltf");

    // The fourth factor, 0.3, is dropped, because the material's albedo has three components.
    EXPECT_EQ(material.albedo, glm::vec3(0.5f, 0.25f, 1.0f));
    EXPECT_FLOAT_EQ(material.metallic, 0.75f);
    EXPECT_FLOAT_EQ(material.roughness, 0.125f);
    EXPECT_EQ(material.emission, glm::vec3(1.0f, 0.5f, 0.25f));
    // The reflection is taken from "prop" in the extras, which is no standard glTF member.
    EXPECT_FLOAT_EQ(material.reflection, 3.0f);
    ASSERT_NE(material.albedoTexture, nullptr);
    ASSERT_NE(material.metallicRoughnessTexture, nullptr);
    EXPECT_TRUE(isSRGB(*material.albedoTexture));
    EXPECT_TRUE(isLinear(*material.metallicRoughnessTexture));
    EXPECT_EQ(material.emissionTexture, material.albedoTexture);
    EXPECT_EQ(material.normalTexture, material.metallicRoughnessTexture);
    // Five textures over one image give two uploads, one per colour space. A cache that looked at
    // the image alone would hand the normal map the sRGB copy, and its data would be decoded as if
    // it were colour.
    EXPECT_EQ(Resources::textures.size(), 2u);
    EXPECT_THAT(log.texts(), IsEmpty());
}

// ---- the glTF form, edge cases ----

struct GLTFMaterialCase {
    const char* name;
    // Writes just the keys that the case is about into an otherwise empty glTF material, so each
    // other value has to come from its default.
    std::function<void(tinygltf::Material&)> fill;
    glm::vec3 albedo;
    float metallic;
    float roughness;
    // Expected from extras.prop, and 0 when that is missing or not a number.
    float reflection;
    glm::vec3 emission;
};

// GoogleTest finds this by argument type and prints the case by name in its messages; otherwise it
// would dump the bytes of the struct.
void PrintTo(const GLTFMaterialCase& materialCase, std::ostream* out)
{
    *out << materialCase.name;
}

class GLTFMaterialValues : public MaterialTest, public ::testing::WithParamInterface<GLTFMaterialCase> {};

TEST_P(GLTFMaterialValues, ReadsTheValueOrTheKeysDefault)
{
    // The model stays empty, as none of these cases names a texture.
    tinygltf::Model model;
    tinygltf::Material gltf;
    GetParam().fill(gltf);
    const PBRMaterial material(gltf, model, "values.gltf");
    EXPECT_EQ(material.albedo, GetParam().albedo);
    EXPECT_FLOAT_EQ(material.metallic, GetParam().metallic);
    EXPECT_FLOAT_EQ(material.roughness, GetParam().roughness);
    EXPECT_FLOAT_EQ(material.reflection, GetParam().reflection);
    EXPECT_EQ(material.emission, GetParam().emission);
    EXPECT_EQ(material.albedoTexture, nullptr);
    // Short arrays and unusable extras are replaced by the default without a message, unlike the
    // bad texture indices further down.
    EXPECT_THAT(log.texts(), IsEmpty());
}

// White, the default base colour of glTF.
const glm::vec3 one(1.0f);
// Black, the default emission of glTF.
const glm::vec3 zero(0.0f);

// After the fill function come albedo, metallic, roughness, reflection and emission. The fills use
// the parameter maps: metallic-roughness keys go into values and the other keys into
// additionalValues, and a key put in the wrong map would read as absent. A "prop" of 2.75 gives 2,
// while the text "2" gives 0.
INSTANTIATE_TEST_SUITE_P(
    MaterialTest, GLTFMaterialValues,
    ::testing::Values(
        GLTFMaterialCase{"emptyMaterial", [](tinygltf::Material&) {}, one, 1, 1, 0, zero},
        GLTFMaterialCase{"alphaIsDropped",
                         [](tinygltf::Material& m) { m.values["baseColorFactor"] = numbers({0.5, 0.25, 1.0, 0.3}); },
                         {0.5f, 0.25f, 1.0f}, 1, 1, 0, zero},
        GLTFMaterialCase{"shortBaseColourGivesTheDefault",
                         [](tinygltf::Material& m) { m.values["baseColorFactor"] = numbers({0.5, 0.25}); }, one, 1, 1, 0, zero},
        GLTFMaterialCase{"shortEmissionGivesNone",
                         [](tinygltf::Material& m) { m.additionalValues["emissiveFactor"] = numbers({2.0}); }, one, 1, 1, 0, zero},
        GLTFMaterialCase{"factors",
                         [](tinygltf::Material& m) {
                             // 0.25 and 0.75 differ from each other and from the default 1, so
                             // neither a swap nor an ignored key would pass.
                             m.values["metallicFactor"] = number(0.25);
                             m.values["roughnessFactor"] = number(0.75);
                             // Factors above 1 must come through unclamped.
                             m.additionalValues["emissiveFactor"] = numbers({2.0, 3.0, 4.0});
                         },
                         one, 0.25f, 0.75f, 0, {2.0f, 3.0f, 4.0f}},
        GLTFMaterialCase{"prop", [](tinygltf::Material& m) { m.extras = tinygltf::Value(tinygltf::Value::Object{{"prop", tinygltf::Value(2)}}); },
                         one, 1, 1, 2, zero},
        GLTFMaterialCase{"otherExtras", [](tinygltf::Material& m) { m.extras = tinygltf::Value(tinygltf::Value::Object{{"other", tinygltf::Value(1)}}); },
                         one, 1, 1, 0, zero},
        GLTFMaterialCase{"fractionalPropIsTruncated",
                         [](tinygltf::Material& m) { m.extras = tinygltf::Value(tinygltf::Value::Object{{"prop", tinygltf::Value(2.75)}}); },
                         one, 1, 1, 2, zero},
        GLTFMaterialCase{"textPropGivesNone",
                         [](tinygltf::Material& m) { m.extras = tinygltf::Value(tinygltf::Value::Object{{"prop", tinygltf::Value(std::string("2"))}}); },
                         one, 1, 1, 0, zero},
        GLTFMaterialCase{"extrasThatAreNoObject", [](tinygltf::Material& m) { m.extras = tinygltf::Value(5); }, one, 1, 1, 0, zero}),
    ZORVA::Testing::CaseName());

struct GLTFTextureIndexCase {
    const char* name;
    // Put under all four texture keys, so each key has to check its index for itself.
    tinygltf::Parameter info;
    // A texture info without an index counts as no texture and stays silent; an index that names
    // nothing is reported.
    bool logged;
};

void PrintTo(const GLTFTextureIndexCase& indexCase, std::ostream* out)
{
    *out << indexCase.name;
}

class GLTFTextureIndex : public MaterialTest, public ::testing::WithParamInterface<GLTFTextureIndexCase> {};

TEST_P(GLTFTextureIndex, OutsideTheModelsTexturesGivesNoTexture)
{
    tinygltf::Model model;
    // The one image and the one texture are valid, so a null texture below can only come from the
    // index.
    model.images = {texel({255, 0, 0, 255})};
    model.textures.resize(1);
    model.textures[0].source = 0;
    tinygltf::Material gltf;
    // The name is part of the expected message, together with the file name given to the
    // constructor.
    gltf.name = "broken";
    gltf.values["baseColorTexture"] = GetParam().info;
    gltf.values["metallicRoughnessTexture"] = GetParam().info;
    gltf.additionalValues["emissiveTexture"] = GetParam().info;
    gltf.additionalValues["normalTexture"] = GetParam().info;

    const PBRMaterial material(gltf, model, "broken.gltf");
    EXPECT_EQ(material.albedoTexture, nullptr);
    EXPECT_EQ(material.metallicRoughnessTexture, nullptr);
    EXPECT_EQ(material.emissionTexture, nullptr);
    EXPECT_EQ(material.normalTexture, nullptr);
    EXPECT_TRUE(Resources::textures.empty());
    if (GetParam().logged) {
        // One message for each of the four keys. The size is asserted first because the next line
        // reads element 0, which belongs to the base colour as the first key handled.
        ASSERT_EQ(log.texts().size(), 4u);
        EXPECT_THAT(log.texts()[0], ::testing::StartsWith("Material \"broken\" of broken.gltf: \"baseColorTexture\" names texture "));
    } else {
        EXPECT_THAT(log.texts(), IsEmpty());
    }
}

// The list has one texture, so 1 is the first index past it. 0.5 would become the valid index 0 if
// it were merely truncated, and 1e20 doesn't fit an int, so the range has to be checked before the
// conversion.
INSTANTIATE_TEST_SUITE_P(MaterialTest, GLTFTextureIndex,
                         ::testing::Values(GLTFTextureIndexCase{"noIndex", tinygltf::Parameter(), false},
                                           GLTFTextureIndexCase{"pastTheList", textureInfo(1), true},
                                           GLTFTextureIndexCase{"negative", textureInfo(-2), true},
                                           GLTFTextureIndexCase{"fractional", textureInfo(0.5), true},
                                           GLTFTextureIndexCase{"beyondInt", textureInfo(1e20), true}),
                         ZORVA::Testing::CaseName());

TEST_F(MaterialTest, TextureWithoutImageGivesNoTexture)
{
    tinygltf::Model model;
    model.textures.resize(1); // its source is -1
    tinygltf::Material gltf;
    // Index 0 exists, so this passes the index check and fails one step later, at the texture's
    // missing source.
    gltf.values["baseColorTexture"] = textureInfo(0);
    const PBRMaterial material(gltf, model, "noimage.gltf");
    EXPECT_EQ(material.albedoTexture, nullptr);
    EXPECT_EQ(log.texts().size(), 1u);
}

// ---- use ----

class MaterialUse : public MaterialTest {
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        // A texture name of its own makes an untouched unit recognisable; with 0, a unit that
        // use() had unbound would look the same as one it left alone.
        glGenTextures(1, &sentinel);
        for (int unit = 1; unit <= 4; ++unit) {
            // The casts are there because GL constants have an enum type without arithmetic, and
            // the unit number has to be added to it.
            glActiveTexture(static_cast<GLenum>(static_cast<unsigned>(GL_TEXTURE0) + unit));
            glBindTexture(GL_TEXTURE_2D, sentinel);
        }
        // Leaves a unit active that the material doesn't use, so finding unit 0 active afterwards
        // proves that use() put it there.
        glActiveTexture(GL_TEXTURE7);
    }

    void TearDown() override
    {
        // Both switches are static and so apply to every material. A test that turned them off
        // would otherwise change the ones after it.
        PBRMaterial::normalTexturesEnabled = true;
        PBRMaterial::emissionTexturesEnabled = true;
        glDeleteTextures(1, &sentinel);
        MaterialTest::TearDown();
    }

    // A material with four distinct one-texel textures.
    std::shared_ptr<PBRMaterial> texturedMaterial()
    {
        // The four colours differ, so each image becomes a texture of its own and a mix-up between
        // slots shows in the bindings.
        model.images = {texel({255, 0, 0, 255}), texel({0, 255, 0, 255}), texel({0, 0, 255, 255}), texel({9, 9, 9, 255})};
        model.textures.resize(4);
        tinygltf::Material gltf;
        for (int i = 0; i < 4; ++i) {
            model.textures[static_cast<std::size_t>(i)].source = i;
        }
        // Textures 0 to 3 go to the slots in the order of their units, 1 to 4.
        gltf.values["baseColorTexture"] = textureInfo(0);
        gltf.values["metallicRoughnessTexture"] = textureInfo(1);
        gltf.additionalValues["normalTexture"] = textureInfo(2);
        gltf.additionalValues["emissiveTexture"] = textureInfo(3);
        return std::make_shared<PBRMaterial>(gltf, model, "use.gltf");
    }

    tinygltf::Model model;
    // Deleting name 0 is ignored by GL, so teardown works even if setup never created the texture.
    GLuint sentinel = 0;
};

TEST_F(MaterialUse, WithoutTexturesSendsValuesClearsTheFlagsAndBindsNothing)
{
    PBRMaterial material(glm::vec3(0.1f, 0.2f, 0.3f), 0.4f, 0.6f);
    material.emission = glm::vec3(5.0f, 6.0f, 7.0f);
    material.reflection = 0.9f;
    // Makes the program current, because glUniform calls write to the current program and not to
    // one named in the call.
    material.shader->use();
    glUniform1i(material.useWatermeshAnimationLocation, 1);
    for (const auto* slot : {&material.albedoSlot, &material.metallicRoughnessSlot, &material.normalSlot, &material.emissionSlot}) {
        // All flags start at 1, as if a textured material had been drawn before, so the zeros
        // below must have been written by use() itself.
        glUniform1i(slot->flagLocation, 1);
    }

    material.use();

    EXPECT_EQ(vec3Uniform(material.albedoLocation), glm::vec3(0.1f, 0.2f, 0.3f));
    EXPECT_FLOAT_EQ(floatUniform(material.roughnessLocation), 0.6f);
    EXPECT_FLOAT_EQ(floatUniform(material.metallicLocation), 0.4f);
    EXPECT_EQ(vec3Uniform(material.emissionLocation), glm::vec3(5.0f, 6.0f, 7.0f));
    EXPECT_FLOAT_EQ(floatUniform(material.reflectionLocation), 0.9f);
    EXPECT_EQ(intUniform(material.useWatermeshAnimationLocation), 0);
    for (const auto* slot : {&material.albedoSlot, &material.metallicRoughnessSlot, &material.normalSlot, &material.emissionSlot}) {
        EXPECT_EQ(intUniform(slot->flagLocation), 0) << "unit " << slot->unit;
        // The sentinel is still bound: an absent texture is switched off by its flag, and its unit
        // is not touched.
        EXPECT_EQ(boundTexture(slot->unit), sentinel) << "unit " << slot->unit;
    }
    EXPECT_EQ(ZORVA::Testing::activeTextureUnit(), GL_TEXTURE0);
}

TEST_F(MaterialUse, WithTexturesSetsFlagsAndSamplersAndBindsEachOnItsUnit)
{
    const auto material = texturedMaterial();
    material->shader->use();
    material->use();

    // Pairs each slot with the texture it should show, so that a binding on a neighbouring slot's
    // unit is caught.
    const std::vector<std::pair<const ZORVA::RenderCore::TextureSlot*, Texture*>> slots = {
        {&material->albedoSlot, material->albedoTexture.get()},
        {&material->metallicRoughnessSlot, material->metallicRoughnessTexture.get()},
        {&material->normalSlot, material->normalTexture.get()},
        {&material->emissionSlot, material->emissionTexture.get()},
    };
    for (const auto& [slot, texture] : slots) {
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(intUniform(slot->flagLocation), 1) << "unit " << slot->unit;
        // A sampler uniform holds the number of the texture unit, not the name of the texture.
        EXPECT_EQ(intUniform(slot->samplerLocation), slot->unit);
        EXPECT_EQ(boundTexture(slot->unit), texture->id) << "unit " << slot->unit;
    }
    EXPECT_EQ(ZORVA::Testing::activeTextureUnit(), GL_TEXTURE0);
}

TEST_F(MaterialUse, DisabledNormalAndEmissionTexturesCountAsAbsent)
{
    const auto material = texturedMaterial();
    // Switched off after the material was built, so the textures are loaded and use() has to
    // consult the switches on each call.
    PBRMaterial::normalTexturesEnabled = false;
    PBRMaterial::emissionTexturesEnabled = false;
    material->shader->use();
    material->use();

    EXPECT_EQ(intUniform(material->normalSlot.flagLocation), 0);
    EXPECT_EQ(intUniform(material->emissionSlot.flagLocation), 0);
    EXPECT_EQ(boundTexture(3), sentinel);
    EXPECT_EQ(boundTexture(4), sentinel);
    // The two switches must leave the base colour alone.
    EXPECT_EQ(intUniform(material->albedoSlot.flagLocation), 1);
    EXPECT_EQ(boundTexture(1), material->albedoTexture->id);
}

TEST_F(MaterialUse, GeometryPassDecodesColourTexturesFromSRGBAndReadsDataTexturesLinearly)
{
    // One texel of 188 is 0.737 as stored and 0.503 decoded from sRGB.
    model.images = {texel({188, 188, 188, 255}), texel({0, 188, 188, 255})};
    model.textures.resize(2);
    model.textures[0].source = 0;
    model.textures[1].source = 1;
    tinygltf::Material gltf;
    gltf.values["baseColorTexture"] = textureInfo(0);
    // glTF keeps roughness in green and metallic in blue, which is why both are 188 in this texel
    // while its red is 0.
    gltf.values["metallicRoughnessTexture"] = textureInfo(1);
    gltf.additionalValues["emissiveTexture"] = textureInfo(0);
    // A factor of 2 shows that texture and factor are multiplied: 2 * 0.503 = 1.006.
    gltf.additionalValues["emissiveFactor"] = numbers({2.0, 2.0, 2.0});
    PBRMaterial material(gltf, model, "draw.gltf");

    // Floating-point attachments keep values above 1, such as that emission, which a normalised
    // format would clamp. The order matters: attachment 2 receives albedo and roughness,
    // attachment 3 emission and metallic.
    ZORVA::Testing::TestFramebuffer target(4, 4, {GL_RGBA32F, GL_RGB16F, GL_RGBA16F, GL_RGBA16F, GL_RG32F}, true);
    ZORVA::Testing::UniformBlocks blocks;
    blocks.setScreen(4, 4);
    blocks.setCamera(glm::mat4(1.0f), glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    const ZORVA::Testing::FullScreenQuad quad;
    target.clear(glm::vec4(0.0f));
    material.shader->use();
    material.shader->setModelMatrix(glm::mat4(1.0f));
    material.use();
    quad.draw();

    const float decoded = sRGBToLinear(188.0f / 255.0f);
    const float stored = 188.0f / 255.0f;
    const glm::vec4 albedoRoughness = target.pixel(2, 2, 2);
    const glm::vec4 emissionMetallic = target.pixel(3, 2, 2);
    // Decoded and stored values lie 0.23 apart, over a hundred times the tolerance, so a texture
    // read in the wrong colour space can't slip through.
    EXPECT_NEAR(albedoRoughness.r, decoded, 2e-3f);
    // Roughness and metallic sit in the alpha channels and must equal the stored value, since
    // their factors default to 1.
    EXPECT_NEAR(albedoRoughness.a, stored, 2e-3f);
    // The tolerance is doubled along with the value.
    EXPECT_NEAR(emissionMetallic.r, 2.0f * decoded, 4e-3f);
    EXPECT_NEAR(emissionMetallic.a, stored, 2e-3f);
}

} // namespace
