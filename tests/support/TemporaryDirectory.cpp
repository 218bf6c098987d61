/*
 * Gives a test its own randomly named directory and deletes the whole tree in the destructor.
 * Paths handed out by write and file are therefore valid only while the object lives.
 */
#include "TemporaryDirectory.hpp"

#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

namespace ZORVA::Testing {

TemporaryDirectory::TemporaryDirectory()
{
    std::random_device seed;
    std::mt19937_64 random(seed());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::filesystem::path candidate = base / ("zorva-test-" + std::to_string(random()));
        // Returns false when the name is already taken, so the loop tries another; other errors
        // throw.
        if (std::filesystem::create_directory(candidate)) {
            directory = candidate;
            return;
        }
    }
    throw std::runtime_error("Could not create a temporary directory under " + base.string());
}

TemporaryDirectory::~TemporaryDirectory()
{
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
}

std::string TemporaryDirectory::write(const std::string& name, const std::string& contents) const
{
    const std::filesystem::path target = directory / name;
    // The name may contain subdirectories, such as "shaders/a.glsl"; they are created first.
    std::filesystem::create_directories(target.parent_path());
    std::ofstream stream(target, std::ios::binary | std::ios::trunc);
    stream << contents;
    if (!stream) {
        throw std::runtime_error("Could not write " + target.string());
    }
    return target.string();
}

// Builds the path without creating or checking the file.
std::string TemporaryDirectory::file(const std::string& name) const
{
    return (directory / name).string();
}

} // namespace ZORVA::Testing
