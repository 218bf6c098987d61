#pragma once
// A fresh directory under the system's temporary directory, removed with everything in it when
// the object goes. For tests that write files (shader sources, configurations, models).

#include <filesystem>
#include <string>

namespace ZORVA::Testing {

class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return directory; }
    // Writes (or overwrites) the file with exactly these bytes; returns its full path.
    std::string write(const std::string& name, const std::string& contents) const;
    std::string file(const std::string& name) const;

private:
    std::filesystem::path directory;
};

} // namespace ZORVA::Testing
