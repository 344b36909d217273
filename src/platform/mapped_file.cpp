/*
 * Maps a whole file for reading and owns that mapping until Close, the destructor or a move takes
 * it away. The pointer, size and open flag change together: a null pointer with the flag set is an
 * empty file, with it clear no file.
 */
#include "platform/mapped_file.h"

#include <cstdint>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/files.h"

MappedFile::~MappedFile() { Close(); }

MappedFile::MappedFile(MappedFile&& other) noexcept
    : m_data(other.m_data)
    , m_size(other.m_size)
    , m_open(other.m_open)
{
    other.m_data = nullptr;
    other.m_size = 0;
    other.m_open = false;
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept
{
    if (this != &other) {
        // Closing first leaves this object empty, so the swaps below also reset the source.
        Close();
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_open, other.m_open);
    }
    return *this;
}

bool MappedFile::Open(const std::string& path)
{
    Close();
    const int fd = FileOpen(path, kFileRead, FileDisposition::OpenExisting);
    if (fd < 0)
        return false;
    const int64_t size = FileSize(fd);
    if (size < 0 || uint64_t(size) > uint64_t(SIZE_MAX)) {
        close(fd);
        return false;
    }
    // mmap rejects a length of 0, so an empty file opens without a mapping.
    if (size > 0) {
        void* p = mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) {
            close(fd);
            return false;
        }
        m_data = static_cast<const uint8_t*>(p);
    }
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    m_size = size_t(size);
    m_open = true;
    return true;
}

void MappedFile::Close()
{
    if (m_data)
        munmap(const_cast<uint8_t*>(m_data), m_size);
    m_data = nullptr;
    m_size = 0;
    m_open = false;
}
