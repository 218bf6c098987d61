/*
 * Checks the logging layer on top of spdlog: a source path is cut to its file name, joined with
 * the line and put before the formatted message, which goes to a logger chosen by name. The
 * fixture creates a Runtime, which sets up the loggers, and captures the output of both. Tests
 * outside the fixture cover path cutting, logging without a Runtime and the configured levels.
 */
#include "Logger.hpp"
#include "Runtime.hpp"

#include "LogCapture.hpp"

#include <gtest/gtest.h>

#include <array>

using namespace ZORVA::Engine;
using ZORVA::Testing::LogCapture;

namespace {
    struct LocationCase {
        const char* path;
        int line;
        const char* expected;
    };

    // Both separators count, also mixed within one path. The line is printed as given, even -3,
    // and a path ending in a slash leaves an empty name, hence ":7".
    const std::array<LocationCase, 6> locationCases{{
        {"DebugSystem.cpp", 14, "DebugSystem.cpp:14"},
        {"/work/engine/src/systems/debugging/DebugSystem.cpp", 14, "DebugSystem.cpp:14"},
        {"C:\\engine\\src\\Resources.cpp", 357, "Resources.cpp:357"},
        {"C:\\engine/src\\mixed/Shader.cpp", 41, "Shader.cpp:41"},
        {"engine/src/odd\\Name.cpp", -3, "Name.cpp:-3"},
        {"trailing/", 7, ":7"},
    }};
} // namespace

TEST(SourceLocation, CutsAfterTheLastSlashOrBackslash)
{
    for (const LocationCase& locationCase : locationCases) {
        EXPECT_EQ(sourceLocation(locationCase.path, locationCase.line), locationCase.expected) << locationCase.path;
    }
}

class LoggerTest : public ::testing::Test {
protected:
    // Must stay the first member: the loggers named by the captures exist only once it is
    // constructed, and it is destroyed after them.
    Runtime runtime;
    LogCapture console{"console"};
    LogCapture logger{"logger"};
};

TEST_F(LoggerTest, MessageTextIsLocationThenMessage)
{
    // Called directly with a fixed path and line, so that the whole text can be compared.
    logWithLocation<spdlog::level::info>("engine/src/systems/debugging/DebugSystem.cpp", 14, "console",
                                         "Toggle debug interface.");
    ASSERT_EQ(console.messages().size(), 1u);
    EXPECT_EQ(console.messages()[0].text, "DebugSystem.cpp:14 >> Toggle debug interface.");
    EXPECT_EQ(console.messages()[0].level, spdlog::level::info);
}

TEST_F(LoggerTest, ValuesFillThePlaceholdersAfterTheLocation)
{
    ZORVA_LOG_INFO("console", "Window dimensions: {}x{} fullscreen: {}", 1024, 768, false);
    ZORVA_LOG_ERROR("logger", "Could not load config file! ({})", std::string("resources/config.json"));
    EXPECT_TRUE(console.contains("Window dimensions: 1024x768 fullscreen: false"));
    EXPECT_TRUE(logger.contains("Could not load config file! (resources/config.json)"));
    // The macros pass this file's own name.
    EXPECT_EQ(logger.messages()[0].text.rfind("LoggerTest.cpp:", 0), 0u);
}

TEST_F(LoggerTest, LevelsFilterPerLogger)
{
    // console passes debug and above, logger only warn and above, so two of these four messages
    // are dropped.
    ZORVA_LOG_DEBUG("console", "debug reaches the console");
    ZORVA_LOG_INFO("logger", "info is below the warn level");
    ZORVA_LOG_DEBUG("logger", "so is debug");
    ZORVA_LOG_WARN("logger", "warnings pass");
    EXPECT_EQ(console.texts(), std::vector<std::string>{"debug reaches the console"});
    EXPECT_EQ(logger.texts(), std::vector<std::string>{"warnings pass"});
}

TEST_F(LoggerTest, BracesInValuesAreNotFormatted)
{
    // The text is an argument, not the format, so its braces are copied as they are.
    ZORVA_LOG_WARN("logger", "{}", std::string("text with {} and {0} inside"));
    EXPECT_TRUE(logger.contains("text with {} and {0} inside"));
}

TEST_F(LoggerTest, UnknownLoggerNameFallsBackToTheConsole)
{
    ZORVA_LOG_WARN("no-such-logger", "still written");
    EXPECT_TRUE(console.contains("still written"));
}

TEST_F(LoggerTest, BadFormatIsReportedByTheLibraryNotThrown)
{
    // Two placeholders but one value: the format error must stay inside the logging call and not
    // reach the caller.
    EXPECT_NO_THROW(ZORVA_LOG_WARN("logger", "{} {}", 1));
}

TEST(LoggerWithoutRuntime, LoggingBeforeTheLoggersExistDoesNotCrash)
{
    EXPECT_EQ(spdlog::get("console"), nullptr);
    EXPECT_NO_THROW(ZORVA_LOG_ERROR("logger", "before the runtime {}", 1));
    // This drops spdlog's default logger too, so nothing is left to fall back on.
    spdlog::drop_all();
    EXPECT_NO_THROW(ZORVA_LOG_ERROR("logger", "after every logger is gone"));
}

TEST(RuntimeLoggers, ConsoleLogsDebugAndLoggerWarn)
{
    Runtime runtime;
    const auto console = spdlog::get("console");
    const auto logger = spdlog::get("logger");
    ASSERT_NE(console, nullptr);
    ASSERT_NE(logger, nullptr);
    EXPECT_EQ(console->level(), spdlog::level::debug);
    EXPECT_EQ(logger->level(), spdlog::level::warn);
}
