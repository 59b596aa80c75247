#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace kestovar {

struct RgbaImage {
    const std::uint8_t* pixels;  // width * height * 4 bytes, red, green, blue, alpha
    int width;
    int height;
};

// The application icon, a white package box on a dark-blue tile with round transparent corners,
// drawn at any size; the 32 x 32 window icon is drawn at compile time into read-only data.
std::vector<std::uint8_t> draw_app_icon(int size);

RgbaImage default_window_icon();

}  // namespace kestovar
