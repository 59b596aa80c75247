#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// Runs `body` in a child process that sees a fresh tmpfs of `bytes` mounted at
// `mount_point` (in a mount namespace of its own, so nothing outside changes). The
// body's exit status is the answer; nothing when no namespace could be made, with
// the reason in `skip_reason`.
std::optional<int> run_with_small_file_system(const std::filesystem::path& mount_point, std::size_t bytes,
                                              const std::function<int()>& body, std::string& skip_reason);
