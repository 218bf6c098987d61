#pragma once
// Skybox: the scene's background, a cube around the camera drawn with a cube map or a plain
// colour, times a brightness. A value: the render system holds one (plain grey until the
// application assigns its own) and hands the render engine its address each frame; the engine
// draws it in the skybox step and sets the cube-map uniforms on every material program before
// a material draw. Copies share the cube mesh, the cube map and the program, so no GPU object
// is owned twice; the last copy to go releases them. Needs the OpenGL context.

#include <glbinding/gl/types.h>

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

namespace ZORVA::RenderCore {

class Shader;
class SkyboxMesh;
class SkyboxTexture;

class Skybox {
public:
    // The cube map cached under name, made from the six face images (+X, -X, +Y, -Y, +Z, -Z)
    // on its first request; background (1, 1, 1). The cube map is used even if some faces did
    // not load (they stay empty).
    Skybox(const std::string& name, std::vector<std::string> facePaths);
    // No cube map: the cube is drawn in the background colour.
    explicit Skybox(glm::vec3 backgroundColor);

    // Fetches the shared skybox program and its four uniform locations.
    void initShader();

    // Draws the cube into the bound framebuffer with the depth test at GL_LEQUAL and depth
    // writes off, the cube map (if used) on unit 12. Leaves depth writes on, the depth function
    // GL_LESS, GL_TEXTURE0 active, the skybox program current and the cube's vertex array bound.
    void draw() const;

    // Sets "useSkyboxTexture" and "skyboxTexture" (unit 12) on the shader's program, which must
    // be current; binds nothing (materials sample what the last draw left on unit 12).
    void applyToShader(std::shared_ptr<Shader> target) const;

    float brightness = 1000.0f;                  // "brightness"
    std::shared_ptr<SkyboxMesh> mesh;            // 10 x 10 x 10 cube
    glm::mat4 model{1.0f};                       // "modelMatrix"
    glm::vec3 backgroundColor{1.0f};             // "backgroundColor"
    std::shared_ptr<SkyboxTexture> texture;      // null: no cube map
    bool useTexture = false;                     // the cube map is used when set and texture is not null
    gl::GLint backgroundColorLocation = -1;
    gl::GLint useSkyboxTextureLocation = -1;
    gl::GLint skyboxTextureLocation = -1;
    gl::GLint brightnessLocation = -1;
    int textureUnit = 12;
    std::shared_ptr<Shader> shader;              // the cached SkyboxShader

private:
    bool texturing() const { return useTexture && texture != nullptr; }
};

} // namespace ZORVA::RenderCore
