/*
 * Gives a test its own directory on disk, with helpers that take names relative to it. The
 * constructor settles the root, the helpers join names to it, and the destructor deletes the tree.
 * Copying is disabled, as two owners would remove one folder.
 */
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder()
    {
        std::random_device rd;
        for (;;) {
            m_path = std::filesystem::temp_directory_path() / ("vemo_platform_" + std::to_string(rd()));
            // create_directory returns false for a name already taken, so the loop draws another
            // number; other failures throw.
            if (std::filesystem::create_directory(m_path))
                break;
        }
    }
    ~TempFolder()
    {
        std::error_code ec;
        // With an error code, a failed removal is ignored instead of throwing from a destructor.
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Absolute path of a name inside, without a trailing '/'.
    std::string Path(const std::string& name = {}) const
    {
        return name.empty() ? m_path.string() : (m_path / name).string();
    }

    void Write(const std::string& name, const std::string& bytes) const
    {
        std::filesystem::create_directories((m_path / name).parent_path());
        std::ofstream out(m_path / name, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    std::string Read(const std::string& name) const
    {
        std::ifstream in(m_path / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Lists the top level alone, in no set order.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_path))
            names.push_back(e.path().filename().string());
        return names;
    }

private:
    std::filesystem::path m_path;
};
