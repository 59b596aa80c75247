#pragma once

#include <optional>
#include <sstream>

#include "../copy_utils/temp_tree.h"
#include "archive_builders.h"
#include "zip_extract.h"

using kestovar::zip_utils::extract_archive;
using kestovar::zip_utils::ExtractOptions;

// Opens and extracts `archive` as the commands do, single entries reported to `reports`.
inline kestovar::Result<void> open_and_extract(const fs::path& archive, const fs::path& target,
                                               const ExtractOptions& options, std::ostream& reports,
                                               std::vector<kestovar::zip_utils::LeftOutEntry>* left_out = nullptr) {
    KESTOVAR_TRY(file, kestovar::zip_utils::open_archive(archive));
    return extract_archive(std::move(file), target, options, reports, left_out);
}

// Extracts archives the test builds from `archive()` into `target()`.
class Extraction : public TempTree {
protected:
    fs::path archive() const { return root_ / "in.zip"; }
    fs::path target() const { return root_ / "out"; }

    // Whether it extracted; why not stands in `failure_`, the entries' reports in `errors_`.
    bool extract(const ExtractOptions& options = {}, const fs::path& from = {}) {
        errors_.str("");
        failure_.reset();
        const fs::path source = from.empty() ? archive() : from;
        add_to_fuzz_corpus(source);
        auto extracted = open_and_extract(source, target(), options, errors_);
        if (!extracted.ok()) failure_ = std::move(extracted).failure();
        return !failure_;
    }

    // Writes files named by the script's arguments: archive path, then name/content pairs.
    void python_zip(const std::string& body, std::vector<std::string> arguments = {}) {
        arguments.insert(arguments.begin(), archive().string());
        ASSERT_EQ(run_python("import sys, zipfile\nout = sys.argv[1]\n" + body, arguments), 0);
    }

    std::ostringstream errors_;
    std::optional<kestovar::Failure> failure_;
};
