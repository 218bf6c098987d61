// The first-person debug camera: moving and turning from the action states, capturing the mouse
// while a button is held.

#include "Actions.hpp"
#include "FPSCameraInputMapper.hpp"
#include "FPSCameraMovementSystem.hpp"

#include "Entity.hpp"
#include "EntityManager.hpp"
#include "EventManager.hpp"
#include "Events.hpp"
#include "Runtime.hpp"
#include "components/CameraComponent.hpp"
#include "components/InputComponent.hpp"
#include "components/TransformComponent.hpp"

#include "CaseName.hpp"
#include "GlmPrinters.hpp"

#include <SDL2/SDL_events.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace ZORVA::Engine;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// One frame of 0.016 s. The tables below expect 0.08 units of movement for it, which is 5 units
// per second, and 0.4 with sprint, which is 25.
constexpr std::int64_t frame = 16000; // microseconds

// Compares component by component and prints the whole vector on a mismatch. The EXPECT macros let
// the remaining components be checked after one has failed.
void expectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << ::testing::PrintToString(actual);
    EXPECT_NEAR(actual.y, expected.y, tolerance) << ::testing::PrintToString(actual);
    EXPECT_NEAR(actual.z, expected.z, tolerance) << ::testing::PrintToString(actual);
}

// The same rotation (q and -q alike).
void expectSameRotation(const glm::quat& actual, const glm::quat& expected)
{
    // For unit quaternions the dot product is the cosine of half the angle between them, and its
    // sign flips between q and -q, hence the abs. A tolerance of 1e-6 on the cosine still admits
    // about 0.16 degrees of difference.
    EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-6f)
        << ::testing::PrintToString(actual) << " vs " << ::testing::PrintToString(expected);
}

} // namespace

// Fixture with one registered camera entity. Synthetic SDL events go through the mapper into the
// action states of its InputComponent, system.process() turns those states into movement, and the
// tests read the result from the transform, the states or the recorded capture requests.
class FPSCameraMovement : public ::testing::Test {
protected:
    void SetUp() override
    {
        camera = std::make_shared<Entity>();
        camera->add<TransformComponent>();
        // The 0.1 is the near distance that the frustum test at the end counts on.
        camera->add<CameraComponent>(1.0471975803375244, 0.1, 10000.0, 1024, 768);
        camera->add<InputComponent>();
        // Each action needs its entry up front: feed() skips actions without one, and state()
        // throws for them.
        for (const std::type_index action :
             {std::type_index(typeid(Actions::MoveForward)), std::type_index(typeid(Actions::MoveBackward)),
              std::type_index(typeid(Actions::MoveLeft)), std::type_index(typeid(Actions::MoveRight)),
              std::type_index(typeid(Actions::Sprint)), std::type_index(typeid(Actions::MouseMotion)),
              std::type_index(typeid(Actions::MouseGrab))}) {
            states()[action] = ActionState{};
        }
        // process() is given nothing but the frame time, so the system reaches the camera through
        // the runtime's entity manager.
        Runtime::getEntityManager().addEntity(camera);
        // Records the requests in order, so a test can check how many were sent as well as their
        // values.
        Runtime::getEventManager().event<WindowEvents::CaptureMouse>().subscribe(
            [this](bool capture) { captures.push_back(capture); });
    }

    // Returns a reference into the component, so a change made through it is what the next
    // process() sees.
    std::unordered_map<std::type_index, ActionState>& states() { return camera->component<InputComponent>()->actionStates; }
    // Uses at() so that a missing action throws instead of quietly adding an empty state.
    ActionState& state(std::type_index action) { return states().at(action); }
    TransformComponent& transform() { return *camera->component<TransformComponent>(); }

    // What the mapper makes of the event, as the input system hands it on.
    void feed(const SDL_Event& event)
    {
        for (const std::type_index& action : mapper.resolve(event)) {
            // A lookup with find() rather than operator[], so an action the entity does not listen
            // for is dropped and gets no entry.
            const auto found = states().find(action);
            if (found != states().end()) {
                mapper.updateState(action, found->second, event);
            }
        }
    }

    // Sends the key-down alone. No test here releases a key, so several calls before process() act
    // as keys held together.
    void hold(SDL_Keycode key)
    {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        feed(event);
    }

    // The type chooses between press and release (SDL_MOUSEBUTTONDOWN or SDL_MOUSEBUTTONUP); the
    // button is the left one in both cases.
    void button(Uint32 type)
    {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        feed(event);
    }

    // Fills in the relative motion alone. In SDL, positive xrel is to the right and positive yrel
    // is down.
    void move(int xrel, int yrel)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.xrel = xrel;
        event.motion.yrel = yrel;
        feed(event);
    }

    // Declared first, so it is constructed before the system and the camera entity and destroyed
    // after them; SetUp reaches its managers through static accessors.
    Runtime runtime;
    FPSCameraInputMapper mapper;
    FPSCameraMovementSystem system;
    std::shared_ptr<Entity> camera;
    std::vector<bool> captures;
};

// One row of the movement table: the keys held together, the length of the frame, and the position
// expected after one process() from the origin with no rotation.
struct Movement {
    const char* name;
    std::vector<SDL_Keycode> keys;
    std::int64_t microseconds;
    glm::vec3 step;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Movement.
void PrintTo(const Movement& test, std::ostream* out)
{
    *out << test.name;
}

class FPSCameraSteps : public FPSCameraMovement, public ::testing::WithParamInterface<Movement> {};

TEST_P(FPSCameraSteps, HeldKeysMoveAlongTheCamerasAxesForTheFramesDuration)
{
    for (const SDL_Keycode key : GetParam().keys) {
        hold(key);
    }
    // A single call, so the position afterwards is exactly one step.
    system.process(GetParam().microseconds);
    expectNear(transform().position, GetParam().step);
}

// A step is speed times time: 5 * 0.016 = 0.08 along each held axis, five times that with shift.
// The axes are summed without normalizing, so W and D together give 0.08 on both, a length of
// about 0.113. Sprint is a factor and moves nothing by itself.
const Movement movements[] = {
    {"Forward", {SDLK_w}, frame, {0.0f, 0.0f, -0.08f}},
    {"ForwardSprinting", {SDLK_w, SDLK_LSHIFT}, frame, {0.0f, 0.0f, -0.4f}},
    {"Backward", {SDLK_s}, frame, {0.0f, 0.0f, 0.08f}},
    {"Left", {SDLK_a}, frame, {-0.08f, 0.0f, 0.0f}},
    {"Right", {SDLK_d}, frame, {0.08f, 0.0f, 0.0f}},
    {"OppositeKeysCancel", {SDLK_w, SDLK_s}, frame, {0.0f, 0.0f, 0.0f}},
    {"DiagonalIsLonger", {SDLK_w, SDLK_d}, frame, {0.08f, 0.0f, -0.08f}},
    {"ZeroFrameTime", {SDLK_w, SDLK_d, SDLK_LSHIFT}, 0, {0.0f, 0.0f, 0.0f}},
    {"SprintAlone", {SDLK_LSHIFT}, frame, {0.0f, 0.0f, 0.0f}},
};
INSTANTIATE_TEST_SUITE_P(Keys, FPSCameraSteps, ::testing::ValuesIn(movements), ZORVA::Testing::CaseName());

TEST_F(FPSCameraMovement, AfterYawingNinetyDegreesRightForwardIsPlusX)
{
    // A negative angle about +Y is a turn to the right: it carries the forward direction -Z to +X.
    transform().rotation = glm::angleAxis(glm::radians(-90.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    hold(SDLK_w);
    system.process(frame);
    expectNear(transform().position, {0.08f, 0.0f, 0.0f});
}

TEST_F(FPSCameraMovement, StepIsDividedByTheWorldScale)
{
    transform().worldScale = glm::vec3(2.0f, 4.0f, 0.5f);
    hold(SDLK_w);
    hold(SDLK_d);
    system.process(frame);
    // The unscaled step is (0.08, 0, -0.08): 0.08 / 2 = 0.04 on x and -0.08 / 0.5 = -0.16 on z.
    // The y scale of 4 has no vertical step to act on.
    expectNear(transform().position, {0.04f, 0.0f, -0.16f});
}

TEST_F(FPSCameraMovement, RotationWhoseWRoundedPastOneStillMovesStraight)
{
    // |w| a hair above 1: its angle is acos of more than 1, which must not become NaN.
    for (const float w : {std::nextafter(1.0f, 2.0f), -std::nextafter(1.0f, 2.0f)}) {
        // Both passes share one camera, so the step of the first must be undone before the second.
        transform().position = glm::vec3(0.0f);
        // Both signs stand for practically no rotation, as q and -q turn alike, so forward must
        // remain -Z.
        transform().rotation = glm::quat(w, 0.0f, 0.0f, 0.0f);
        hold(SDLK_w);
        system.process(frame);
        SCOPED_TRACE(w);
        expectNear(transform().position, {0.0f, 0.0f, -0.08f});
    }
}

TEST_F(FPSCameraMovement, HundredPixelsRightWhileAButtonIsHeldTurnTenDegreesRight)
{
    button(SDL_MOUSEBUTTONDOWN);
    // Two events within one frame have to add up: 60 + 40 = 100 pixels, at a tenth of a degree
    // each, give 10 degrees. Keeping just the last event would give 4.
    move(60, 0);
    move(40, 0);
    system.process(frame);

    expectSameRotation(transform().rotation, glm::angleAxis(glm::radians(-10.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
    const ActionState& motion = state(typeid(Actions::MouseMotion));
    // The deltas are used up by the frame that applies them; left in place, they would turn the
    // camera again in the next one.
    EXPECT_EQ(getValue<int>(motion, "delta_x"), 0);
    EXPECT_EQ(getValue<int>(motion, "delta_y"), 0);
    EXPECT_FALSE(getValue<bool>(motion, "active"));
}

TEST_F(FPSCameraMovement, YawTurnsAboutTheVerticalAndPitchAboutTheCamerasOwnHorizontalAxis)
{
    const glm::quat start = glm::angleAxis(glm::radians(-90.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    transform().rotation = start;
    button(SDL_MOUSEBUTTONDOWN);
    // 200 pixels down at a tenth of a degree each are 20 degrees of pitch.
    move(0, 200);
    system.process(frame);

    // Down by 20 degrees about the camera's own x axis (after the yaw, the world's +Z).
    const glm::quat expected = start * glm::angleAxis(glm::radians(-20.0f), glm::vec3(1.0f, 0.0f, 0.0f));
    expectSameRotation(transform().rotation, expected);
    EXPECT_NEAR(glm::length(transform().rotation), 1.0f, 1e-6f);
    // Looking along +X and down.
    const glm::vec3 forward = transform().rotation * glm::vec3(0.0f, 0.0f, -1.0f);
    // After 20 degrees down, forward is about (0.94, -0.34, 0), so both limits leave some room.
    EXPECT_GT(forward.x, 0.9f);
    EXPECT_LT(forward.y, -0.3f);
}

TEST_F(FPSCameraMovement, MotionWithoutAHeldButtonIsDroppedAtTheEndOfTheFrame)
{
    move(100, 50);
    system.process(frame);

    expectSameRotation(transform().rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    const ActionState& motion = state(typeid(Actions::MouseMotion));
    EXPECT_EQ(getValue<int>(motion, "delta_x"), 0);
    EXPECT_EQ(getValue<int>(motion, "delta_y"), 0);
    EXPECT_TRUE(getValue<bool>(motion, "active")) << "left as the mapper set it";
    // A press in a later frame does not bring the old motion back.
    button(SDL_MOUSEBUTTONDOWN);
    // The deltas were zeroed at the end of the first frame, so the press finds nothing to apply
    // although "active" was still set.
    system.process(frame);
    expectSameRotation(transform().rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

TEST_F(FPSCameraMovement, MouseIsCapturedWhileAButtonIsHeldAndReleasedWithIt)
{
    // Without a press there is no change to report, so the first frame must not send a release.
    system.process(frame);
    EXPECT_THAT(captures, IsEmpty());

    button(SDL_MOUSEBUTTONDOWN);
    system.process(frame);
    // A second frame with the button still down must not repeat the request.
    system.process(frame);
    EXPECT_THAT(captures, ElementsAre(true));
    // "grabbed" holds what the window was last told, which lets the system send a request on a
    // change alone.
    EXPECT_TRUE(getValue<bool>(state(typeid(Actions::MouseGrab)), "grabbed"));

    button(SDL_MOUSEBUTTONUP);
    system.process(frame);
    EXPECT_THAT(captures, ElementsAre(true, false));
    EXPECT_FALSE(getValue<bool>(state(typeid(Actions::MouseGrab)), "grabbed"));

    // Pressed and released within one frame: nothing to tell the window.
    button(SDL_MOUSEBUTTONDOWN);
    button(SDL_MOUSEBUTTONUP);
    system.process(frame);
    EXPECT_THAT(captures, ElementsAre(true, false));
}

TEST_F(FPSCameraMovement, FrustumFollowsTheGlobalMatrixOfThePreviousTransformPass)
{
    // Set by hand, as no transform pass runs in this test. The position stays at the origin, so
    // the check below shows that the frustum comes from the matrix.
    transform().globalMatrix = glm::translate(glm::mat4(1.0f), glm::vec3(3.0f, 4.0f, 5.0f));
    system.process(frame);

    const auto& frustum = camera->component<CameraComponent>()->frustum;
    EXPECT_EQ(frustum.basis, transform().globalMatrix);
    // The near plane, 0.1 ahead of the camera along -Z, faces forward.
    expectNear(frustum.planes[0].normal, {0.0f, 0.0f, -1.0f});
    // 5.0 - 0.1 = 4.9 on z.
    expectNear(frustum.planes[0].point, {3.0f, 4.0f, 4.9f});
}

TEST_F(FPSCameraMovement, EntityWithoutTheActionsOrACameraIsLeftAloneOrJustMoves)
{
    auto listener = std::make_shared<Entity>();
    listener->add<TransformComponent>();
    listener->add<InputComponent>();
    // The one state this entity has; the system must cope with the other actions missing. It also
    // has no CameraComponent and still has to move.
    listener->component<InputComponent>()->actionStates[typeid(Actions::MoveLeft)][std::string("active")] = true;
    Runtime::getEntityManager().addEntity(listener);
    // The camera keeps its InputComponent but loses all its states, so it must stay put without an
    // exception.
    states().clear();

    EXPECT_NO_THROW(system.process(frame));
    expectNear(listener->component<TransformComponent>()->position, {-0.08f, 0.0f, 0.0f});
    expectNear(transform().position, {0.0f, 0.0f, 0.0f});
}
