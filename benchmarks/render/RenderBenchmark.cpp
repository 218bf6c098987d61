// A whole frame of the renderer at 1024 x 768, driven like the frame loop (window system with its
// buffer swap, transform system, render system): the CesiumMilkTruck sample standing on a
// 40 x 40 ground plane, one shadow-casting sun, the render system's default sky, reflections,
// fog and motion blur on, the camera still, about six metres from the truck. 60 warm-up frames,
// then 600 measured ones: the mean, median and 95th percentile of the frame time and the heap
// allocations per frame (operator new on the frame-loop thread). Then 60 more frames with a
// GL_TIME_ELAPSED query around each top-level debug group of the frame (the render system's
// lists and the engine's passes) give each pass's share of the GPU time.
// Needs an OpenGL 4.5 context: run it under a display, e.g.
//   tests/support/run-test.sh build/benchmarks/render_benchmarks

#include "EntityManager.hpp"
#include "Resources.hpp"
#include "Runtime.hpp"
#include "SystemManager.hpp"
#include "components/AABBComponent.hpp"
#include "components/CameraComponent.hpp"
#include "components/LightComponent.hpp"
#include "components/MaterialComponent.hpp"
#include "components/MeshComponent.hpp"
#include "components/TransformComponent.hpp"
#include "resource-loader/GLTFLoader.hpp"
#include "systems/RenderSystem.hpp"
#include "systems/TransformSystem.hpp"
#include "systems/WindowSystem.hpp"
#include "systems/render-engine/lights/DirectionalLight.hpp"
#include "systems/render-engine/meshes/Plane.hpp"

#include <benchmark/benchmark.h>
#include <glbinding/AbstractValue.h>
#include <glbinding/Binding.h>
#include <glbinding/CallbackMask.h>
#include <glbinding/FunctionCall.h>
#include <glbinding/callbacks.h>
#include <glbinding/gl/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <numeric>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace ZORVA::Engine;

// Every allocation through operator new made on the thread that set countAllocations. The
// driver's own threads allocate through malloc and are not counted. Not inlined, so that the
// compiler does not pair a free() it sees with the operator new of a caller.
namespace {
thread_local bool countAllocations = false;
std::uint64_t allocationCount = 0;
} // namespace

[[gnu::noinline]] void* operator new(std::size_t size)
{
    if (countAllocations) {
        ++allocationCount;
    }
    if (void* memory = std::malloc(size != 0 ? size : 1)) {
        return memory;
    }
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* memory) noexcept
{
    std::free(memory);
}

[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

constexpr int warmUpFrames = 60;
constexpr int measuredFrames = 600;
constexpr int timedFrames = 60;
constexpr std::int64_t frameMicroseconds = 16667;

// The frame loop's systems and the scene; everything goes with the Runtime.
class TruckScene {
public:
    TruckScene()
        : runtime(std::make_unique<Runtime>())
    {
        SystemManager& systems = Runtime::getSystemManager();
        systems.registerSystem<WindowSystem>();
        systems.registerSystem<TransformSystem>();
        systems.registerSystem<RenderSystem>();
        window = systems.getSystem<WindowSystem>();
        transforms = systems.getSystem<TransformSystem>();
        renderer = systems.getSystem<RenderSystem>();

        EntityManager& entities = Runtime::getEntityManager();
        const std::vector<std::shared_ptr<Entity>> truck =
            GLTFLoader::loadModel(ZORVA_TEST_DATA_DIR "/gltf/CesiumMilkTruck/CesiumMilkTruck.gltf");
        if (truck.empty()) {
            throw std::runtime_error("The CesiumMilkTruck sample did not load.");
        }
        entities.addEntities(truck);

        auto ground = std::make_shared<Entity>();
        ground->add<TransformComponent>();
        ground->component<TransformComponent>()->rotation = glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0));
        ground->add<MeshComponent>();
        ground->component<MeshComponent>()->mesh = std::make_shared<ZORVA::RenderCore::Plane>(40.0f, 40.0f);
        ground->add<MaterialComponent>(createMaterialComponent(glm::vec3(0.6f), 0.0f, 0.8f));
        ground->add<AABBComponent>();
        ground->component<AABBComponent>()->aabb =
            ZORVA::RenderCore::AABB(std::vector<glm::vec3>{glm::vec3(-20, -20, 0), glm::vec3(20, 20, 0)});
        entities.addEntity(ground);

        // The demo's sun.
        auto sun = std::make_shared<Entity>();
        sun->add<TransformComponent>();
        sun->add<LightComponent>(createLightComponent<ZORVA::RenderCore::DirectionalLight>());
        ZORVA::RenderCore::Light& light = *sun->component<LightComponent>()->light;
        light.direction = glm::vec4(1.0f, -2.0f, -1.0f, 1.0f);
        light.diffuse = glm::vec4(6000.0f, 6000.0f, 6000.0f, 1.0f);
        light.ambient = glm::vec4(200.0f, 200.0f, 200.0f, 200.0f);
        entities.addEntity(sun);

        // Still, looking at the truck's middle from the front left.
        const glm::vec3 eye(4.5f, 2.2f, 4.5f);
        const glm::mat4 model = glm::inverse(glm::lookAt(eye, glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0, 1, 0)));
        auto camera = std::make_shared<Entity>();
        camera->add<TransformComponent>();
        camera->component<TransformComponent>()->position = eye;
        camera->component<TransformComponent>()->rotation = glm::quat_cast(glm::mat3(model));
        camera->add<CameraComponent>(glm::radians(60.0), 0.1, 1000.0, 1024, 768);
        camera->component<CameraComponent>()->active = true;
        entities.addEntity(camera);
    }

    // One frame in the frame loop's order; the swap shows the previous frame.
    void frame()
    {
        window->process(frameMicroseconds);
        transforms->process(frameMicroseconds);
        renderer->process(frameMicroseconds);
    }

    std::unique_ptr<Runtime> runtime;
    WindowSystem* window = nullptr;
    TransformSystem* transforms = nullptr;
    RenderSystem* renderer = nullptr;
};

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// GPU time per top-level debug group, from GL_TIME_ELAPSED queries begun before each outermost
// glPushDebugGroup and ended after its glPopDebugGroup (glbinding's call-backs; groups inside
// groups, such as the light passes inside the light list, count towards their outermost one).
class PassTimer {
public:
    PassTimer()
    {
        queries.resize(64);
        gl::glGenQueries(static_cast<gl::GLsizei>(queries.size()), queries.data());
        glbinding::Binding::PushDebugGroup.setCallbackMask(glbinding::CallbackMask::Before
                                                           | glbinding::CallbackMask::Parameters);
        glbinding::Binding::PopDebugGroup.setCallbackMask(glbinding::CallbackMask::After);
        glbinding::setBeforeCallback([this](const glbinding::FunctionCall& call) { pushed(call); });
        glbinding::setAfterCallback([this](const glbinding::FunctionCall&) { popped(); });
    }

    ~PassTimer()
    {
        glbinding::Binding::PushDebugGroup.setCallbackMask(glbinding::CallbackMask::None);
        glbinding::Binding::PopDebugGroup.setCallbackMask(glbinding::CallbackMask::None);
        gl::glDeleteQueries(static_cast<gl::GLsizei>(queries.size()), queries.data());
    }

    // Waits for the frame's queries and adds their times.
    void collect()
    {
        for (std::size_t i = 0; i < running.size(); ++i) {
            gl::GLuint64 nanoseconds = 0;
            gl::glGetQueryObjectui64v(queries[i], gl::GL_QUERY_RESULT, &nanoseconds);
            totals[running[i]] += static_cast<double>(nanoseconds) * 1e-6;
            if (std::find(order.begin(), order.end(), running[i]) == order.end()) {
                order.push_back(running[i]);
            }
        }
        running.clear();
    }

    std::map<std::string, double> totals; // milliseconds
    std::vector<std::string> order;       // as the frame runs them

private:
    void pushed(const glbinding::FunctionCall& call)
    {
        if (depth++ != 0 || running.size() == queries.size()) {
            return;
        }
        // The group's message, the call's fourth parameter (printed quoted).
        std::ostringstream label;
        call.parameters.at(3)->printOn(label);
        std::string name = label.str();
        name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
        gl::glBeginQuery(gl::GL_TIME_ELAPSED, queries[running.size()]);
        running.push_back(name);
    }

    void popped()
    {
        if (--depth == 0) {
            gl::glEndQuery(gl::GL_TIME_ELAPSED);
        }
    }

    std::vector<gl::GLuint> queries;
    std::vector<std::string> running;
    int depth = 0;
};

void BM_RenderTruckFrame(benchmark::State& state)
{
    TruckScene scene;
    for (int i = 0; i < warmUpFrames; ++i) {
        scene.frame();
    }

    std::vector<double> frames;
    frames.reserve(measuredFrames);
    double swapMilliseconds = 0.0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        allocationCount = 0;
        countAllocations = true;
        scene.window->process(frameMicroseconds);
        const auto swapped = std::chrono::steady_clock::now();
        scene.transforms->process(frameMicroseconds);
        scene.renderer->process(frameMicroseconds);
        countAllocations = false;
        allocations += allocationCount;
        const auto end = std::chrono::steady_clock::now();
        frames.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        swapMilliseconds += std::chrono::duration<double, std::milli>(swapped - start).count();
    }

    const double count = static_cast<double>(frames.size());
    state.counters["mean_ms"] = std::accumulate(frames.begin(), frames.end(), 0.0) / count;
    state.counters["median_ms"] = percentile(frames, 0.5);
    state.counters["p95_ms"] = percentile(frames, 0.95);
    state.counters["swap_ms"] = swapMilliseconds / count;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / count;

    PassTimer timer;
    for (int i = 0; i < timedFrames; ++i) {
        scene.frame();
        timer.collect();
    }
    double gpuTotal = 0.0;
    for (const auto& pass : timer.totals) {
        gpuTotal += pass.second;
    }
    std::printf("\nGPU time per frame by pass (%d frames, GL_TIME_ELAPSED):\n", timedFrames);
    for (const std::string& name : timer.order) {
        const double milliseconds = timer.totals[name] / timedFrames;
        std::printf("  %-26s %7.2f ms  %5.1f %%\n", name.c_str(), milliseconds, 100.0 * timer.totals[name] / gpuTotal);
    }
    std::printf("  %-26s %7.2f ms\n\n", "all passes", gpuTotal / timedFrames);
    state.counters["gpu_ms"] = gpuTotal / timedFrames;
}

} // namespace

BENCHMARK(BM_RenderTruckFrame)->Iterations(measuredFrames)->Unit(benchmark::kMillisecond);
