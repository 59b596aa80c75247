#pragma once

#include <sstream>

#include "../copy_utils/temp_tree.h"
#include "archive_builders.h"
#include "zip_extract.h"

using kestovar::zip_utils::extract_archive;
using kestovar::zip_utils::ExtractOptions;

// Extracts archives the test builds from `archive()` into `target()`.
class Extraction : public TempTree {
protected:
    fs::path archive() const { return root_ / "in.zip"; }
    fs::path target() const { return root_ / "out"; }

    bool extract(const ExtractOptions& options = {}, const fs::path& from = {}) {
        errors_.str("");
        const fs::path source = from.empty() ? archive() : from;
        add_to_fuzz_corpus(source);
        return extract_archive(source, target(), options, errors_);
    }

    // Writes files named by the script's arguments: archive path, then name/content pairs.
    void python_zip(const std::string& body, std::vector<std::string> arguments = {}) {
        arguments.insert(arguments.begin(), archive().string());
        ASSERT_EQ(run_python("import sys, zipfile\nout = sys.argv[1]\n" + body, arguments), 0);
    }

    std::ostringstream errors_;
};
