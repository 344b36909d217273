/*
 * Streams a file piece by piece into a temporary neighbour and swaps it into place at the end.
 * Begin opens the temporary, Append writes to it, and Commit or Abort closes it. While m_fd is
 * negative nothing is open and those three return at once.
 */
#include "market/reply_handler_file.h"

#include "platform/files.h"

namespace {

std::string ParentOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

bool TReplyFile::Begin(const std::string& path)
{
    // Drops an unfinished temporary while m_temp still names it.
    Abort();
    if (path.empty())
        return false;
    const std::string parent = ParentOf(path);
    if (!parent.empty())
        CreateDirectoryPath(parent);
    m_path = path;
    m_temp = path + ".part";
    m_fd = FileOpen(m_temp, kFileWrite, FileDisposition::CreateAlways);
    m_failed = m_fd < 0;
    return m_fd >= 0;
}

bool TReplyFile::Append(const void* data, size_t length)
{
    if (m_fd < 0)
        return false;
    // Failure is sticky: after one short write, Commit discards the temporary.
    if (length && FileWrite(m_fd, data, length) != int64_t(length))
        m_failed = true;
    return !m_failed;
}

bool TReplyFile::Commit()
{
    if (m_fd < 0)
        return false;
    FileClose(m_fd);
    m_fd = -1;
    const bool ok = !m_failed && MoveFileReplace(m_temp, m_path);
    if (!ok)
        DeleteFile(m_temp);
    m_failed = false;
    return ok;
}

void TReplyFile::Abort()
{
    if (m_fd < 0)
        return;
    FileClose(m_fd);
    m_fd = -1;
    DeleteFile(m_temp);
    m_failed = false;
}
