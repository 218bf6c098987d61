#pragma once
// Records what reaches a named logger, so a test can assert on the exact message text.

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ZORVA::Testing {

struct LoggedMessage {
    std::string logger;
    spdlog::level::level_enum level;
    std::string text;     // the whole message text, location included
    std::string message;  // the text after " >> " (all of it when there is no location)
};

class LogCapture {
public:
    // Attaches to the named logger (which must exist: construct the Runtime first).
    explicit LogCapture(const std::string& loggerName = "console");
    // Attaches to both "console" and "logger".
    static std::vector<std::unique_ptr<LogCapture>> both();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LoggedMessage>& messages() const;
    // The texts after " >> ", in order.
    std::vector<std::string> texts() const;
    bool contains(const std::string& message) const;
    void clear();

private:
    class Sink;
    std::shared_ptr<spdlog::logger> logger;
    std::shared_ptr<Sink> sink;
};

} // namespace ZORVA::Testing
