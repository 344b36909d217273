#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/temp_folder.h"

// A program folder layout for settings code: <tmp>/bin is the current directory, <tmp>/CFG holds
// SETTING.INI and UserPath.INI, <tmp>/xdg is the application-data folder (the user folder is
// <tmp>/xdg/vemo/).
class ProgramFolder {
public:
    explicit ProgramFolder(const std::string& setting = "[Parameter]\r\nLastTheme=0\r\n")
    {
        namespace fs = std::filesystem;
        m_oldCwd = fs::current_path();
        if (const char* xdg = std::getenv("XDG_DATA_HOME")) {
            m_hadXdg = true;
            m_oldXdg = xdg;
        }
        fs::create_directories(m_root.Path("bin"));
        fs::create_directories(m_root.Path("xdg"));
        m_root.Write("CFG/SETTING.INI", setting);
        m_root.Write("CFG/UserPath.INI", "[Path]\r\nUserPath=\r\n");
        setenv("XDG_DATA_HOME", m_root.Path("xdg").c_str(), 1);
        fs::current_path(m_root.Path("bin"));
    }
    ~ProgramFolder()
    {
        std::filesystem::current_path(m_oldCwd);
        if (m_hadXdg)
            setenv("XDG_DATA_HOME", m_oldXdg.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    std::string Path(const std::string& name = {}) const { return m_root.Path(name); }
    std::string UserFolder() const { return m_root.Path("xdg/vemo") + "/"; }
    std::string ReadFile(const std::string& path) const
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    TempFolder m_root;
    std::filesystem::path m_oldCwd;
    bool m_hadXdg = false;
    std::string m_oldXdg;
};
