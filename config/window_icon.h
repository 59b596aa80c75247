#pragma once

#include <array>
#include <cstdint>

namespace kestovar {

struct RgbaImage {
    const std::uint8_t* pixels;  // width * height * 4 bytes, red, green, blue, alpha
    int width;
    int height;
};

// The application icon at 32 x 32, a white package box on a dark-blue tile with round transparent corners,
// drawn at compile time into read-only data.
RgbaImage default_window_icon();

}  // namespace kestovar
