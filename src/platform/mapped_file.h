#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A read-only memory map of a whole file.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;

    // False when the file cannot be opened or mapped; an empty file maps to data() null, size() 0.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_open; }
    const uint8_t* data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    bool m_open = false;
};
