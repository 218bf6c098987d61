#include "Runtime.hpp"

#include "Clock.hpp"
#include "EntityManager.hpp"
#include "EventManager.hpp"
#include "Events.hpp"
#include "Resources.hpp"
#include "SystemManager.hpp"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace ZORVA::Engine {

namespace {
    // Defined together so that their order is fixed: built in this order before main,
    // destroyed in reverse after it.
    EventManager eventManager;
    SystemManager systemManager;
    EntityManager entityManager;

    void createConsoleLogger(const char* name, spdlog::level::level_enum level)
    {
        // The registry refuses a second logger of one name; a host that makes a second Runtime
        // keeps the first one's logger (and any sinks a test attached to it).
        std::shared_ptr<spdlog::logger> logger = spdlog::get(name);
        if (!logger) {
            logger = spdlog::stdout_color_mt(name);
        }
        logger->set_level(level);
    }
} // namespace

Runtime::Runtime()
{
    setupLogging();
    getEventManager().event<RuntimeEvents::Quit>().subscribe([this]() { onQuit(); });
}

Runtime::~Runtime()
{
    // Callbacks capture the systems (and this runtime) being released here, and there is no
    // unsubscription: drop them all first, so that nothing emitted during the shut-down or by a
    // later runtime in this process reaches a destroyed object.
    getEventManager().clearSubscriptions();
    // Every OpenGL object must go while the context exists: the window system, registered
    // first, is held back until the other systems, the entities and the caches are released.
    std::shared_ptr<System> windowSystem = getSystemManager().detachFirst();
    getSystemManager().cleanup();
    getEntityManager().clearEntities();
    Resources::freeResources();
    windowSystem.reset();
}

void Runtime::run()
{
    lastTime = clockNanoseconds();
    if (quit) {
        return;
    }
    while (true) {
        getSystemManager().updateSystems(frameTime);
        const std::int64_t now = clockNanoseconds();
        frameTime = (now - lastTime) / 1000;
        lastTime = clockNanoseconds();
        if (quit) {
            break;
        }
    }
}

EntityManager& Runtime::getEntityManager()
{
    return entityManager;
}

EventManager& Runtime::getEventManager()
{
    return eventManager;
}

SystemManager& Runtime::getSystemManager()
{
    return systemManager;
}

void Runtime::setupLogging()
{
    createConsoleLogger("console", spdlog::level::debug);
    createConsoleLogger("logger", spdlog::level::warn);
}

void Runtime::onQuit()
{
    quit = true;
}

} // namespace ZORVA::Engine
