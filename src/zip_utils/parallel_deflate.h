#pragma once

#include <functional>
#include <vector>

#include "deflate_settings.h"
#include "zip_folders.h"
#include "zip_writer.h"

namespace kestovar::zip_utils {

// Hands the archive's entries, in order, to `add`; fails with the error that stopped it.
using EntrySource = std::function<Result<void>(const AddEntry& add)>;

// Runs `source` on a thread of its own while worker threads read and Deflate-compress
// the files it gives and the calling thread writes the entries to `writer` strictly in
// the order given. Fails with the first error, after which nothing more is written.
Result<void> write_entries(const EntrySource& source, ZipWriter& writer, const DeflateSettings& settings);

}  // namespace kestovar::zip_utils
