#pragma once
// The light-volume program of point and spot lights: shades the G-buffer pixels inside the
// volume (the stencil pass of NullShader selects them). A member of the render engine.

#include "systems/render-engine/materials/shaders/LightShader.hpp"

namespace ZORVA::Engine {

class PointLightShader : public RenderCore::LightShader {
public:
    PointLightShader();

    // LightShader's locations, then "debugLightVolumes" again (after a recompile).
    void updateUniformLocations() override;

    // "debugLightVolumes" 1 tints every shaded pixel of the volume.
    void setDebugLightVolumes(bool enabled);

    gl::GLint debugLightVolumesLocation = -1;
};

} // namespace ZORVA::Engine
