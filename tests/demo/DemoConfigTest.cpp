// The demo's configuration: the scene list and the window settings with their defaults.

#include "DemoConfig.hpp"

#include "Entity.hpp"
#include "EntityManager.hpp"
#include "EventManager.hpp"
#include "Events.hpp"
#include "Resources.hpp"
#include "Runtime.hpp"
#include "Signatures.hpp"
#include "components/CameraComponent.hpp"
#include "components/TransformComponent.hpp"
#include "systems/WindowSystem.hpp"

#include "CaseName.hpp"
#include "GLContext.hpp"
#include "LogCapture.hpp"

#include <SDL2/SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace ZORVA::Engine;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Compared as a whole log line, in the table-driven cases as well as in the test against the
// context's own limit, so a changed wording in the reader fails both.
const std::string videoWarning = "Video config invalid! Using default values.";
// Handed to the reader as the upper bound, so the cases give the same results on every driver. The
// bound is inclusive: 16384 is taken, 16385 falls back.
constexpr int largestTexture = 16384;

} // namespace

// The capture is declared after the runtime, so it starts once the runtime exists and ends before
// the runtime is destroyed.
class DemoConfig : public ::testing::Test {
protected:
    Runtime runtime;
    ZORVA::Testing::LogCapture logger{"logger"};
};

// A usable configuration leaves the warnings empty, which makes its case demand silence as well as
// the right paths.
struct SceneList {
    const char* name;
    const char* config; // JSON text
    std::vector<std::string> paths;
    std::vector<std::string> warnings;
};

// GoogleTest finds this overload by argument-dependent lookup. Without it a failing case would
// print the struct as raw bytes instead of its JSON text.
void PrintTo(const SceneList& test, std::ostream* out)
{
    *out << test.config;
}

class ScenePaths : public DemoConfig, public ::testing::WithParamInterface<SceneList> {};

TEST_P(ScenePaths, UsableEntriesAreTakenInOrderAndEveryUnusableOneIsWarnedAbout)
{
    const json config = json::parse(GetParam().config);
    EXPECT_EQ(readScenePaths(config, "demo.json"), GetParam().paths);
    // Has to follow the reading, which does the logging. The vectors are compared whole, so a
    // missing, extra or reordered warning fails.
    EXPECT_EQ(logger.texts(), GetParam().warnings);
}

// A null or absent value counts as nothing configured and stays silent, while a value of the wrong
// type warns once and yields no scene. Duplicates are kept. In the mixed list of six entries,
// those at 0 and 5 are usable; 1 to 4 each give a warning with the zero-based index and the
// entry's JSON, and do not stop the reading.
const SceneList sceneLists[] = {
    {"TwoScenes", R"({"scenes": [{"path": "a.gltf"}, {"path": "b.gltf", "other": 1}]})", {"a.gltf", "b.gltf"}, {}},
    {"SameFileTwice", R"({"scenes": [{"path": "a.gltf"}, {"path": "a.gltf"}]})", {"a.gltf", "a.gltf"}, {}},
    {"EmptyList", R"({"scenes": []})", {}, {}},
    {"NoScenes", R"({"window": {}})", {}, {}},
    {"NullScenes", R"({"scenes": null})", {}, {}},
    {"NullConfiguration", "null", {}, {}},
    {"TopLevelArray", R"([{"path": "a.gltf"}])", {},
     {"demo.json: the configuration is a array, not an object; no scene is loaded."}},
    {"TopLevelNumber", "3", {}, {"demo.json: the configuration is a number, not an object; no scene is loaded."}},
    {"ScenesObject", R"({"scenes": {"path": "a.gltf"}})", {},
     {"demo.json: \"scenes\" is a object, not an array; no scene is loaded."}},
    {"ScenesString", R"({"scenes": "a.gltf"})", {}, {"demo.json: \"scenes\" is a string, not an array; no scene is loaded."}},
    {"BadEntriesAmongGoodOnes",
     R"({"scenes": [{"path": "a.gltf"}, "b.gltf", {"path": 5}, {}, {"path": null}, {"path": "c.gltf"}]})",
     {"a.gltf", "c.gltf"},
     {R"(demo.json: scene 1 ("b.gltf") has no string "path" and is skipped.)",
      R"(demo.json: scene 2 ({"path":5}) has no string "path" and is skipped.)",
      R"(demo.json: scene 3 ({}) has no string "path" and is skipped.)",
      R"(demo.json: scene 4 ({"path":null}) has no string "path" and is skipped.)"}},
};
INSTANTIATE_TEST_SUITE_P(Configurations, ScenePaths, ::testing::ValuesIn(sceneLists), ZORVA::Testing::CaseName());

TEST_F(DemoConfig, DemosOwnConfigurationListsThePlaza)
{
    // The path is relative, so the test has to run from the directory that holds the resources
    // folder.
    const json config = Resources::loadConfig("resources/config.json", false);
    EXPECT_THAT(readScenePaths(config, "resources/config.json"), ElementsAre("resources/scenes/plaza.gltf"));
    const WindowConfig window = readWindowConfig(config, largestTexture);
    // These three values equal the reader's defaults, so the file may state them or leave them
    // out. The empty log adds that no value was rejected.
    EXPECT_EQ(window.width, 1024);
    EXPECT_EQ(window.height, 768);
    EXPECT_FALSE(window.fullscreen);
    EXPECT_THAT(logger.texts(), IsEmpty());
}

// The four expected values belong together: a case may keep one configured value, lose another to
// the default and still warn.
struct WindowCase {
    const char* name;
    const char* config; // JSON text
    int width;
    int height;
    bool fullscreen;
    bool warned;
};

void PrintTo(const WindowCase& test, std::ostream* out)
{
    *out << test.config;
}

class WindowSettings : public DemoConfig, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(WindowSettings, ValuesAreReadInOrderAndABadOneFallsBackWithOneWarning)
{
    const WindowCase& test = GetParam();
    const WindowConfig settings = readWindowConfig(json::parse(test.config), largestTexture);
    EXPECT_EQ(settings.width, test.width);
    EXPECT_EQ(settings.height, test.height);
    EXPECT_EQ(settings.fullscreen, test.fullscreen);
    if (test.warned) {
        // Exactly one element, so a configuration with two bad values must still warn once.
        EXPECT_THAT(logger.texts(), ElementsAre(videoWarning));
    } else {
        EXPECT_THAT(logger.texts(), IsEmpty());
    }
}

// Values are read as width, height, fullscreen. A wrong type stops the reading but keeps what came
// before: a string height leaves 1600 x 768, a string width loses the good height 900 too. A size
// out of range resets both sizes but not the flag, so 1600 x -768 gives 1024 x 768 in full screen.
// Fractions are cut, so 1280.9 gives 1280 and 0.5 gives a rejected 0. 4294968320 is 2^32 + 1024,
// which would pass as 1024 if it were narrowed to 32 bits before the range check.
const WindowCase windowCases[] = {
    {"FullHdFullScreen", R"({"window": {"width": 1920, "height": 1080, "fullscreen": true}})", 1920, 1080, true, false},
    {"OnlyWidth", R"({"window": {"width": 1600}})", 1600, 768, false, false},
    {"EmptyWindow", R"({"window": {}})", 1024, 768, false, false},
    {"NoWindow", R"({"scenes": []})", 1024, 768, false, false},
    {"NullConfiguration", "null", 1024, 768, false, false},
    {"TopLevelArray", R"([{"window": {"width": 1600}}])", 1024, 768, false, false},
    {"WindowArray", R"({"window": [1600, 900]})", 1024, 768, false, false},
    {"WindowNumber", R"({"window": 1600})", 1024, 768, false, false},
    {"FractionalWidth", R"({"window": {"width": 1280.9}})", 1280, 768, false, false},
    {"BooleanSizeIsOne", R"({"window": {"width": true, "height": 2}})", 1, 2, false, false},
    {"LargestTexture", R"({"window": {"width": 16384, "height": 16384}})", 16384, 16384, false, false},
    {"HeightString", R"({"window": {"width": 1600, "height": "900"}})", 1600, 768, false, true},
    {"WidthStringStopsTheReading", R"({"window": {"width": "1600", "height": 900}})", 1024, 768, false, true},
    {"FullscreenNumber", R"({"window": {"width": 1600, "fullscreen": 1}})", 1600, 768, false, true},
    {"WidthNull", R"({"window": {"width": null, "height": 900}})", 1024, 768, false, true},
    {"WidthZero", R"({"window": {"width": 0, "height": 900}})", 1024, 768, false, true},
    {"HeightNegative", R"({"window": {"width": 1600, "height": -768, "fullscreen": true}})", 1024, 768, true, true},
    {"WidthFractionBelowOne", R"({"window": {"width": 0.5}})", 1024, 768, false, true},
    {"WidthFalse", R"({"window": {"width": false}})", 1024, 768, false, true},
    {"WidthAboveLargestTexture", R"({"window": {"width": 16385, "height": 900}})", 1024, 768, false, true},
    {"WidthBeyondInt", R"({"window": {"width": 4294968320, "height": 900}})", 1024, 768, false, true},
    {"HeightBeyondIntAsFraction", R"({"window": {"height": 1e300}})", 1024, 768, false, true},
    {"HeightFarBelowInt", R"({"window": {"height": -9223372036854775807}})", 1024, 768, false, true},
    {"BadSizeAndBadFlagWarnOnce", R"({"window": {"width": 0, "fullscreen": "yes"}})", 1024, 768, false, true},
};
INSTANTIATE_TEST_SUITE_P(Configurations, WindowSettings, ::testing::ValuesIn(windowCases), ZORVA::Testing::CaseName());

// Applied to the engine's window, with a scene camera and the debug camera registered.
class WindowConfigApplied : public ZORVA::Testing::EngineWindowTest {
protected:
    void SetUp() override
    {
        EngineWindowTest::SetUp();
        // Two cameras, so an update that stops at the first one is noticed. Their aspect of 1.5
        // differs from 1280/720 and from 1024/768, so neither expected ratio can be there by
        // chance.
        for (int i = 0; i < 2; ++i) {
            auto camera = std::make_shared<Entity>();
            camera->add<TransformComponent>();
            camera->add<CameraComponent>(0.8, 0.1, 100.0, 1.5);
            // Registered only after both components are added, so the entity manager receives a
            // complete camera.
            Runtime::getEntityManager().addEntity(camera);
            cameras.push_back(camera);
        }
        EventManager& events = Runtime::getEventManager();
        // Each emission appends one entry, which lets the tests check the number of events along
        // with their values. The lambdas hold this, so the events may be emitted only while the
        // fixture lives.
        events.event<WindowEvents::SetResolution>().subscribe(
            [this](std::uint32_t width, std::uint32_t height) { resolutions.push_back({width, height}); });
        events.event<WindowEvents::SetFullscreen>().subscribe([this](bool on) { fullscreens.push_back(on); });
    }

    std::array<int, 2> windowSize() const
    {
        std::array<int, 2> size{};
        // Asks SDL for the size, so the tests see what the window really has and not what the
        // engine recorded.
        SDL_GetWindowSize(window(), &size[0], &size[1]);
        return size;
    }

    std::vector<std::shared_ptr<Entity>> cameras;
    std::vector<std::array<std::uint32_t, 2>> resolutions;
    std::vector<bool> fullscreens;
};

TEST_F(WindowConfigApplied, ConfiguredSizeReachesTheWindowAndEveryCameraAndIsLogged)
{
    // Opened before the call, because the line it checks is logged during applyWindowConfig.
    ZORVA::Testing::LogCapture console("console");
    applyWindowConfig(json::parse(R"({"window": {"width": 1280, "height": 720, "fullscreen": false}})"));

    EXPECT_EQ(windowSize(), (std::array<int, 2>{1280, 720}));
    EXPECT_FALSE(windowSystem().fullscreen);
    EXPECT_THAT(resolutions, ElementsAre(std::array<std::uint32_t, 2>{1280, 720}));
    EXPECT_THAT(fullscreens, ElementsAre(false));
    for (const auto& camera : cameras) {
        // Compared in double precision: a ratio computed in float, or an integer division giving
        // 1, would fail.
        EXPECT_DOUBLE_EQ(camera->component<CameraComponent>()->aspect, 1280.0 / 720.0);
        EXPECT_DOUBLE_EQ(camera->component<CameraComponent>()->fovY, 0.8) << "the vertical angle stays";
    }
    EXPECT_THAT(console.texts(), ElementsAre("Window dimensions: 1280 x 720, Fullscreen: false"));
}

TEST_F(WindowConfigApplied, FullScreenIsSwitchedOnAndWrittenAsTrue)
{
    showWindow();
    ZORVA::Testing::LogCapture console("console");
    applyWindowConfig(json::parse(R"({"window": {"width": 1280, "height": 1024, "fullscreen": true}})"));

    EXPECT_TRUE(windowSystem().fullscreen);
    // SDL's desktop full-screen mode contains this bit too, so the check accepts either kind of
    // full screen.
    EXPECT_NE(SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN, 0u);
    EXPECT_THAT(console.texts(), ElementsAre("Window dimensions: 1280 x 1024, Fullscreen: true"));
}

TEST_F(WindowConfigApplied, NothingConfiguredStillSendsTheDefaultsOnce)
{
    ZORVA::Testing::LogCapture logger("logger");
    // A default-constructed json is null, the same input as the NullConfiguration case. The
    // defaults must still go out as events, since the cameras start at 1.5 and only an update
    // brings them to 1024/768.
    applyWindowConfig(json());

    EXPECT_THAT(resolutions, ElementsAre(std::array<std::uint32_t, 2>{1024, 768}));
    EXPECT_THAT(fullscreens, ElementsAre(false));
    EXPECT_DOUBLE_EQ(cameras[0]->component<CameraComponent>()->aspect, 1024.0 / 768.0);
    EXPECT_THAT(logger.texts(), IsEmpty());
}

TEST_F(WindowConfigApplied, SizeAboveTheContextsLargestTextureGivesTheDefaults)
{
    gl::GLint largest = 0;
    gl::glGetIntegerv(gl::GL_MAX_TEXTURE_SIZE, &largest);
    // A failed query would leave the 0 in place, and the width below would then be a valid 1.
    ASSERT_GT(largest, 0);
    ZORVA::Testing::LogCapture logger("logger");
    json config;
    // One more than the limit, such as 16385 for 16384. The height of 600 is valid by itself, yet
    // 768 is expected, because one bad size discards both.
    config["window"] = {{"width", largest + 1}, {"height", 600}};

    applyWindowConfig(config);

    EXPECT_THAT(resolutions, ElementsAre(std::array<std::uint32_t, 2>{1024, 768}));
    EXPECT_EQ(windowSize(), (std::array<int, 2>{1024, 768}));
    EXPECT_THAT(logger.texts(), ElementsAre(videoWarning));
}
