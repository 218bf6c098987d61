// The demo's four input mappers: which keys and mouse events become which action states, and
// which key releases emit which events.

#include "Actions.hpp"
#include "CameraSelectionInputMapper.hpp"
#include "DebugInputMapper.hpp"
#include "FPSCameraInputMapper.hpp"
#include "VisualDebugging/VisualDebuggingInputMapper.hpp"

#include "EventManager.hpp"
#include "Events.hpp"
#include "Runtime.hpp"
#include "SystemManager.hpp"
#include "systems/WindowSystem.hpp"
#include "systems/input/InputSystem.hpp"
#include "systems/physics/PhysicsSystem.hpp"

#include "CaseName.hpp"
#include "GLContext.hpp"
#include "LogCapture.hpp"

#include <SDL2/SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace ZORVA::Engine;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The pressed state follows from the type, so the two cannot disagree. The zeroed event leaves the
// repeat count at 0 and the scancode and modifiers unset; only the key symbol tells the keys
// apart.
SDL_Event keyEvent(Uint32 type, SDL_Keycode key)
{
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    return event;
}

// Built like a key event, with position and click count left at 0.
SDL_Event buttonEvent(Uint32 type, Uint8 button)
{
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

// Position and relative movement are set independently, so a test can pick values that do not
// follow from each other and see which one was used.
SDL_Event motionEvent(int x, int y, int xrel, int yrel)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = xrel;
    event.motion.yrel = yrel;
    return event;
}

// Counts the emissions of every event a demo mapper can emit.
class EmittedEvents {
public:
    // Needs a living Runtime, since it subscribes through the event manager. The subscriptions
    // hold this, so the object has to outlive every emission that follows. Full screen is
    // subscribed separately because its event carries a bool, which goes into the recorded name.
    EmittedEvents()
    {
        EventManager& events = Runtime::getEventManager();
        count<RuntimeEvents::Quit>(events, "Quit");
        count<DebugEvents::ToggleInterface>(events, "ToggleInterface");
        count<CameraEvents::RestartDemo>(events, "RestartDemo");
        count<CameraEvents::ToggleDebugCamera>(events, "ToggleDebugCamera");
        count<CameraEvents::PauseDemo>(events, "PauseDemo");
        events.event<WindowEvents::SetFullscreen>().subscribe([this](bool on) {
            names.push_back(on ? "SetFullscreen(true)" : "SetFullscreen(false)");
        });
    }

    // In order of emission, with duplicates kept; a test may clear it between steps.
    std::vector<std::string> names;

private:
    // Fits events without arguments only. The lambda copies the name, because the parameter refers
    // to a temporary string that is gone after the call.
    template <typename T>
    void count(EventManager& events, const std::string& name)
    {
        events.event<T>().subscribe([this, name]() { names.push_back(name); });
    }
};

} // namespace

// The runtime exists before the test body starts, so the mappers and EmittedEvents can reach the
// managers through Runtime.
class DemoInputMappers : public ::testing::Test {
protected:
    Runtime runtime;
};

// std::type_index has no empty value of its own, hence the optional for events that resolve to
// nothing.
struct Resolution {
    const char* name;
    SDL_Event event;
    std::optional<std::type_index> action; // empty: no action
};

void PrintTo(const Resolution& test, std::ostream* out)
{
    *out << test.name;
}

class FPSCameraResolve : public DemoInputMappers, public ::testing::WithParamInterface<Resolution> {};

TEST_P(FPSCameraResolve, EventResolvesToItsOneActionOrNone)
{
    FPSCameraInputMapper mapper;
    const std::vector<std::type_index> actions = mapper.resolve(GetParam().event);
    if (GetParam().action) {
        // Exactly one element: a second action for the same event fails as well.
        EXPECT_THAT(actions, ElementsAre(*GetParam().action));
    } else {
        EXPECT_THAT(actions, IsEmpty());
    }
}

// Press and release resolve to the same action; telling them apart is left to updateState. Of the
// two Shift keys the left one alone sprints. Escape resolves to nothing although this mapper emits
// Quit on its release, so events are emitted independently of actions.
const Resolution resolutions[] = {
    {"WDown", keyEvent(SDL_KEYDOWN, SDLK_w), typeid(Actions::MoveForward)},
    {"WUp", keyEvent(SDL_KEYUP, SDLK_w), typeid(Actions::MoveForward)},
    {"S", keyEvent(SDL_KEYDOWN, SDLK_s), typeid(Actions::MoveBackward)},
    {"A", keyEvent(SDL_KEYDOWN, SDLK_a), typeid(Actions::MoveLeft)},
    {"D", keyEvent(SDL_KEYUP, SDLK_d), typeid(Actions::MoveRight)},
    {"LeftShift", keyEvent(SDL_KEYDOWN, SDLK_LSHIFT), typeid(Actions::Sprint)},
    {"F11", keyEvent(SDL_KEYUP, SDLK_F11), typeid(Actions::SetFullscreen)},
    {"Motion", motionEvent(1, 2, 3, 4), typeid(Actions::MouseMotion)},
    {"LeftButtonDown", buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), typeid(Actions::MouseGrab)},
    {"RightButtonUp", buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT), typeid(Actions::MouseGrab)},
    {"RightShift", keyEvent(SDL_KEYDOWN, SDLK_RSHIFT), std::nullopt},
    {"Escape", keyEvent(SDL_KEYUP, SDLK_ESCAPE), std::nullopt},
    {"Space", keyEvent(SDL_KEYUP, SDLK_SPACE), std::nullopt},
    {"Wheel", [] { SDL_Event e{}; e.type = SDL_MOUSEWHEEL; return e; }(), std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Events, FPSCameraResolve, ::testing::ValuesIn(resolutions), ZORVA::Testing::CaseName());

TEST_F(DemoInputMappers, HeldKeyIsActiveFromItsFirstDownEventToItsUpEvent)
{
    FPSCameraInputMapper mapper;
    for (const SDL_Keycode key : {SDLK_w, SDLK_s, SDLK_a, SDLK_d, SDLK_LSHIFT}) {
        SCOPED_TRACE(SDL_GetKeyName(key));
        // A fresh state for each key, so that no key inherits the flag of the one before.
        ActionState state;
        // front() needs a non-empty result, which the resolve cases above establish for these five
        // keys.
        const std::type_index action = mapper.resolve(keyEvent(SDL_KEYDOWN, key)).front();
        std::vector<bool> active;
        // The repeated down events stand for the key repeat of a held key. A mapper that toggled
        // on each press would give true, false, true, false.
        for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYDOWN, SDL_KEYDOWN, SDL_KEYUP}) {
            // updateState changes the state it is given and also returns a copy; callers may use
            // either, so both are checked.
            const ActionState copy = mapper.updateState(action, state, keyEvent(type, key));
            active.push_back(getValue<bool>(state, "active"));
            EXPECT_EQ(getValue<bool>(copy, "active"), active.back()) << "the returned copy";
        }
        EXPECT_THAT(active, ElementsAre(true, true, true, false));
    }
}

TEST_F(DemoInputMappers, F11StateSaysWhetherTheKeyIsDown)
{
    FPSCameraInputMapper mapper;
    ActionState state;
    mapper.updateState(typeid(Actions::SetFullscreen), state, keyEvent(SDL_KEYDOWN, SDLK_F11));
    EXPECT_TRUE(getValue<bool>(state, "fullscreen"));
    mapper.updateState(typeid(Actions::SetFullscreen), state, keyEvent(SDL_KEYUP, SDLK_F11));
    EXPECT_FALSE(getValue<bool>(state, "fullscreen"));
    // This action keeps its flag under "fullscreen" alone; a reader that looks for "active" finds
    // no entry.
    EXPECT_EQ(state.count("active"), 0u);
}

TEST_F(DemoInputMappers, MouseMotionAddsUpTheFramesDeltasAndKeepsTheLastPosition)
{
    FPSCameraInputMapper mapper;
    ActionState state;
    mapper.updateState(typeid(Actions::MouseMotion), state, motionEvent(100, 200, 5, -3));
    mapper.updateState(typeid(Actions::MouseMotion), state, motionEvent(110, 190, 10, -10));

    // 5 + 10 = 15 and -3 - 10 = -13: deltas add up across the events, while the position is
    // overwritten by the second one.
    EXPECT_EQ(getValue<int>(state, "delta_x"), 15);
    EXPECT_EQ(getValue<int>(state, "delta_y"), -13);
    EXPECT_EQ(getValue<int>(state, "pos_x"), 110);
    EXPECT_EQ(getValue<int>(state, "pos_y"), 190);
    EXPECT_TRUE(getValue<bool>(state, "active"));
}

TEST_F(DemoInputMappers, EveryButtonPressAndReleaseFlipsTheGrab)
{
    FPSCameraInputMapper mapper;
    ActionState state;
    std::vector<bool> active;
    // Neither the button nor the direction matters, only the number of events. One click therefore
    // turns the grab on at the press and off at the release, while a second button pressed in
    // between turns it off early.
    for (const SDL_Event& event :
         {buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT),
          buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT), buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT)}) {
        mapper.updateState(typeid(Actions::MouseGrab), state, event);
        active.push_back(getValue<bool>(state, "active"));
    }
    EXPECT_THAT(active, ElementsAre(true, false, true, false));
}

TEST_F(DemoInputMappers, ActionsTheMapperDoesNotKnowLeaveTheStateAlone)
{
    // A local type, so its type_index cannot match an action of the demo.
    struct Unknown {};
    FPSCameraInputMapper mapper;
    // Starts as true and is then given a release, so a mapper that treated the unknown action like
    // a held key would visibly set it to false.
    ActionState state{{"active", true}};
    mapper.updateState(typeid(Unknown), state, keyEvent(SDL_KEYUP, SDLK_w));
    EXPECT_TRUE(getValue<bool>(state, "active"));
    EXPECT_EQ(state.size(), 1u);
}

struct KeyCommand {
    const char* name;
    SDL_Keycode key;
    // What each mapper emits on the key's release, in the demo's mapper order.
    std::vector<std::string> fpsCamera;
    std::vector<std::string> visualDebugging;
    std::vector<std::string> cameraSelection;
    std::vector<std::string> debug;
};

void PrintTo(const KeyCommand& test, std::ostream* out)
{
    *out << test.name;
}

class KeyCommands : public DemoInputMappers, public ::testing::WithParamInterface<KeyCommand> {};

TEST_P(KeyCommands, ReleaseEmitsTheMappersEventsAndThePressNothing)
{
    const KeyCommand& test = GetParam();
    // Subscribed before any mapper handles an event, as earlier emissions would not be recorded.
    EmittedEvents emitted;
    ZORVA::Testing::LogCapture console("console");
    const std::vector<std::shared_ptr<InputMapper>> mappers = {
        std::make_shared<FPSCameraInputMapper>(), std::make_shared<VisualDebuggingInputMapper>(),
        std::make_shared<CameraSelectionInputMapper>(), std::make_shared<DebugInputMapper>()};
    // Must stay in the order of the mappers above, because the loop pairs the two by index. The
    // pointers refer to the test parameter, which outlives the test body.
    const std::vector<std::string>* expected[] = {&test.fpsCamera, &test.visualDebugging, &test.cameraSelection,
                                                  &test.debug};

    for (std::size_t i = 0; i < mappers.size(); ++i) {
        // Drops what the previous mapper emitted, so each one is judged alone.
        emitted.names.clear();
        mappers[i]->handleEvent(keyEvent(SDL_KEYDOWN, test.key));
        EXPECT_THAT(emitted.names, IsEmpty()) << "mapper " << i << " on the press";
        // The list is still empty after the press, so whatever it holds now comes from the
        // release.
        mappers[i]->handleEvent(keyEvent(SDL_KEYUP, test.key));
        EXPECT_EQ(emitted.names, *expected[i]) << "mapper " << i << " on the release";
    }
    // The capture spans all four mappers, so a single line means that one mapper logged it, once
    // for press and release together.
    if (test.key == SDLK_F8) {
        // Without a physics system F8 says so and the overlay still toggles.
        EXPECT_THAT(console.texts(), ElementsAre("No physics system in use."));
    } else {
        EXPECT_THAT(console.texts(), IsEmpty());
    }
}

// Two mappers emit Quit for Escape, so a demo that runs all four gets it twice. W does resolve to
// an action but emits no event. F11 is tested below instead, with a real window.
const KeyCommand keyCommands[] = {
    {"Escape", SDLK_ESCAPE, {"Quit"}, {"Quit"}, {}, {}},
    {"F8", SDLK_F8, {}, {}, {}, {"ToggleInterface"}},
    {"Backspace", SDLK_BACKSPACE, {}, {}, {"RestartDemo"}, {}},
    {"Space", SDLK_SPACE, {}, {}, {"ToggleDebugCamera"}, {}},
    {"F1", SDLK_F1, {}, {}, {"PauseDemo"}, {}},
    {"W", SDLK_w, {}, {}, {}, {}},
};
INSTANTIATE_TEST_SUITE_P(Keys, KeyCommands, ::testing::ValuesIn(keyCommands), ZORVA::Testing::CaseName());

// The mappers in the real input system, in the demo's order, over the engine's window.
class DemoInputMappersInTheWindow : public ZORVA::Testing::EngineWindowTest {
protected:
    void SetUp() override
    {
        EngineWindowTest::SetUp();
        SystemManager& systems = Runtime::getSystemManager();
        systems.registerSystem<InputSystem>();
        // A plain pointer for the tests' convenience; the system manager was given the system and
        // is asked for it again here.
        input = systems.getSystem<InputSystem>();
        input->addInputMapper(std::make_shared<FPSCameraInputMapper>());
        input->addInputMapper(std::make_shared<VisualDebuggingInputMapper>());
        input->addInputMapper(std::make_shared<CameraSelectionInputMapper>());
        input->addInputMapper(std::make_shared<DebugInputMapper>());
    }

    void press(SDL_Keycode key)
    {
        // Both events are queued before the single process call, so press and release are handled
        // in the same frame. SDL copies a pushed event, so the local variable may go.
        for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event event = keyEvent(type, key);
            // SDL returns 0 for a filtered event and a negative value on an error. A failure here
            // leaves press only; the calling test runs on but is marked as failed.
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        }
        input->process(0);
    }

    InputSystem* input = nullptr;
};

TEST_F(DemoInputMappersInTheWindow, F11SwitchesFullScreenOnAndOffFromTheWindowsFlag)
{
    showWindow();
    EmittedEvents emitted;

    press(SDLK_F11);
    EXPECT_TRUE(windowSystem().fullscreen);
    EXPECT_NE(SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN, 0u);
    press(SDLK_F11);
    EXPECT_FALSE(windowSystem().fullscreen);
    EXPECT_EQ(SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN, 0u);
    // One event per press of the key, so the down event emits nothing; the second event is the
    // opposite of the first.
    EXPECT_THAT(emitted.names, ElementsAre("SetFullscreen(true)", "SetFullscreen(false)"));
}

TEST_F(DemoInputMappersInTheWindow, F8SwitchesThePhysicsDebugLinesAndTheOverlayTogether)
{
    SystemManager& systems = Runtime::getSystemManager();
    // With the system registered F8 has something to switch; without it the mapper only logs a
    // line, as KeyCommands shows.
    systems.registerSystem<PhysicsSystem>();
    bool overlayShown = false;
    // Captures a local variable by reference, so the event must not be emitted after this test
    // body ends.
    Runtime::getEventManager().event<DebugEvents::ToggleInterface>().subscribe([&] { overlayShown = !overlayShown; });
    PhysicsSystem* physics = systems.getSystem<PhysicsSystem>();

    press(SDLK_F8);
    EXPECT_TRUE(physics->debugDrawing);
    EXPECT_TRUE(overlayShown);
    press(SDLK_F8);
    EXPECT_FALSE(physics->debugDrawing);
    EXPECT_FALSE(overlayShown);
}

TEST_F(DemoInputMappersInTheWindow, EscapeReleaseQuitsTwiceAndTheLoopEndsAfterTheFrame)
{
    EmittedEvents emitted;
    SDL_Event down = keyEvent(SDL_KEYDOWN, SDLK_ESCAPE);
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    // The press is handled on its own first, which shows that the quit comes from the release.
    input->process(0);
    EXPECT_THAT(emitted.names, IsEmpty());

    // Counts the frames after the input system, and ends a loop that the key did not end.
    struct FrameCounter : System {
        void process(std::int64_t) override
        {
            // The third frame is the emergency exit: without it a key that fails to quit would
            // leave run() looping forever.
            if (++frames == 3) {
                Runtime::getEventManager().event<RuntimeEvents::Quit>().emit();
            }
        }
        int frames = 0;
    };
    // Registered after the input system, so in each frame it counts only once the input has been
    // handled.
    Runtime::getSystemManager().registerSystem<FrameCounter>();
    SDL_Event up = keyEvent(SDL_KEYUP, SDLK_ESCAPE);
    ASSERT_EQ(SDL_PushEvent(&up), 1);
    runtime->run();
    EXPECT_THAT(emitted.names, ElementsAre("Quit", "Quit"));
    // Escape is handled in the first frame and the counter still runs in it, giving 1. A loop
    // broken off in mid-frame would give 0; one that ignored the key would give 3 and a third Quit
    // in the list.
    EXPECT_EQ(Runtime::getSystemManager().getSystem<FrameCounter>()->frames, 1) << "the frame completes, then the loop ends";
}
