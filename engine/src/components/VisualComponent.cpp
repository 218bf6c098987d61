/*
 * Stores each mesh and its material at the same index of two parallel lists; a null in either
 * throws before anything is added, keeping the lists aligned.
 */
#include "components/VisualComponent.hpp"

#include <stdexcept>

namespace ZORVA::Engine {

void VisualComponent::addPrimitive(const std::shared_ptr<RenderCore::Mesh>& mesh,
                                   const std::shared_ptr<RenderCore::Material>& material)
{
    if (!mesh || !material) {
        throw std::invalid_argument(std::string("VisualComponent::addPrimitive was given a null ") +
                                    (mesh ? "material." : "mesh."));
    }
    meshes.push_back(mesh);
    materials.push_back(material);
}

} // namespace ZORVA::Engine
