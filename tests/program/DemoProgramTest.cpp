// The real demo program, run as a user runs it: from the repository root, on this test's own X
// server, with Mesa reporting every OpenGL error. The test reads the demo's window from outside
// at two moments of the first camera flight, closes it through the window manager's close
// request and checks the exit status and the log.

#include "TemporaryDirectory.hpp"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool, Status) clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string readWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // rows top to bottom

    const std::uint8_t* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }

    // Mean red, green and blue over a rectangle.
    std::array<double, 3> mean(int x0, int y0, int x1, int y1) const
    {
        std::array<double, 3> sum{0.0, 0.0, 0.0};
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                for (int c = 0; c < 3; ++c) {
                    sum[c] += at(x, y)[c];
                }
            }
        }
        const double count = static_cast<double>(x1 - x0) * (y1 - y0);
        return {sum[0] / count, sum[1] / count, sum[2] / count};
    }

    // Share of pixels in a rectangle whose three channels all lie in [low, high].
    double shareWithin(int x0, int y0, int x1, int y1, int low, int high) const
    {
        std::size_t inside = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const std::uint8_t* p = at(x, y);
                inside += p[0] >= low && p[0] <= high && p[1] >= low && p[1] <= high && p[2] >= low && p[2] <= high;
            }
        }
        return static_cast<double>(inside) / (static_cast<double>(x1 - x0) * (y1 - y0));
    }

    double meanAbsoluteDifference(const Picture& other) const
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < rgb.size(); ++i) {
            sum += std::abs(int(rgb[i]) - int(other.rgb[i]));
        }
        return sum / static_cast<double>(rgb.size());
    }
};

std::uint8_t channel(unsigned long pixel, unsigned long mask)
{
    const int shift = __builtin_ctzl(mask);
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / (mask >> shift));
}

// The demo as a child process with its output in files.
class DemoProcess {
public:
    explicit DemoProcess(const std::string& directory)
        : outPath(directory + "/stdout.log")
        , errPath(directory + "/stderr.log")
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> environment{"MESA_DEBUG=1"};
        for (char** entry = environ; *entry != nullptr; ++entry) {
            if (std::strncmp(*entry, "MESA_DEBUG=", 11) != 0) {
                environment.emplace_back(*entry);
            }
        }
        std::vector<char*> envp;
        for (std::string& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        std::string program = ZORVA_DEMO_PROGRAM;
        char* argv[] = {program.data(), nullptr};
        const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) {
            throw std::runtime_error("could not start " + program + ": " + std::strerror(failed));
        }
    }

    ~DemoProcess()
    {
        if (pid > 0 && !status) {
            kill(pid, SIGKILL);
            int ignored = 0;
            waitpid(pid, &ignored, 0);
        }
    }

    // The exit status once the program has ended within the timeout, else nothing.
    std::optional<int> waitForExit(std::chrono::seconds timeout)
    {
        const auto end = Clock::now() + timeout;
        while (!status && Clock::now() < end) {
            int raw = 0;
            if (waitpid(pid, &raw, WNOHANG) == pid) {
                status = raw;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        return status;
    }

    bool running()
    {
        int raw = 0;
        if (!status && waitpid(pid, &raw, WNOHANG) == pid) {
            status = raw;
        }
        return !status;
    }

    std::string out() const { return readWholeFile(outPath); }
    std::string err() const { return readWholeFile(errPath); }

private:
    std::string outPath;
    std::string errPath;
    pid_t pid = -1;
    std::optional<int> status;
};

// This test's X server, seen as a client beside the demo.
class XClient {
public:
    XClient()
        : display(XOpenDisplay(nullptr))
    {
        if (display == nullptr) {
            throw std::runtime_error("no X display to run the demo on (DISPLAY is not set or refused)");
        }
    }
    ~XClient() { XCloseDisplay(display); }

    // The mapped top-level window titled title, or 0.
    Window find(const std::string& title) const { return find(DefaultRootWindow(display), title); }

    Picture read(Window window) const
    {
        XWindowAttributes attributes;
        XGetWindowAttributes(display, window, &attributes);
        Picture picture;
        XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image == nullptr) {
            return picture;
        }
        picture.width = attributes.width;
        picture.height = attributes.height;
        picture.rgb.reserve(static_cast<std::size_t>(picture.width) * picture.height * 3);
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                picture.rgb.push_back(channel(pixel, image->red_mask));
                picture.rgb.push_back(channel(pixel, image->green_mask));
                picture.rgb.push_back(channel(pixel, image->blue_mask));
            }
        }
        XDestroyImage(image);
        return picture;
    }

    // What a window manager sends when the user closes the window.
    void requestClose(Window window) const
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
    }

private:
    Window find(Window parent, const std::string& title) const
    {
        Window root = 0;
        Window parentOfParent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, parent, &root, &parentOfParent, &children, &count) == 0) {
            return 0;
        }
        Window found = 0;
        for (unsigned i = 0; i < count && found == 0; ++i) {
            char* name = nullptr;
            XWindowAttributes attributes;
            if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
                if (title == name && XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable) {
                    found = children[i];
                }
                XFree(name);
            }
            if (found == 0) {
                found = find(children[i], title);
            }
        }
        if (children != nullptr) {
            XFree(children);
        }
        return found;
    }

    Display* display;
};

// With ZORVA_DEMO_TEST_PICTURES set to a folder, the pictures the test judged are written there
// (binary PPM), so a failure can be looked at.
void keepPicture(const Picture& picture, const std::string& name)
{
    const char* folder = std::getenv("ZORVA_DEMO_TEST_PICTURES");
    if (folder == nullptr || picture.rgb.empty()) {
        return;
    }
    std::ofstream file(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
    file << "P6\n" << picture.width << " " << picture.height << "\n255\n";
    file.write(reinterpret_cast<const char*>(picture.rgb.data()), static_cast<std::streamsize>(picture.rgb.size()));
}

bool hasRendered(const Picture& picture)
{
    // The cleared window is one colour; a rendered frame has sky above the scene.
    return !picture.rgb.empty() && picture.shareWithin(0, 0, picture.width, picture.height, 0, 3) < 0.5 &&
           picture.meanAbsoluteDifference(Picture{picture.width, picture.height,
                                                  std::vector<std::uint8_t>(picture.rgb.size(), picture.rgb[0])}) > 2.0;
}

} // namespace

TEST(DemoProgram, RunsItsCameraFlightUnderTheSkyAndEndsCleanlyOnTheWindowsCloseRequest)
{
    // Declared before the process, so the demo has ended before its log files go.
    const ZORVA::Testing::TemporaryDirectory directory;
    XClient screen;
    DemoProcess demo(directory.path().string());

    // Start-up compiles every program and imports the scenes; the sanitized build is slow.
    Window window = 0;
    std::optional<Picture> first;
    const auto startDeadline = Clock::now() + std::chrono::seconds(120);
    while (Clock::now() < startDeadline && demo.running()) {
        if (window == 0) {
            window = screen.find("ZORVA Engine");
        } else {
            Picture picture = screen.read(window);
            if (hasRendered(picture)) {
                first = std::move(picture);
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(first) << "no rendered frame within the start-up time; the demo wrote:\n" << demo.out() << demo.err();

    // The first flight lasts ten seconds on the animation timeline: a few seconds later the
    // camera has moved on.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    ASSERT_TRUE(demo.running()) << demo.out() << demo.err();
    const Picture second = screen.read(window);
    keepPicture(*first, "first");
    keepPicture(second, "second");

    for (const Picture* picture : std::array<const Picture*, 2>{&*first, &second}) {
        ASSERT_EQ(picture->width, 1024);
        ASSERT_EQ(picture->height, 768);
        // Sky at the top: bright, and bluer than red.
        const auto sky = picture->mean(0, 0, picture->width, picture->height / 10);
        EXPECT_GT(sky[0] + sky[1] + sky[2], 3 * 60.0) << "the top of the picture is dark";
        EXPECT_GT(sky[2], sky[0]) << "the top of the picture is no sky";
        // The lit scene below: mostly neither black nor burnt out.
        const double lit = picture->shareWithin(0, picture->height / 3, picture->width, picture->height, 8, 247);
        EXPECT_GT(lit, 0.6) << "too much of the scene is black or white";
    }
    EXPECT_GT(first->meanAbsoluteDifference(second), 2.0) << "the camera did not move the picture";

    screen.requestClose(window);
    const std::optional<int> status = demo.waitForExit(std::chrono::seconds(60));
    ASSERT_TRUE(status) << "the demo did not end after the close request";
    EXPECT_TRUE(WIFEXITED(*status)) << "the demo was ended by signal " << WTERMSIG(*status) << "\n" << demo.err();
    EXPECT_EQ(WEXITSTATUS(*status), 0) << demo.err();

    const std::string out = demo.out();
    const std::string err = demo.err();
    EXPECT_NE(out.find(">> Window dimensions: 1024 x 768, Fullscreen: false"), std::string::npos) << out;
    EXPECT_EQ(out.find("No active camera found."), std::string::npos) << out;
    EXPECT_EQ(err.find("Mesa: User error"), std::string::npos) << err;
}
