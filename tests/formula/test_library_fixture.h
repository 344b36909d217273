/*
 * Ties test surroundings to object lifetimes: TempFolder and Boxes set things up in the
 * constructor and undo them in the destructor, so they belong on the stack. MakeIndex returns a
 * heap object that the caller has to hand on, usually to a group.
 */
#pragma once

// Temporary folders, captured message boxes and small indicators for the
// library and parameter-file tests.

#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "formula/vm_index.h"
#include "platform/message_box.h"

namespace library_test {

struct TempFolder {
    std::filesystem::path path;
    TempFolder()
    {
        path = std::filesystem::temp_directory_path() / ("vemo_lib_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        // A folder left without owner rights could not be emptied. The error_code forms keep the
        // destructor from throwing.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path, ec);
    }
    std::string File(const char* name) const { return (path / name).string(); }
};

// Captures every message box while alive.
struct Boxes {
    std::vector<std::pair<std::string, std::string>> shown;  // text, caption
    Boxes()
    {
        // The handler holds this object's address, so the destructor has to take it out again. It
        // answers OK at once, so no test waits for a user.
        SetMessageBoxHandler([this](HWND, const std::string& text, const std::string& caption, UINT) {
            shown.emplace_back(text, caption);
            return IDOK;
        });
    }
    ~Boxes() { SetMessageBoxHandler({}); }
};

inline CVmIndexParam Param(const char* name, double value, double min = 0, double max = 100)
{
    CVmIndexParam p{};
    std::snprintf(p.name, sizeof(p.name), "%s", name);
    p.min = min;
    p.max = max;
    p.defaultValue = value;
    p.step = 1;
    p.value = value;
    return p;
}

// A compiled indicator (parameters first, so that the formula can use them).
inline CVmIndex* MakeIndex(const char* name, const char* formula, std::vector<CVmIndexParam> params = {},
                           uint32_t flags = CVmIndex::SystemIndicator)
{
    auto* index = new CVmIndex;
    std::snprintf(index->name, sizeof(index->name), "%s", name);
    std::snprintf(index->description, sizeof(index->description), "%s description", name);
    for (const CVmIndexParam& p : params)
        index->AddParam(p);
    // EXPECT is used because ASSERT cannot return from a function with a result.
    EXPECT_TRUE(index->Compile(formula, true)) << name << ": " << index->errorMessage;
    index->SetNotes("usage notes");
    // Or-ed in, so that bits set before this stay.
    index->flags |= flags;
    return index;
}

}  // namespace library_test
