/*
 * Feeds made-up SDL events into the real queue and checks how InputSystem passes them on. For each
 * event a mapper gets handleEvent, then resolve, then updateState for those resolved actions that
 * an entity's InputComponent holds; after that the next mapper has its turn. The mappers here
 * write their calls into a vector owned by the test, so the exact order can be compared. Close
 * requests also emit Quit. While the overlay wants the mouse, events are kept from the mappers,
 * except that a key or button they saw pressed is still released in their states.
 */
#include "GLContext.hpp"

#include "Entity.hpp"
#include "EntityManager.hpp"
#include "EventManager.hpp"
#include "Events.hpp"
#include "Runtime.hpp"
#include "SystemManager.hpp"
#include "components/InputComponent.hpp"
#include "systems/WindowSystem.hpp"
#include "systems/debugging/DebugSystem.hpp"
#include "systems/input/InputMapper.hpp"
#include "systems/input/InputSystem.hpp"

#include <SDL2/SDL.h>
#include <imgui.h>

#include <string>
#include <vector>

using namespace ZORVA::Engine;
using namespace ZORVA::Testing;

namespace {
    // These types serve only as keys: their typeid names an action, and no object of them is made.
    struct ActionOne {};
    struct ActionTwo {};
    struct MoveForward {};
    struct MouseGrab {};

    // The event starts zeroed, so fields not set here, such as the window ID and the modifiers,
    // read as zero. The pressed or released state follows from the type, which keeps the two
    // consistent.
    SDL_Event keyEvent(Uint32 type, SDL_Keycode key)
    {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        // Looked up in SDL's current key layout, so that both halves of the keysym mean the same
        // key.
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        return event;
    }

    SDL_Event buttonEvent(Uint32 type, Uint8 button)
    {
        SDL_Event event{};
        event.type = type;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.button = button;
        return event;
    }

    // The window's close button.
    SDL_Event closeEvent(SDL_Window* window)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        // SDL adds an SDL_QUIT of its own when the display reports that the last window is
        // closing, but not for an event pushed by hand, so here the close request has to work
        // alone.
        event.window.windowID = SDL_GetWindowID(window);
        return event;
    }

    // SDL copies the event into its queue, so the parameter may go away afterwards. A result other
    // than 1 means that the event was filtered out or refused. The assertion then marks the test
    // as failed but returns only from this helper.
    void push(SDL_Event event)
    {
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    // A real window also brings pointer, focus and expose events in numbers that vary from run to
    // run. Logging only keys and buttons keeps the expected call lists exact.
    bool isKeyOrButton(const SDL_Event& event)
    {
        return event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_MOUSEBUTTONDOWN ||
               event.type == SDL_MOUSEBUTTONUP;
    }

    // Gives the short text used in the expected logs. SDL names letter keys in upper case, so
    // pressing SDLK_w reads "down W"; buttons appear by number, so the left one reads "press 1".
    std::string describe(const SDL_Event& event)
    {
        switch (event.type) {
        case SDL_KEYDOWN:
            return std::string("down ") + SDL_GetKeyName(event.key.keysym.sym);
        case SDL_KEYUP:
            return std::string("up ") + SDL_GetKeyName(event.key.keysym.sym);
        case SDL_MOUSEBUTTONDOWN:
            return "press " + std::to_string(event.button.button);
        case SDL_MOUSEBUTTONUP:
            return "release " + std::to_string(event.button.button);
        case SDL_QUIT:
            return "quit";
        case SDL_WINDOWEVENT:
            return event.window.event == SDL_WINDOWEVENT_CLOSE ? "close" : "window";
        default:
            return "other";
        }
    }

    std::string actionName(std::type_index action)
    {
        if (action == typeid(ActionOne)) {
            return "one";
        }
        return action == typeid(ActionTwo) ? "two" : "other";
    }

    // Writes every call it gets for keys, buttons and close requests into a shared log.
    class RecordingMapper : public InputMapper {
    public:
        // Keeps a reference to the log, so no event may reach the mapper once the test's vector is
        // gone. The given actions are the answer to every key or button event, whichever key or
        // button it is.
        RecordingMapper(std::string mapperName, std::vector<std::string>& log, std::vector<std::type_index> actions)
            : name(std::move(mapperName))
            , calls(log)
            , resolved(std::move(actions))
        {
        }

        std::vector<std::type_index> resolve(const SDL_Event& event) override
        {
            if (!isKeyOrButton(event)) {
                return {};
            }
            calls.push_back(name + " resolve " + describe(event));
            return resolved;
        }

        // Changes the state it was given and also returns a copy of it, so the result is the same
        // whichever of the two the caller keeps. The description is stored as a std::string, the
        // type a later any_cast has to name.
        ActionState updateState(std::type_index action, ActionState& state, const SDL_Event& event) override
        {
            calls.push_back(name + " update " + actionName(action) + " " + describe(event));
            state["last"] = describe(event);
            return state;
        }

        void handleEvent(const SDL_Event& event) override
        {
            if (isKeyOrButton(event) || event.type == SDL_QUIT || event.type == SDL_WINDOWEVENT) {
                // Window events other than a close come from the real window at unpredictable
                // times and would spoil the exact comparison.
                if (describe(event) != "window") {
                    calls.push_back(name + " handle " + describe(event));
                }
            }
        }

    private:
        std::string name;
        std::vector<std::string>& calls;
        std::vector<std::type_index> resolved;
    };

    // Like the demo's camera mapper: W held is "active", any button flips "active", key-ups are
    // commands.
    class MovementMapper : public InputMapper {
    public:
        explicit MovementMapper(std::vector<std::string>& log)
            : commands(log)
        {
        }

        // Press and release resolve to the same action; updateState tells them apart by the event
        // type for the key and not at all for buttons.
        std::vector<std::type_index> resolve(const SDL_Event& event) override
        {
            if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && event.key.keysym.sym == SDLK_w) {
                return {typeid(MoveForward)};
            }
            if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
                return {typeid(MouseGrab)};
            }
            return {};
        }

        ActionState updateState(std::type_index action, ActionState& state, const SDL_Event& event) override
        {
            if (action == typeid(MoveForward)) {
                // Set from the event type instead of flipped, so a repeated key-down leaves it
                // true.
                state["active"] = event.type == SDL_KEYDOWN;
            } else if (action == typeid(MouseGrab)) {
                // A flip depends on seeing both halves: the press turns the missing value, read as
                // false, into true, and the release turns it back. If the release were lost, the
                // state would stay true and the next press would switch it off.
                state["active"] = !getValue<bool>(state, "active");
            }
            return state;
        }

        void handleEvent(const SDL_Event& event) override
        {
            // Every key-up counts as a command, W included, so a release that must not run its
            // command can be told from one that was handled in full.
            if (event.type == SDL_KEYUP) {
                commands.push_back(describe(event));
            }
        }

    private:
        std::vector<std::string>& commands;
    };

    // Makes an entity that listens to the given actions, each starting with an empty ActionState.
    // An action outside this list gets no updates for the entity.
    std::shared_ptr<Entity> listener(std::initializer_list<std::type_index> actions)
    {
        auto entity = std::make_shared<Entity>();
        InputComponent input;
        for (const std::type_index& action : actions) {
            input.actionStates.emplace(action, ActionState{});
        }
        entity->add<InputComponent>(std::move(input));
        return entity;
    }
} // namespace

// Counts the Quit events in quits from before any InputSystem exists. SetUp does not register
// InputSystem, because some tests add their entity first and others afterwards; each test has to
// register it before it calls inputSystem().
class InputSystemTest : public EngineWindowTest {
protected:
    void SetUp() override
    {
        EngineWindowTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        Runtime::getEventManager().event<RuntimeEvents::Quit>().subscribe([this]() { ++quits; });
    }

    InputSystem& inputSystem() const { return *Runtime::getSystemManager().getSystem<InputSystem>(); }

    void frame() { Runtime::getSystemManager().updateSystems(16000); }

    // Shows the timing overlay, which covers (60, 60)-(460, 460) of the window, and moves the
    // real pointer to (x, y); frames run until the overlay has seen the pointer there.
    void showOverlayAndPointAt(int x, int y)
    {
        SystemManager& systems = Runtime::getSystemManager();
        // Only the first call registers the overlay and toggles it. A second toggle would hide it
        // again, so later calls just move the pointer.
        if (systems.systems.count(typeid(DebugSystem)) == 0) {
            systems.registerSystem<DebugSystem>();
            Runtime::getEventManager().event<DebugEvents::ToggleInterface>().emit();
            showWindow();
        }
        // The display moves the pointer in its own time, so the new position may take some frames
        // to arrive.
        SDL_WarpMouseInWindow(window(), x, y);
        const ImVec2 target(static_cast<float>(x), static_cast<float>(y));
        for (int attempt = 0; attempt < 50; ++attempt) {
            frame();
            const ImGuiIO& io = ImGui::GetIO();
            // Even with the right position at once, three frames run (attempts 0, 1 and 2). ImGui
            // decides whether it wants the mouse from windows laid out in earlier frames, so a
            // matching position alone would be too early. The comparison is exact because whole
            // numbers this small have exact float values.
            if (io.MousePos.x == target.x && io.MousePos.y == target.y && attempt >= 2) {
                return;
            }
        }
        // Fails the test but returns only from this helper; the callers assert WantCaptureMouse
        // next and stop there if it is wrong.
        FAIL() << "the overlay never saw the pointer at " << x << ", " << y;
    }

    int quits = 0;
};

TEST_F(InputSystemTest, MappersTakeEachEventInTurnAndUpdateOnlyTheActionsAnEntityListensTo)
{
    // Registered before the input system: its signature picks the entity up.
    const auto entity = listener({typeid(ActionOne)});
    Runtime::getEntityManager().addEntity(entity);
    Runtime::getSystemManager().registerSystem<InputSystem>();
    std::vector<std::string> calls;
    // A resolves to ActionTwo as well, and lists it first. The entity does not listen to it, so no
    // "update two" line may appear.
    inputSystem().addInputMapper(std::make_shared<RecordingMapper>("A", calls, std::vector<std::type_index>{typeid(ActionTwo), typeid(ActionOne)}));
    inputSystem().addInputMapper(std::make_shared<RecordingMapper>("B", calls, std::vector<std::type_index>{typeid(ActionOne)}));

    push(keyEvent(SDL_KEYDOWN, SDLK_w));
    push(keyEvent(SDL_KEYUP, SDLK_w));
    frame();

    // One mapper finishes handle, resolve and update before the next one starts, and both finish
    // the key-down before either sees the key-up.
    const std::vector<std::string> expected = {
        "A handle down W", "A resolve down W", "A update one down W",
        "B handle down W", "B resolve down W", "B update one down W",
        "A handle up W",   "A resolve up W",   "A update one up W",
        "B handle up W",   "B resolve up W",   "B update one up W",
    };
    EXPECT_EQ(calls, expected);
    const InputComponent& input = *entity->component<InputComponent>();
    // Looking for ActionTwo must not have added an entry for it.
    EXPECT_EQ(input.actionStates.size(), 1u);
    // Each update overwrites "last", so it holds what B wrote for the key-up.
    EXPECT_EQ(std::any_cast<std::string>(input.actionStates.at(typeid(ActionOne)).at("last")), "up W");
}

TEST_F(InputSystemTest, WithoutListenersEveryMapperStillHandlesAndResolvesEachEvent)
{
    Runtime::getSystemManager().registerSystem<InputSystem>();
    std::vector<std::string> calls;
    inputSystem().addInputMapper(std::make_shared<RecordingMapper>("A", calls, std::vector<std::type_index>{typeid(ActionOne)}));
    inputSystem().addInputMapper(std::make_shared<RecordingMapper>("B", calls, std::vector<std::type_index>{typeid(ActionOne)}));
    // An entity that listens to nothing the mappers resolve is no listener either.
    Runtime::getEntityManager().addEntity(listener({typeid(ActionTwo)}));

    push(keyEvent(SDL_KEYUP, SDLK_F8));
    frame();

    // No "update" line: both mappers resolve to ActionOne, and the only entity holds ActionTwo.
    EXPECT_EQ(calls, (std::vector<std::string>{"A handle up F8", "A resolve up F8", "B handle up F8", "B resolve up F8"}));
}

TEST_F(InputSystemTest, NullMapperIsRefused)
{
    Runtime::getSystemManager().registerSystem<InputSystem>();
    EXPECT_THROW(inputSystem().addInputMapper(nullptr), std::invalid_argument);
    // The refusal must come before the list is changed, or a null mapper would be waiting there
    // for the next event.
    EXPECT_TRUE(inputSystem().inputMappers.empty());
}

TEST_F(InputSystemTest, ExceptionFromAMapperLeavesTheLaterEventsQueued)
{
    class ThrowingMapper : public InputMapper {
    public:
        // Overrides only this method; resolve and updateState come from InputMapper.
        void handleEvent(const SDL_Event& event) override
        {
            if (event.type == SDL_KEYUP && event.key.keysym.sym == SDLK_F11) {
                throw std::runtime_error("refused");
            }
        }
    };
    Runtime::getSystemManager().registerSystem<InputSystem>();
    std::vector<std::string> calls;
    inputSystem().addInputMapper(std::make_shared<ThrowingMapper>());
    inputSystem().addInputMapper(std::make_shared<RecordingMapper>("A", calls, std::vector<std::type_index>{}));
    // Empties the queue of events from the start of the window, so that the next process call
    // begins with F11.
    frame();
    calls.clear();

    push(keyEvent(SDL_KEYUP, SDLK_F11));
    push(keyEvent(SDL_KEYUP, SDLK_a));
    // The exception ends the pass at F11: mapper A, next in turn, does not get that event, and the
    // key-up of A stays in SDL's queue.
    EXPECT_THROW(inputSystem().process(0), std::runtime_error);
    EXPECT_TRUE(calls.empty());
    inputSystem().process(0);
    // F11 had left the queue before its mapper threw, so the second pass does not meet it again
    // and goes straight to the key that was waiting.
    EXPECT_EQ(calls, (std::vector<std::string>{"A handle up A", "A resolve up A"}));
}

struct CloseRequest {
    const char* name;
    bool windowClose; // the window's close button, else SDL_QUIT
};

// GoogleTest finds this by the argument's type and uses it when it prints the parameter; without
// it, the output would show the raw bytes of the struct.
void PrintTo(const CloseRequest& request, std::ostream* out)
{
    *out << request.name;
}

// The fixture already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class InputSystemCloseTest : public InputSystemTest, public ::testing::WithParamInterface<CloseRequest> {};

TEST_P(InputSystemCloseTest, CloseRequestEmitsQuitAndTheLoopEndsAfterThatFrame)
{
    class FrameCounter : public System {
    public:
        explicit FrameCounter(int& counted)
            : frames(counted)
        {
        }
        void process(std::int64_t) override
        {
            // A request that went unheard must not leave the loop running for ever.
            if (++frames == 3) {
                Runtime::getEventManager().event<RuntimeEvents::Quit>().emit();
            }
        }

    private:
        int& frames;
    };
    int frames = 0;
    Runtime::getSystemManager().registerSystem<InputSystem>();
    Runtime::getSystemManager().registerSystem<FrameCounter>(frames);
    std::vector<std::string> calls;
    inputSystem().addInputMapper(std::make_shared<RecordingMapper>("A", calls, std::vector<std::type_index>{}));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(GetParam().windowClose ? closeEvent(window()) : quit);
    runtime->run();

    // 1 means that the loop ended with the frame that read the request. An unheard request would
    // give 3, the count at which FrameCounter emits Quit itself.
    EXPECT_EQ(frames, 1);
    EXPECT_GE(quits, 1);
    // The request goes on to the mappers like any other event.
    EXPECT_EQ(calls, (std::vector<std::string>{std::string("A handle ") + (GetParam().windowClose ? "close" : "quit")}));
}

// Names each instance after its request. GoogleTest accepts only letters, digits and underscores
// here, so the names in the list must keep to those.
std::string closeRequestName(const ::testing::TestParamInfo<CloseRequest>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Requests, InputSystemCloseTest,
                         ::testing::Values(CloseRequest{"WindowClose", true}, CloseRequest{"SdlQuit", false}),
                         closeRequestName);

TEST_F(InputSystemTest, WhileTheOverlayWantsTheMouseNoMapperSeesAnEventButACloseStillQuits)
{
    Runtime::getSystemManager().registerSystem<InputSystem>();
    std::vector<std::string> calls;
    inputSystem().addInputMapper(std::make_shared<RecordingMapper>("A", calls, std::vector<std::type_index>{typeid(ActionOne)}));
    Runtime::getEntityManager().addEntity(listener({typeid(ActionOne)}));
    showOverlayAndPointAt(200, 200);
    // Everything below depends on this: with the pointer off the overlay, the mappers would
    // rightly see the events.
    ASSERT_TRUE(ImGui::GetIO().WantCaptureMouse);
    calls.clear();

    push(keyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
    push(keyEvent(SDL_KEYUP, SDLK_ESCAPE));
    push(keyEvent(SDL_KEYUP, SDLK_F8));
    push(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
    push(closeEvent(window()));
    frame();

    // The streamed part runs only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(calls.empty()) << calls.front();
    // Exactly one, from the close request: Escape adds none here.
    EXPECT_EQ(quits, 1);
}

TEST_F(InputSystemTest, KeyOrButtonTheMappersSawPressedIsReleasedInTheirStatesOverTheOverlayWithoutItsCommand)
{
    Runtime::getSystemManager().registerSystem<InputSystem>();
    std::vector<std::string> commands;
    inputSystem().addInputMapper(std::make_shared<MovementMapper>(commands));
    const auto camera = listener({typeid(MoveForward), typeid(MouseGrab)});
    Runtime::getEntityManager().addEntity(camera);
    ActionState& forward = camera->component<InputComponent>()->actionStates.at(typeid(MoveForward));
    ActionState& grab = camera->component<InputComponent>()->actionStates.at(typeid(MouseGrab));

    // Right of and below the overlay's edge at 460, so the presses reach the mappers.
    showOverlayAndPointAt(800, 600);
    ASSERT_FALSE(ImGui::GetIO().WantCaptureMouse);
    push(keyEvent(SDL_KEYDOWN, SDLK_w));
    push(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
    frame();
    ASSERT_TRUE(getValue<bool>(forward, "active"));
    ASSERT_TRUE(getValue<bool>(grab, "active"));

    // The pointer moves onto the overlay while W and the button are held.
    showOverlayAndPointAt(200, 200);
    ASSERT_TRUE(ImGui::GetIO().WantCaptureMouse);
    commands.clear();
    // The mappers saw both presses, so both releases still reach updateState: W sets its state to
    // false, and the button flips the other from true to false. handleEvent is left out, which is
    // why "up W" must not show among the commands.
    push(keyEvent(SDL_KEYUP, SDLK_w));
    push(buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
    // Pressed over the overlay: the mappers saw neither half.
    push(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT));
    // A release let through without its press would flip the grab state from false to true, and
    // the check below would catch it.
    push(buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT));
    push(keyEvent(SDL_KEYUP, SDLK_ESCAPE));
    frame();

    EXPECT_FALSE(getValue<bool>(forward, "active"));
    EXPECT_FALSE(getValue<bool>(grab, "active"));
    EXPECT_TRUE(commands.empty()) << commands.front();
    EXPECT_EQ(quits, 0);
}
