/*
 * Collects a logger's output by hanging an extra sink on it for as long as the capture lives. The
 * sink copies messages as they are logged, and the query methods read straight from its list.
 * Existing sinks stay attached, and the logger's own level still decides what gets through.
 */
#include "LogCapture.hpp"

#include <algorithm>
#include <stdexcept>

namespace ZORVA::Testing {

class LogCapture::Sink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<LoggedMessage> messages;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        LoggedMessage logged;
        logged.logger = std::string(msg.logger_name.begin(), msg.logger_name.end());
        logged.level = msg.level;
        logged.text = std::string(msg.payload.begin(), msg.payload.end());
        // The first marker splits the text: "a.cpp:7 >> x >> y" yields "x >> y". The 4 is the
        // marker's length.
        const std::size_t marker = logged.text.find(" >> ");
        logged.message = marker == std::string::npos ? logged.text : logged.text.substr(marker + 4);
        messages.push_back(std::move(logged));
    }
    void flush_() override {}
};

LogCapture::LogCapture(const std::string& loggerName)
    : logger(spdlog::get(loggerName))
    , sink(std::make_shared<Sink>())
{
    // spdlog::get returns null for an unregistered name.
    if (!logger) {
        throw std::logic_error("LogCapture: logger \"" + loggerName + "\" is not registered; construct the Runtime first.");
    }
    logger->sinks().push_back(sink);
}

std::vector<std::unique_ptr<LogCapture>> LogCapture::both()
{
    std::vector<std::unique_ptr<LogCapture>> captures;
    captures.push_back(std::make_unique<LogCapture>("console"));
    captures.push_back(std::make_unique<LogCapture>("logger"));
    return captures;
}

LogCapture::~LogCapture()
{
    auto& sinks = logger->sinks();
    // Matches by pointer, so other captures on the same logger stay attached.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

const std::vector<LoggedMessage>& LogCapture::messages() const
{
    return sink->messages;
}

std::vector<std::string> LogCapture::texts() const
{
    std::vector<std::string> result;
    for (const auto& message : sink->messages) {
        result.push_back(message.message);
    }
    return result;
}

bool LogCapture::contains(const std::string& message) const
{
    const auto& all = sink->messages;
    // Compares whole messages: "ready" does not match "ready now".
    return std::any_of(all.begin(), all.end(), [&](const LoggedMessage& logged) { return logged.message == message; });
}

void LogCapture::clear()
{
    sink->messages.clear();
}

} // namespace ZORVA::Testing
