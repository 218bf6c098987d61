#pragma once
// The engine's application object: made first by main and destroyed last. It creates the two
// loggers, runs the frame loop until RuntimeEvents::Quit, and shuts the engine down in order.
// Its static accessors are how every part reaches the three process-wide managers.

#include <cstdint>

namespace ZORVA::Engine {

class EntityManager;
class EventManager;
class SystemManager;

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Runs frames until the quit flag is set (none when it is set already).
    void run();

    static EntityManager& getEntityManager();
    static EventManager& getEventManager();
    static SystemManager& getSystemManager();

private:
    void setupLogging();
    void onQuit();

    std::int64_t frameTime = 0;
    std::int64_t lastTime = 0;
    bool quit = false;
};

} // namespace ZORVA::Engine
