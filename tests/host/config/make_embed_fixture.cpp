// Writes the small export folder that the embedding tests push through the build step.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fs = std::filesystem;

// Creates the missing parent folders first, since an output stream creates a file but no folders.
static void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const fs::path root = argv[1];
    // Files left from an earlier run would otherwise be embedded as well and stay in the set after
    // being dropped from this list.
    fs::remove_all(root);
    write(root / "index.html", "<!DOCTYPE html><title>home</title>");
    write(root / "index.txt", "home payload");
    write(root / "404.html", "<title>404</title>");
    write(root / "project/world/index.html", "<title>world</title>");
    write(root / "project/world/index.txt", "world payload");
    write(root / "project/world.txt", "a file beside the route folder");
    write(root / "_next/static/chunks/script.js", "console.log('kestovar');\n");
    write(root / "_next/static/chunks/style.css", "body{margin:0}");
    write(root / "fonts/face.woff2", "wOF2");
    write(root / "images/pic.png", "\x89PNG");
    write(root / "empty.json", "");
    write(root / "space here/caf\xC3\xA9.txt", "percent");
    // The fixed seed gives the same bytes on each run, as the standard defines the generator's
    // output. Random bytes leave Brotli nothing to shrink, which the test for "/noise.bin" relies
    // on.
    std::mt19937 random(7);
    std::string noise(64 * 1024, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    write(root / "noise.bin", noise);
    // Written after the fixture files, so this marker's appearance follows theirs.
    std::ofstream(argv[2]) << "done\n";
    return 0;
}
