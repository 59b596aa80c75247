/*
 * Draws the window icon at compile time, a white box on a blue tile with round corners, as 32 by
 * 32 RGBA pixels. paint asks shade for each pixel and writes its four bytes into a constant array,
 * whose address default_window_icon hands out. The array lasts as long as the program.
 */
#include "window_icon.h"

namespace kestovar {
namespace {

struct Pixel {
    std::uint8_t r, g, b, a;
};

// Coverage of one pixel by the icon, in the unit square; 4x4 supersampling keeps the edges soft.
constexpr Pixel shade(int x, int y, int size) {
    constexpr Pixel tile{0x1d, 0x3a, 0x8a, 0xff};
    constexpr Pixel white{0xff, 0xff, 0xff, 0xff};
    int tile_hits = 0;
    int box_hits = 0;
    for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
            const double u = (x + (sx + 0.5) / 4.0) / size;
            const double v = (y + (sy + 0.5) / 4.0) / size;
            // Tile with round corners of radius 0.2.
            const double r = 0.2;
            // cx and cy measure how far the sample lies beyond the centre of the nearest corner
            // circle, and are 0 between the corners. At u = v = 0.05 both are 0.15, and 0.045
            // exceeds 0.04, so the sample is outside.
            const double cx = u < r ? r - u : (u > 1 - r ? u - (1 - r) : 0);
            const double cy = v < r ? r - v : (v > 1 - r ? v - (1 - r) : 0);
            if (cx * cx + cy * cy > r * r) continue;
            ++tile_hits;
            // Box: outline of the lid and body, a band under the lid and a tape down the middle.
            const bool in_box = u > 0.22 && u < 0.78 && v > 0.25 && v < 0.78;
            // Cutting this area out of the box leaves a wall 0.07 thick on every side.
            const bool inner = u > 0.29 && u < 0.71 && v > 0.32 && v < 0.71;
            const bool band = v > 0.40 && v < 0.46;
            const bool tape = u > 0.46 && u < 0.54 && v < 0.46;
            if (in_box && (!inner || band || tape)) ++box_hits;
        }
    }
    // A pixel wholly outside the tile returns here, which also keeps mix from dividing by zero.
    if (tile_hits == 0) return {0, 0, 0, 0};
    const auto mix = [&](std::uint8_t a, std::uint8_t b) {
        // Colour is averaged over the tile's samples only, and coverage goes into alpha alone.
        // With 16 tile hits, 4 of them box, red is (29 * 12 + 255 * 4) / 16 = 85.
        return static_cast<std::uint8_t>((a * (tile_hits - box_hits) + b * box_hits) / tile_hits);
    };
    return {mix(tile.r, white.r), mix(tile.g, white.g), mix(tile.b, white.b),
            static_cast<std::uint8_t>(255 * tile_hits / 16)};
}

template <typename Pixels>
constexpr void paint(Pixels& pixels, int size) {
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Pixel p = shade(x, y, size);
            // Rows run from the top, four bytes a pixel: x = 1, y = 1 starts at (32 + 1) * 4 =
            // 132.
            const auto i = static_cast<std::size_t>((y * size + x) * 4);
            pixels[i] = p.r;
            pixels[i + 1] = p.g;
            pixels[i + 2] = p.b;
            pixels[i + 3] = p.a;
        }
    }
}

constexpr int window_icon_size = 32;

constexpr std::array<std::uint8_t, window_icon_size * window_icon_size * 4> draw_window_icon() {
    std::array<std::uint8_t, window_icon_size * window_icon_size * 4> pixels{};
    paint(pixels, window_icon_size);
    return pixels;
}

constexpr auto window_icon_pixels = draw_window_icon();

}  // namespace

RgbaImage default_window_icon() { return {window_icon_pixels.data(), window_icon_size, window_icon_size}; }

}  // namespace kestovar
