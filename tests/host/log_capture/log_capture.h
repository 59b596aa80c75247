/*
 * Runs the host log in a temporary folder and reduces its file to plain lines that tests can
 * compare.
 */
#pragma once

#include "host_log.h"
#include "temp_folder.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <string>

// Starts the host log in a folder of its own and gives back its lines as "<level> <message>".
class LogCapture {
public:
    LogCapture() {
        auto started = kestovar::host_log::init(folder_.path(), std::chrono::system_clock::now());
        if (started.ok())
            file_ = started.value();
        else
            throw std::runtime_error("the host log did not start");
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const {
        // The file is read anew on each call, so the text holds what has reached the file by then.
        std::ifstream in(file_, std::ios::binary);
        const std::string raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Skips the first two bracketed fields and the colour codes, and captures the level and
        // the message: a line with level INFO and message "started" becomes "info started". Text
        // that does not fit the pattern is left out.
        static const std::regex line(R"(\[[^\]]*\]\[[^\]]*\]\[\x1b\[\d+m([A-Z]+)\x1b\[0m\]\[KESTOVAR\] ([^\n]*)\n)");
        std::string lines;
        for (auto it = std::sregex_iterator(raw.begin(), raw.end(), line); it != std::sregex_iterator(); ++it) {
            std::string level = (*it)[1];
            for (char& c : level) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            lines += level + " " + std::string((*it)[2]) + "\n";
        }
        return lines;
    }

private:
    kestovar::testing::TempFolder folder_;
    std::filesystem::path file_;
};
