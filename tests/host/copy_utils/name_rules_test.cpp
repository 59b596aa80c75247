/*
 * Checks the rules that decide from a name alone whether an entry is skipped and where it is
 * placed, without touching the disk. The predicates compare against fixed tables and patterns, and
 * rewrite_name() first strips a leading prefix and then moves a pack folder. Names may be whole
 * archive paths or single entry names, so both forms appear in the tables.
 */
#include "name_rules.h"

#include <gtest/gtest.h>

using namespace kestovar::app::copy_utils;

TEST(NameRules, SkippedPatternsMatchEndingsOrContainedText) {
    struct Case {
        const char* name;
        bool skipped;
    };
    // The dot belongs to the pattern: "ts" alone is kept, and so is "a.tsx", where ".ts" is not at
    // the end.
    for (const auto& [name, skipped] : {Case{"a.ts", true}, Case{"types.d.ts", true}, Case{"pack.zip", true},
                                        Case{"x.rar", true}, Case{"Pack.ZIP", false}, Case{"a.tsx", false},
                                        Case{"ts", false}, Case{"notes.txt", false}, Case{"src.zip", true}}) {
        EXPECT_EQ(matches_skipped_pattern(name), skipped) << name;
    }
}

TEST(NameRules, TablesCompareExactlyAndCaseSensitively) {
    EXPECT_TRUE(is_always_skipped("README.md"));
    EXPECT_FALSE(is_always_skipped("readme.md"));
    EXPECT_TRUE(is_skipped_folder("node_modules"));
    EXPECT_FALSE(is_skipped_folder("Build"));
    EXPECT_TRUE(is_macos_leftover("__MACOSX/._a.png"));
    EXPECT_TRUE(is_macos_leftover("a/._b.png"));
    EXPECT_TRUE(is_macos_leftover("a/.DS_Store"));
    // A leading "._" counts only below a folder, so the same kind of name at the top level is not
    // treated as a leftover.
    EXPECT_FALSE(is_macos_leftover("._top.png"));
}

TEST(NameRules, RewritingStripsThePrefixOnceThenRelocatesOnce) {
    struct Case {
        const char* name;
        RewriteRules rules;
        const char* expected;
    };
    // The prefix is stripped only at the very start, so "Other/Content/world_template/x" is
    // unchanged. In "RP/BP.png" the text "BP" is not a whole segment, so the behavior pack rule
    // does not apply and the resource pack rule moves the file. With relocate false or no folder
    // names given, nothing moves.
    const Case cases[] = {
        {"Content/world_template/db/CURRENT", {.path_to_replace = "Content/world_template/"}, "db/CURRENT"},
        {"Other/Content/world_template/x",
         {.path_to_replace = "Content/world_template/"},
         "Other/Content/world_template/x"},
        {"Content_old", {.path_to_replace = "Content"}, "_old"},
        {"Content", {.path_to_replace = ""}, "Content"},
        {"Addon/BP/manifest.json", {.bp_folder_name = "BP", .relocate = true}, "Addon/behavior_packs/BP/manifest.json"},
        {"Addon/BP/manifest.json", {.bp_folder_name = "BP", .relocate = false}, "Addon/BP/manifest.json"},
        {"RP/BP.png", {.bp_folder_name = "BP", .rp_folder_name = "RP", .relocate = true}, "resource_packs/RP/BP.png"},
        {"RP/x.png", {.bp_folder_name = "BP", .rp_folder_name = "RP", .relocate = true}, "resource_packs/RP/x.png"},
        {"x", {.bp_folder_name = "", .rp_folder_name = "x", .relocate = true}, "behavior_packs/x"},
        {"x", {.relocate = true}, "x"},
    };
    for (const auto& [name, rules, expected] : cases) {
        EXPECT_EQ(rewrite_name(name, rules), expected) << name;
    }
}

TEST(NameRules, PackFoldersMoveOnlyWhereTheyStandAsWholeSegments) {
    struct Case {
        const char* name;
        const char* bp;
        const char* rp;
        const char* expected;
    };
    // One pack name is often the beginning or a part of the other, so a plain text search would
    // pick the wrong one: "Pack" occurs in "Pack RP", yet that folder belongs in "resource_packs".
    // A pack name may span several segments, as "Addon/Pack RP" does, and the new folder is then
    // put before the whole match. "Packs/x" only begins with the name and stays.
    const Case cases[] = {
        {"Pack RP/textures/x.png", "Pack", "Pack RP", "resource_packs/Pack RP/textures/x.png"},
        {"Pack RP/manifest.json", "Pack", "Pack RP", "resource_packs/Pack RP/manifest.json"},
        {"Pack/manifest.json", "Pack", "Pack RP", "behavior_packs/Pack/manifest.json"},
        // The folder copy rewrites one name at a time.
        {"Pack RP", "Pack", "Pack RP", "resource_packs/Pack RP"},
        {"Pack", "Pack", "Pack RP", "behavior_packs/Pack"},
        {"MyMobsBP RP/x.png", "MobsBP", "MyMobsBP RP", "resource_packs/MyMobsBP RP/x.png"},
        {"Mobs RP/x.png", "My Mobs RP BP", "Mobs RP", "resource_packs/Mobs RP/x.png"},
        {"My Mobs RP BP/x.json", "My Mobs RP BP", "Mobs RP", "behavior_packs/My Mobs RP BP/x.json"},
        {"Addon/Pack RP/Pack/x", "Addon/Pack", "Addon/Pack RP", "resource_packs/Addon/Pack RP/Pack/x"},
        {"Packs/x", "Pack", "Pack RP", "Packs/x"},
    };
    for (const auto& [name, bp, rp, expected] : cases) {
        EXPECT_EQ(rewrite_name(name, {.bp_folder_name = bp, .rp_folder_name = rp, .relocate = true}), expected) << name;
    }
}
