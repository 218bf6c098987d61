/*
 * Light shader for point lights that adds a debug switch to the uniforms of LightShader. The
 * switch's location is read at construction and again after a relink, and setting it requires this
 * program to be current.
 */
#include "systems/render-engine/materials/shaders/PointLightShader.hpp"

#include <glbinding/gl/gl.h>

using namespace gl;

namespace ZORVA::Engine {

PointLightShader::PointLightShader()
    : LightShader("engine/resources/shaders/deferred-shading/light-shaders/light_volume.vert",
                  "engine/resources/shaders/deferred-shading/light-shaders/point_light.frag")
{
    debugLightVolumesLocation = RenderCore::getUniformLocation(program, "debugLightVolumes");
}

void PointLightShader::updateUniformLocations()
{
    LightShader::updateUniformLocations();
    debugLightVolumesLocation = RenderCore::getUniformLocation(program, "debugLightVolumes");
}

void PointLightShader::setDebugLightVolumes(bool enabled)
{
    glUniform1i(debugLightVolumesLocation, enabled ? 1 : 0);
}

} // namespace ZORVA::Engine
