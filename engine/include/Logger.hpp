#pragma once
// logWithLocation: how the engine writes to the two named loggers ("console" and "logger",
// created by the Runtime). Every line carries "<file>:<line> >> " before the message text.
// Call it through the ZORVA_LOG_* macros, which supply the caller's own file and line.

#include <spdlog/spdlog.h>

#include <memory>
#include <string>

namespace ZORVA::Engine {

// The file name after the last slash or backslash of path (the whole path when it has
// neither), a colon and the line.
std::string sourceLocation(const std::string& path, int line);

// The named logger, or a fallback when it is not registered (before the Runtime exists,
// after the registry was emptied): "console", else spdlog's default logger, else null.
std::shared_ptr<spdlog::logger> findLogger(const std::string& loggerName);

template <spdlog::level::level_enum Level, typename... Args>
void logWithLocation(const std::string& path, int line, const std::string& loggerName,
                     const std::string& format, const Args&... values)
{
    const std::string location = sourceLocation(path, line);
    const std::shared_ptr<spdlog::logger> logger = findLogger(loggerName);
    if (!logger) {
        return;
    }
    const std::string fullFormat = "{} >> " + format;
    logger->log(Level, fmt::runtime(fullFormat), location, values...);
}

} // namespace ZORVA::Engine

#define ZORVA_LOG_DEBUG(loggerName, ...) \
    ::ZORVA::Engine::logWithLocation<spdlog::level::debug>(__FILE__, __LINE__, loggerName, __VA_ARGS__)
#define ZORVA_LOG_INFO(loggerName, ...) \
    ::ZORVA::Engine::logWithLocation<spdlog::level::info>(__FILE__, __LINE__, loggerName, __VA_ARGS__)
#define ZORVA_LOG_WARN(loggerName, ...) \
    ::ZORVA::Engine::logWithLocation<spdlog::level::warn>(__FILE__, __LINE__, loggerName, __VA_ARGS__)
#define ZORVA_LOG_ERROR(loggerName, ...) \
    ::ZORVA::Engine::logWithLocation<spdlog::level::err>(__FILE__, __LINE__, loggerName, __VA_ARGS__)
