/*
 * Shortens source paths for log output and finds a spdlog logger by name, falling back to the
 * console logger and then to spdlog's default.
 */
#include "Logger.hpp"

namespace ZORVA::Engine {

std::string sourceLocation(const std::string& path, int line)
{
    const std::size_t separator = path.find_last_of("/\\");
    const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
    return name + ":" + std::to_string(line);
}

std::shared_ptr<spdlog::logger> findLogger(const std::string& loggerName)
{
    if (auto logger = spdlog::get(loggerName)) {
        return logger;
    }
    if (auto console = spdlog::get("console")) {
        return console;
    }
    return spdlog::default_logger();
}

} // namespace ZORVA::Engine
