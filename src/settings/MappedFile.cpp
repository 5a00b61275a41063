/*
 * Maps a whole file read-only. The constructor opens, sizes and maps it, stopping at the first
 * step that fails and keeping its errno. The destructor closes whichever handles were obtained,
 * and BytesAt bounds-checks every read.
 */
#include "settings/MappedFile.h"

#include <cerrno>

CMappedFile::CMappedFile(const char* path)
{
    m_pFile = OpenReadOnly(path);
    if (m_pFile == INVALID_SYS_HANDLE) {
        m_nError = errno;
        return;
    }
    long long size = GetHandleFileSize64(m_pFile);
    if (size <= 0) {
        m_nError = size < 0 ? errno : 0;
        return;
    }
    m_pMapping = MapReadOnly(m_pFile);
    if (m_pMapping == INVALID_SYS_HANDLE) {
        m_nError = errno;
        return;
    }
    m_pBytes = static_cast<const unsigned char*>(GetMappedAddress(m_pMapping));
    long long mapped = static_cast<long long>(m_pMapping->length);
    m_nSize = m_pBytes ? (mapped < size ? mapped : size) : 0;
}

CMappedFile::~CMappedFile()
{
    if (m_pMapping != INVALID_SYS_HANDLE)
        CloseSysHandle(m_pMapping);
    if (m_pFile != INVALID_SYS_HANDLE)
        CloseSysHandle(m_pFile);
}

const unsigned char* CMappedFile::BytesAt(long long offset, long long count) const
{
    // Compares count against size minus offset so no sum can overflow; for a size of 10, an offset
    // of 10 with a count of 0 passes.
    if (!m_pBytes || offset < 0 || count < 0 || offset > m_nSize || count > m_nSize - offset)
        return nullptr;
    return m_pBytes + offset;
}
