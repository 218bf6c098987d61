// readPresentedPixelsRGBA8 of GLContext.hpp. Apart from the OpenGL helpers: Xlib's macros
// (None, Bool, ...) clash with glbinding's names.

#include "GLContext.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdexcept>

namespace ZORVA::Testing {

namespace {
    // Brings one colour field of an X pixel to 0..255: the lowest set bit of the mask gives the
    // shift, the shifted mask the largest value. For mask 0xF800 the shift is 11 and the largest
    // value 31, so a field of 16 gives 16 * 255 / 31 = 131, rounded down.
    std::uint8_t channel(unsigned long pixel, unsigned long mask)
    {
        // A zero mask would leave __builtin_ctzl undefined and then divide by zero.
        if (mask == 0) {
            return 0;
        }
        const int shift = __builtin_ctzl(mask);
        const unsigned long largest = mask >> shift;
        return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / largest);
    }
} // namespace

std::vector<std::uint8_t> readPresentedPixelsRGBA8(SDL_Window* window, int x, int y, int width, int height)
{
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) == 0) {
        throw std::logic_error("readPresentedPixelsRGBA8: a hidden window presents nothing; show it first.");
    }
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo checks this version, so it has to be filled in before the call.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        throw std::runtime_error("readPresentedPixelsRGBA8 reads windows of X11 only.");
    }
    // X counts rows from the top, callers from the bottom: in a window 600 high, y 10 with height
    // 20 starts at X row 570.
    int windowHeight = 0;
    SDL_GetWindowSize(window, nullptr, &windowHeight);
    XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, x, windowHeight - y - height,
                              static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        throw std::runtime_error("readPresentedPixelsRGBA8: the X server returned no image.");
    }
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * height * 4);
    // The image starts with its top row; walking it backwards puts the bottom row first.
    for (int row = height - 1; row >= 0; --row) {
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            pixels.push_back(channel(pixel, image->red_mask));
            pixels.push_back(channel(pixel, image->green_mask));
            pixels.push_back(channel(pixel, image->blue_mask));
            pixels.push_back(255);
        }
    }
    XDestroyImage(image);
    return pixels;
}

} // namespace ZORVA::Testing
