// The demo program: one window with the plaza scene, its camera flights, sky, sun and particles,
// until the window is closed or Esc is pressed. Run it from the repository root
// (scripts/run-demo.sh does).

#include "DemoStartUp.hpp"

#include "Runtime.hpp"

#include <SDL2/SDL_main.h>

int main(int, char**)
{
    ZORVA::Engine::Runtime runtime;
    {
        DemoStartUp demo;
        runtime.run();
    }
    return 0;
}
