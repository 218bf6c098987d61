// The demo's camera flights played by the real animation and transform systems, the way the
// demo plays them (every animation on one timeline from 0 s, the flights once, the rest in a
// loop): every camera looks at the scene's objects the whole time, and the film shows every
// object and what every light shines on.

#include "DemoScene.hpp"
#include "DemoStartUp.hpp"

#include "Entity.hpp"
#include "EntityManager.hpp"
#include "Runtime.hpp"
#include "SystemManager.hpp"
#include "components/AABBComponent.hpp"
#include "components/AnimationComponent.hpp"
#include "components/CameraComponent.hpp"
#include "components/LightComponent.hpp"
#include "components/TagComponent.hpp"
#include "components/TransformComponent.hpp"
#include "components/VisualComponent.hpp"
#include "systems/AnimationSystem.hpp"
#include "systems/TransformSystem.hpp"
#include "systems/render-engine/lights/PointLight.hpp"
#include "systems/render-engine/lights/SpotLight.hpp"

#include "GLContext.hpp"
#include "GlmPrinters.hpp"
#include "LogCapture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <typeindex>

using namespace ZORVA::Engine;
namespace DemoData = ZORVA::Testing::DemoData;
using ZORVA::RenderCore::AABB;
using ::testing::IsEmpty;

namespace {

// Samples of the timeline, as often as a slow frame rate would show it.
constexpr std::int64_t sampleMicroseconds = 100000;
constexpr float sampleSeconds = 0.1f;
// Time after the last flight that is still played: the film then rests on camera 1's last view.
constexpr float afterTheFilm = 1.0f;

std::string nameOf(const Entity& entity)
{
    return entity.component<TagComponent>()->name;
}

glm::vec3 centreOf(const AABB& box)
{
    return (box.min + box.max) * 0.5f;
}

float distanceTo(const AABB& box, const glm::vec3& point)
{
    return glm::length(point - glm::clamp(point, box.min, box.max));
}

// Whether the point lies in the inner nine tenths of the camera's picture, between its near and
// far planes (the view matrix is the inverse of the camera's global matrix, as the renderer's).
bool inPicture(const Entity& camera, const glm::vec3& point)
{
    const glm::mat4 view = glm::inverse(camera.component<TransformComponent>()->globalMatrix);
    const glm::vec4 clip = camera.component<CameraComponent>()->getProjection() * view * glm::vec4(point, 1.0f);
    return clip.w > 0.0f && std::abs(clip.x) <= 0.9f * clip.w && std::abs(clip.y) <= 0.9f * clip.w
           && std::abs(clip.z) <= clip.w;
}

// Seen: not culled by the camera's frustum, and the middle of the box in the picture.
bool sees(const Entity& camera, const AABB& box)
{
    return camera.component<CameraComponent>()->frustum.intersects(box) && inPicture(camera, centreOf(box));
}

class DemoCameraFlights : public ZORVA::Testing::CachedResourcesTest {
protected:
    void SetUp() override
    {
        CachedResourcesTest::SetUp();
        SystemManager& systems = Runtime::getSystemManager();
        systems.registerSystem<AnimationSystem>();
        systems.registerSystem<TransformSystem>();
        world = DemoData::loadDemoWorld();
        ASSERT_THAT(log.texts(), IsEmpty());

        // As the demo starts: everything loops and plays, then the flights are set to play once,
        // and every camera takes the window's size.
        playAllAnimationsInALoop();
        for (const auto& [number, entry] : world->adapter.cameras) {
            ASSERT_TRUE(entry.camera && entry.animated) << "CAMERA::" << number;
            Entity* camera = Runtime::getEntityManager().getEntity(*entry.camera);
            Entity* animated = Runtime::getEntityManager().getEntity(*entry.animated);
            ASSERT_TRUE(camera != nullptr && animated != nullptr) << "CAMERA::" << number;
            auto& flights = animated->component<TransformAnimationComponent>()->animations;
            ASSERT_FALSE(flights.empty()) << "CAMERA::" << number;
            for (TransformAnimation& flight : flights) {
                flight.playMode = 0;
                filmEnd = std::max(filmEnd, flight.duration);
            }
            camera->component<CameraComponent>()->resize(1024, 768);
            cameras.push_back({number, camera, flights.front().duration});
        }
        ASSERT_FALSE(cameras.empty());

        const Entity* floor = DemoData::findByName(*world, "Floor");
        ASSERT_NE(floor, nullptr);
        for (const auto& entity : world->entities) {
            if (entity->hasComponent<VisualComponent>() && entity.get() != floor) {
                content.push_back(entity.get());
            }
        }
        ASSERT_FALSE(content.empty());
    }

    struct Camera {
        int number;
        const Entity* entity;
        float flightEnd;
    };

    // The camera the film shows at time t: each until its flight ends, then the first again.
    const Camera& shownAt(float t) const
    {
        for (const Camera& camera : cameras) {
            if (t < camera.flightEnd) {
                return camera;
            }
        }
        return cameras.front();
    }

    // Plays the timeline from 0 s to past the film's end, one frame of both systems per sample,
    // and calls look(t) after each frame with t the time its poses show.
    void play(const std::function<void(float)>& look)
    {
        AnimationSystem* animation = Runtime::getSystemManager().getSystem<AnimationSystem>();
        TransformSystem* transform = Runtime::getSystemManager().getSystem<TransformSystem>();
        // A frame shows the poses at the time before it adds its own duration.
        for (int frame = 0; frame * sampleSeconds <= filmEnd + afterTheFilm; ++frame) {
            animation->process(sampleMicroseconds);
            transform->process(sampleMicroseconds);
            look(static_cast<float>(frame) * sampleSeconds);
        }
    }

    static std::string at(const Camera& camera, float t)
    {
        std::ostringstream text;
        text << "CAMERA::" << camera.number << " at " << t << " s";
        return text.str();
    }

    Runtime runtime;
    ZORVA::Testing::LogCapture log{"logger"};
    std::unique_ptr<DemoData::DemoWorld> world;
    std::vector<Camera> cameras;
    std::vector<const Entity*> content; // everything drawn but the floor
    float filmEnd = 0.0f;
};

} // namespace

TEST_F(DemoCameraFlights, EveryCameraLooksAtTheSceneFromStartToEnd)
{
    std::vector<std::string> blind;
    std::map<int, glm::vec3> firstPosition;
    std::map<int, float> farthest;
    play([&](float t) {
        for (const Camera& camera : cameras) {
            const glm::vec3 position = camera.entity->component<TransformComponent>()->worldPosition;
            firstPosition.emplace(camera.number, position);
            farthest[camera.number] = std::max(farthest[camera.number], glm::length(position - firstPosition.at(camera.number)));
            const bool seesSomething = std::any_of(content.begin(), content.end(), [&](const Entity* entity) {
                return sees(*camera.entity, entity->component<AABBComponent>()->aabb);
            });
            if (!seesSomething) {
                blind.push_back(at(camera, t) + " sees nothing but the floor");
            }
        }
    });

    EXPECT_THAT(blind, IsEmpty());
    // The views judged are the flights' own: every camera flies metres away from its first pose.
    for (const Camera& camera : cameras) {
        EXPECT_GE(farthest[camera.number], 2.0f) << "CAMERA::" << camera.number << " does not fly";
    }
}

TEST_F(DemoCameraFlights, CamerasStayAboveTheFloorAndOutsideEveryObject)
{
    std::vector<std::string> misplaced;
    play([&](float t) {
        for (const Camera& camera : cameras) {
            const glm::vec3 position = camera.entity->component<TransformComponent>()->worldPosition;
            if (position.y < 0.3f) {
                misplaced.push_back(at(camera, t) + " is at the floor");
            }
            for (const Entity* entity : content) {
                if (distanceTo(entity->component<AABBComponent>()->aabb, position) < 0.2f) {
                    misplaced.push_back(at(camera, t) + " is inside " + nameOf(*entity));
                }
            }
        }
    });

    EXPECT_THAT(misplaced, IsEmpty());
}

TEST_F(DemoCameraFlights, TheFilmShowsEveryObject)
{
    std::set<const Entity*> unseen;
    for (const auto& entity : world->entities) {
        if (entity->hasComponent<VisualComponent>()) {
            unseen.insert(entity.get());
        }
    }
    play([&](float t) {
        const Camera& camera = shownAt(t);
        for (auto entity = unseen.begin(); entity != unseen.end();) {
            entity = sees(*camera.entity, (*entity)->component<AABBComponent>()->aabb) ? unseen.erase(entity) : std::next(entity);
        }
    });

    std::vector<std::string> names;
    for (const Entity* entity : unseen) {
        names.push_back(nameOf(*entity));
    }
    EXPECT_THAT(names, IsEmpty());
}

TEST_F(DemoCameraFlights, EveryLightShinesOnObjectsTheFilmShows)
{
    // Where a light's effect is seen: a point light's position, the floor where a spot light's
    // axis meets it, and the demo's light on each "LIGHT::" node.
    struct Lit {
        std::string name;
        std::function<glm::vec3()> spot;
        bool shown = false;
    };
    std::vector<Lit> lit;
    const std::vector<Entity*> lightNodes = DemoData::taggedWith(*world, world->adapter.lightTag);
    for (const auto& entity : world->entities) {
        const auto* transform = entity->component<TransformComponent>();
        const std::string name = nameOf(*entity);
        const auto* light = entity->findComponent<LightComponent>();
        const bool tagged = std::find(lightNodes.begin(), lightNodes.end(), entity.get()) != lightNodes.end();
        if (light != nullptr && light->type == std::type_index(typeid(ZORVA::RenderCore::SpotLight))) {
            lit.push_back({name, [transform]() {
                               // The renderer's spot direction: the world rotation applied to -Z.
                               const glm::vec3 axis = transform->worldRotation * glm::vec3(0.0f, 0.0f, -1.0f);
                               const glm::vec3 from = transform->worldPosition;
                               return axis.y < 0.0f ? from + axis * (from.y / -axis.y) : glm::vec3(1e9f);
                           }});
        } else if (tagged || (light != nullptr && light->type == std::type_index(typeid(ZORVA::RenderCore::PointLight)))) {
            lit.push_back({name, [transform]() { return transform->worldPosition; }});
        }
    }
    ASSERT_GE(lit.size(), 3u);

    std::vector<std::string> astray;
    play([&](float t) {
        const Camera& camera = shownAt(t);
        for (Lit& light : lit) {
            const glm::vec3 spot = light.spot();
            const bool nearSomething = std::any_of(content.begin(), content.end(), [&](const Entity* entity) {
                return distanceTo(entity->component<AABBComponent>()->aabb, spot) < 2.5f;
            });
            if (!nearSomething) {
                std::ostringstream text;
                text << light.name << " shines on nothing at " << t << " s (at " << spot.x << ", " << spot.y << ", " << spot.z << ")";
                astray.push_back(text.str());
            }
            light.shown = light.shown || inPicture(*camera.entity, spot);
        }
    });

    EXPECT_THAT(astray, IsEmpty());
    for (const Lit& light : lit) {
        EXPECT_TRUE(light.shown) << light.name << " lights nothing the film shows";
    }
}
