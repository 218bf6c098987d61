#pragma once
// RenderEngine: the part of the renderer that talks to OpenGL. It owns the G-buffer, the
// post-processing targets, the luminance texture, the engine's programs, the light-volume sphere,
// the full-screen quad, the screen and camera uniform blocks and the instance buffer. The render
// system owns the one engine (std::shared_ptr, never copied) and drives it every frame: setSkybox;
// execute of the shadow, geometry, particle and light lists; renderSkybox; applyHDR; applyGlow;
// optionally applyScreenSpaceReflections, applyFog and applyMotionBlur; present; optionally
// execute of the debug list.
//
// The engine keeps no copy of OpenGL state and restores nothing between commands: every list and
// pass sets the state it relies on. After construction face culling and the depth test are on
// and cube-map seams are filtered. Buffer interface of every shader (see
// engine/resources/shaders/README.md): uniform block 0 the screen block (16 bytes), 1 the camera
// block (208 bytes), shader storage 0 the instance matrices while "useInstancing" is 1.
//
// Needs the OpenGL 4.5 context and the shader files for its whole life; destroyed while the
// context exists (the render system goes before the window system at shut-down).

#include "systems/render-engine/RenderCommands.hpp"
#include "systems/render-engine/materials/PBRMaterial.hpp"
#include "systems/render-engine/materials/shaders/BlendingShader.hpp"
#include "systems/render-engine/materials/shaders/ComputeShader.hpp"
#include "systems/render-engine/materials/shaders/DirectionalLightShader.hpp"
#include "systems/render-engine/materials/shaders/GlowShader.hpp"
#include "systems/render-engine/materials/shaders/HiZShader.hpp"
#include "systems/render-engine/materials/shaders/NullShader.hpp"
#include "systems/render-engine/materials/shaders/PointLightShader.hpp"
#include "systems/render-engine/materials/shaders/ScreenSpaceReflectionsShader.hpp"
#include "systems/render-engine/materials/shaders/Shader.hpp"
#include "systems/render-engine/materials/shaders/SolidColorShader.hpp"
#include "systems/render-engine/materials/shaders/TextureDebugShader.hpp"
#include "systems/render-engine/meshes/Plane.hpp"
#include "systems/render-engine/meshes/Sphere.hpp"
#include "systems/render-engine/render-targets/DeferredRenderTarget.hpp"
#include "systems/render-engine/render-targets/HiZRenderTarget.hpp"
#include "systems/render-engine/render-targets/PostProcessingTarget.hpp"
#include "systems/render-engine/text/TextRenderer.hpp"
#include "systems/render-engine/textures/Texture.hpp"

#include <glbinding/gl/types.h>

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace ZORVA::RenderCore {
class Light;
class Skybox;
} // namespace ZORVA::RenderCore

namespace ZORVA::Engine {

class RenderEngine {
public:
    // 1024 x 768.
    RenderEngine();
    // Builds the programs, meshes, targets (W x H, the glow and reflection-blur targets W/2 x
    // H/2 but at least 1 x 1), the luminance texture and the three buffers. A shader file that
    // is missing or does not build, or a target that cannot be made, throws std::runtime_error.
    RenderEngine(int width, int height);
    ~RenderEngine();
    RenderEngine(const RenderEngine&) = delete;
    RenderEngine& operator=(const RenderEngine&) = delete;

    // Runs the commands in list order, each through the executor of its alternative. The list
    // is only read: the render system keeps its lists and refills them every frame.
    void execute(const std::vector<RenderCommand>& commands);

    // The skybox of the next steps (not owned; null: no skybox and no skybox uniforms).
    void setSkybox(const RenderCore::Skybox* skybox);

    // Draws the skybox into the lighting target where the scene's depth (blitted by the light
    // list) holds no surface, writing the sky's position and linear depth into the G-buffer too.
    // Leaves the G-buffer bound with its own five attachments, and the lighting target drawing
    // into attachment 1 with nothing on attachments 2 and 3. Does nothing without a skybox.
    void renderSkybox();

    // setResolution(width, height), then setSamples(samples).
    void resize(int width, int height, int samples);
    // The viewport, the resolution and the screen block, then every target and the luminance
    // texture built anew at the new size (their contents undefined until the next frame).
    void setResolution(int width, int height);
    // The sample count and the screen block, then every target built anew with it.
    void setSamples(int samples);
    // Writes width, height, samples and exposureScale into the screen block and binds it at 0.
    void updateScreenBuffer();

    // The instanced draws of the material and shadow lists. A list longer than the instance
    // buffer is drawn in chunks of maxInstances. Both leave "useInstancing" at 0 and
    // "modelMatrix" at identity on the program they drew with.
    void drawInstancedMaterial(const RenderCore::Mesh* mesh, RenderCore::Material* material,
                               const std::vector<glm::mat4>& transforms);
    void drawInstanced(const RenderCore::Mesh* mesh, const std::vector<glm::mat4>& transforms);

    // Deferred light passes (passes/LightPasses.cpp): the executors of the point-light and
    // directional-light commands; they expect the lighting target bound with the G-buffer's
    // depth, depth writes off and additive blending on.
    void renderPointLight(const PointLightCommand& command);
    void renderDirectionalLight(const DirectionalLightCommand& command);
    // Tone mapping with automatic exposure, then the glow (passes/ToneMappingAndGlow.cpp): the
    // result is in hdrTarget->texture1. deltaTime is the previous frame's duration in seconds.
    void applyHDR(float deltaTime);
    void applyGlow();
    // Hi-Z screen-space reflections over hdrTarget->texture1 (passes/ScreenSpaceReflections.cpp):
    // the result is in reflectionTarget->texture1.
    void applyScreenSpaceReflections();
    // Fog, motion blur and presentation (passes/FogMotionBlurPresentation.cpp). applyFog and
    // applyMotionBlur return the texture they wrote (fogTarget->texture1,
    // motionBlurTarget->texture1); present draws a texture into the window's framebuffer.
    gl::GLuint applyFog(gl::GLuint input, const RenderCore::Light* light);
    gl::GLuint applyMotionBlur(gl::GLuint input, float deltaTime, glm::mat4 previousView, glm::mat4 previousProjection);
    void present(gl::GLuint texture);

    // floor(log2(max(width, height))), 0 for a 1 x 1 image: the index of the 1 x 1 level of a
    // full mip chain (the luminance texture's and the Hi-Z texture's top level).
    static int topMipLevel(int width, int height);
    // The work groups of the 16 x 16 compute passes over a width x height image: (width / 16 + 1,
    // height / 16 + 1, 1); the shaders skip the invocations outside the image.
    static glm::ivec3 workGroups(int width, int height);

    // Fields in declaration order, so destruction runs bottom-up. The render system's shader
    // reload recompiles the reflection, Hi-Z, blending, point-light, directional-light and HDR
    // programs in place.
    RenderCore::ScreenSpaceReflectionsShader screenSpaceReflectionsShader;
    std::unique_ptr<DeferredRenderTarget> gBuffer;               // W x H, geometry pass output
    std::unique_ptr<PostProcessingTarget> glowTarget;            // W/2 x H/2, glow blur ping-pong
    std::unique_ptr<HiZRenderTarget> hiZTarget;                  // W x H, Hi-Z chain and raw reflections
    std::unique_ptr<PostProcessingTarget> reflectionBlurTarget;  // W/2 x H/2, reflection blur ping-pong
    std::unique_ptr<PostProcessingTarget> reflectionTarget;      // W x H, image with reflections
    std::unique_ptr<PostProcessingTarget> lightingTarget;        // W x H, light passes and sky: HDR radiance
    std::unique_ptr<PostProcessingTarget> motionBlurTarget;      // W x H, motion-blur output
    std::unique_ptr<PostProcessingTarget> fogTarget;             // W x H, fog output
    std::unique_ptr<PostProcessingTarget> hdrTarget;             // W x H, tone-mapped image with glow
    ComputeShader luminanceShader{"engine/resources/shaders/post-processing/luminance.glsl"};
    ComputeShader combineShader{"engine/resources/shaders/post-processing/combine.glsl"};
    // W x H RGBA16F with its full mip chain (levels 0 to topMipLevel), every level cleared to 0
    // when made (channels in the shaders' README); the tone mapping rebuilds levels 1 and up
    // from level 0 each frame.
    std::unique_ptr<RenderCore::Texture> luminanceTexture;
    RenderCore::Shader motionBlurShader{"engine/resources/shaders/post-processing/quad.vert",
                                        "engine/resources/shaders/post-processing/motion-blur.frag"};
    PointLightShader pointLightShader;
    DirectionalLightShader directionalLightShader;
    NullShader nullShader;
    TextureDebugShader textureDebugShader;
    SolidColorShader solidColorShader;
    GlowShader glowShader;
    RenderCore::HiZShader hiZShader;
    RenderCore::BlendingShader blendingShader;
    RenderCore::Shader hdrShader{"engine/resources/shaders/post-processing/quad.vert",
                                 "engine/resources/shaders/post-processing/hdr.frag"};
    ComputeShader fogShader{"engine/resources/shaders/post-processing/fog.comp"};
    RenderCore::Sphere lightVolume{1.0f, 16, 8};                 // scaled by the point-light command
    RenderCore::Plane quad{2.0f, 2.0f};                          // full screen in clip space, 6 indices
    gl::GLuint screenBuffer = 0;                                 // uniform block 0
    int width = 1024;
    int height = 768;
    int samples = 1;                                             // recorded by every target
    float exposureScale = 1.0f;                                  // the screen block's fourth value
    gl::GLuint cameraBuffer = 0;                                 // uniform block 1
    bool wireframe = false;                                      // material draws as lines
    bool debugLightVolumes = false;                              // the point-light shader's "debugLightVolumes"
    RenderCore::TextRenderer textRenderer;
    RenderCore::PBRMaterial defaultMaterial{glm::vec3(0.9f), 0.0f, 0.5f}; // for a null material
    const RenderCore::Skybox* skybox = nullptr;                  // not owned
    RenderCore::Shader* currentShader = nullptr;                 // of the last use-shader command; not owned
    std::uint32_t maxInstances = 100000;                         // instance buffer capacity, in matrices
    std::uint32_t instanceBinding = 0;                           // its shader-storage binding point
    gl::GLuint instanceBuffer = 0;                               // maxInstances x 64 bytes

private:
    // Every target and the luminance texture, at the current size and sample count.
    void createTargets();

    // The executors (RenderCommands.cpp).
    void executeCommand(const UseShaderCommand& command);
    void executeCommand(const DrawCommand& command);
    void executeCommand(const DrawMaterialCommand& command);
    void executeCommand(const DrawInstancedMaterialCommand& command);
    void executeCommand(const DrawInstancedCommand& command);
    void executeCommand(const DrawBufferInstancedCommand& command);
    void executeCommand(const DrawTextCommand& command);
    void executeCommand(const DrawWireframeCommand& command);
    void executeCommand(const BindTargetCommand& command);
    void executeCommand(const BlitDepthCommand& command);
    void executeCommand(const ClearCommand& command);
    void executeCommand(const ClearColorCommand& command);
    void executeCommand(const ViewportCommand& command);
    void executeCommand(const ResetViewportCommand& command);
    void executeCommand(const CameraCommand& command);
    void executeCommand(const StateCommand& command);
    void executeCommand(const BlendModeCommand& command);
    void executeCommand(const BindTextureCommand& command);
    void executeCommand(const PointLightCommand& command);
    void executeCommand(const DirectionalLightCommand& command);

    // The material (null: the default one) made ready to draw: its program current, the skybox
    // uniforms, its values and textures, the polygon mode. The caller restores GL_FILL.
    RenderCore::Material& prepareMaterial(RenderCore::Material* material);
};

} // namespace ZORVA::Engine
