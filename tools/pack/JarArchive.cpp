/*
 * Reads a ZIP archive held in a std::string through minizip, by handing minizip file functions
 * that read and write a MemoryFile (a string plus a position) instead of a disk file. The
 * constructor opens a reader over the caller's bytes. HasEntry and ReadManifest locate entries by
 * name. CopyEntries writes each entry into a new in-memory archive, passing its compressed bytes
 * through raw without inflating them. Locating and iterating move the reader's current entry,
 * which is shared state, so each method positions it before opening an entry.
 */
#include "JarArchive.h"

#include <minizip/zip.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const char kManifestName[] = "META-INF/MANIFEST.MF";
// minizip's case-sensitivity argument: 1 compares names exactly, 2 ignores letter case.
const int kCaseSensitive = 1;
const int kCaseInsensitive = 2;
// A manifest is a few kilobytes; more than this is a damaged or hostile jar.
const size_t kMaxManifestSize = 16 << 20;
// Bit 3 of the general purpose flags: sizes and CRC follow the data. minizip writes them in
// the local header instead.
const uLong kDataDescriptorFlag = 8;

using MemoryFile = CJarArchive::MemoryFile;

// OpenMemory returns opaque as the stream, so every later callback receives the same MemoryFile
// pointer.
MemoryFile& FileOf(voidpf stream)
{
    return *static_cast<MemoryFile*>(stream);
}

size_t SizeOf(const MemoryFile& file)
{
    // A writer's target wins, so seeks measure the growing output rather than the source.
    return file.target ? file.target->size() : file.source->size();
}

voidpf ZCALLBACK OpenMemory(voidpf opaque, const void*, int)
{
    // The file name and mode are ignored: opaque already names the buffer.
    FileOf(opaque).position = 0;
    return opaque;
}

uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void* buffer, uLong size)
{
    MemoryFile& file = FileOf(stream);
    const std::string& bytes = file.target ? *file.target : *file.source;
    // A position at or past the end yields zero bytes. For example, size 100, position 90 and a
    // request of 64 copy 10 bytes.
    size_t count = file.position < bytes.size() ? std::min<size_t>(size, bytes.size() - file.position) : 0;
    memcpy(buffer, bytes.data() + file.position, count);
    file.position += count;
    return static_cast<uLong>(count);
}

uLong ZCALLBACK WriteMemory(voidpf, voidpf stream, const void* buffer, uLong size)
{
    MemoryFile& file = FileOf(stream);
    // A reader has no target, and returning 0 makes minizip see the write as failed.
    if (!file.target)
        return 0;
    // Writing past the end grows the string. A write after a backward seek overwrites bytes in
    // place.
    if (file.target->size() < file.position + size)
        file.target->resize(file.position + size);
    memcpy(&(*file.target)[file.position], buffer, size);
    file.position += size;
    return size;
}

ZPOS64_T ZCALLBACK TellMemory(voidpf, voidpf stream)
{
    return FileOf(stream).position;
}

// minizip moves backwards by passing a negative offset converted to the unsigned type.
long ZCALLBACK SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    MemoryFile& file = FileOf(stream);
    // Casting the unsigned offset back to int64_t restores a negative step: SEEK_END with -22
    // targets size - 22.
    int64_t base = origin == ZLIB_FILEFUNC_SEEK_CUR   ? static_cast<int64_t>(file.position)
                   : origin == ZLIB_FILEFUNC_SEEK_END ? static_cast<int64_t>(SizeOf(file))
                                                      : 0;
    int64_t target = base + static_cast<int64_t>(offset);
    // Seeking to exactly the size is allowed, so the next write appends.
    if (target < 0 || target > static_cast<int64_t>(SizeOf(file)))
        return -1;
    file.position = static_cast<size_t>(target);
    return 0;
}

// The buffer belongs to the caller, so there is nothing to close.
int ZCALLBACK CloseMemory(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK MemoryError(voidpf, voidpf)
{
    return 0;
}

zlib_filefunc64_def MemoryFunctions(MemoryFile& file)
{
    zlib_filefunc64_def functions{};
    functions.zopen64_file = OpenMemory;
    functions.zread_file = ReadMemory;
    functions.zwrite_file = WriteMemory;
    functions.ztell64_file = TellMemory;
    functions.zseek64_file = SeekMemory;
    functions.zclose_file = CloseMemory;
    functions.zerror_file = MemoryError;
    // This pointer becomes the stream for every call, so the MemoryFile must outlive the minizip
    // handle.
    functions.opaque = &file;
    return functions;
}

// The data of the entry just opened, appended to out, and the entry closed; false when it
// cannot be read or holds more than limit bytes.
bool ReadOpenedEntry(unzFile archive, size_t limit, std::string& out)
{
    char buffer[65536];
    int count = 0;
    // Read comes before the limit test, so out can pass limit by at most one buffer. The next read
    // then stops the loop with count still positive, and the result is false.
    while ((count = unzReadCurrentFile(archive, buffer, sizeof buffer)) > 0 && out.size() <= limit)
        out.append(buffer, static_cast<size_t>(count));
    bool closed = unzCloseCurrentFile(archive) == UNZ_OK;  // checks the CRC of inflated data
    // Only count == 0 means the entry ended. A negative count is a read error.
    return count == 0 && closed && out.size() <= limit;
}

}  // namespace

CJarArchive::CJarArchive(const std::string& bytes)
{
    // target stays null, so this archive can only be read.
    m_source.source = &bytes;
    m_functions = MemoryFunctions(m_source);
    // Null when minizip cannot find an archive. IsOpen reports it, and every method checks it
    // first.
    m_pArchive = unzOpen2_64("jar", &m_functions);
}

CJarArchive::~CJarArchive()
{
    if (m_pArchive)
        unzClose(m_pArchive);
}

bool CJarArchive::HasEntry(const std::string& name)
{
    // On success this also makes the named entry the current one.
    return m_pArchive && unzLocateFile(m_pArchive, name.c_str(), kCaseSensitive) == UNZ_OK;
}

std::optional<std::string> CJarArchive::ReadManifest()
{
    // The exact name is tried before the case-insensitive one. A jar without a manifest gives "",
    // which is distinct from the nullopt of a failed read.
    if (!m_pArchive ||
        (unzLocateFile(m_pArchive, kManifestName, kCaseSensitive) != UNZ_OK &&
         unzLocateFile(m_pArchive, kManifestName, kCaseInsensitive) != UNZ_OK))
        return std::string();
    std::string manifest;
    if (unzOpenCurrentFile(m_pArchive) != UNZ_OK || !ReadOpenedEntry(m_pArchive, kMaxManifestSize, manifest))
        return std::nullopt;
    return manifest;
}

std::optional<std::string> CJarArchive::CopyEntries()
{
    if (!m_pArchive)
        return std::nullopt;
    std::string copy;
    MemoryFile target;
    target.target = &copy;
    zlib_filefunc64_def functions = MemoryFunctions(target);
    // The name reaches only OpenMemory, which ignores it. zipClose gets no comment, so the copy
    // has none.
    zipFile writer = zipOpen2_64("copy", APPEND_STATUS_CREATE, nullptr, &functions);
    if (!writer)
        return std::nullopt;
    int next = unzGoToFirstFile(m_pArchive);
    // A failed copy ends the loop with next still UNZ_OK, which the check below rejects. Only a
    // full pass reaches UNZ_END_OF_LIST_OF_FILE.
    while (next == UNZ_OK && CopyCurrentEntry(writer))
        next = unzGoToNextFile(m_pArchive);
    // Closed before the check either way, so the writer is released. Closing writes the central
    // directory that makes copy a complete archive.
    bool closed = zipClose(writer, nullptr) == ZIP_OK;
    if (next != UNZ_END_OF_LIST_OF_FILE || !closed)
        return std::nullopt;
    return copy;
}

bool CJarArchive::CopyCurrentEntry(void* writer)
{
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(m_pArchive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    // The first call only learns the sizes. The extra byte in name and comment leaves room for the
    // terminating NUL. The extra field is binary and gets none.
    std::vector<char> name(info.size_filename + 1);
    std::vector<char> extra(info.size_file_extra);
    std::vector<char> comment(info.size_file_comment + 1);
    if (unzGetCurrentFileInfo64(m_pArchive, &info, name.data(), name.size(), extra.data(), extra.size(),
                                comment.data(), comment.size()) != UNZ_OK)
        return false;
    int method = 0;
    int level = 0;
    // Raw mode (1) hands over the compressed bytes and reports the entry's method and level, so
    // the new entry can be declared with the same ones.
    if (unzOpenCurrentFile2(m_pArchive, &method, &level, 1) != UNZ_OK)
        return false;
    std::string data;
    // A raw read yields compressed bytes, so the compressed size bounds it.
    if (!ReadOpenedEntry(m_pArchive, info.compressed_size, data))
        return false;
    // The new entry is opened raw with the original method, level, version and flags, minus the
    // data-descriptor bit. The compressed bytes are written unchanged. Closing it raw records the
    // original uncompressed size and CRC, which minizip cannot compute from data it never
    // inflated.
    zip_fileinfo fileInfo{};
    fileInfo.dosDate = info.dosDate;
    fileInfo.internal_fa = info.internal_fa;
    fileInfo.external_fa = info.external_fa;
    // The central directory's extra field serves the local header too: minizip reads a local
    // one from the wrong place in an archive with a preamble.
    return zipOpenNewFileInZip4_64(writer, name.data(), &fileInfo, extra.data(), static_cast<uInt>(extra.size()),
                                   extra.data(), static_cast<uInt>(extra.size()), info.size_file_comment ? comment.data() : nullptr,
                                   method, level, 1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                   info.version, info.flag & ~kDataDescriptorFlag, 0) == ZIP_OK &&
           zipWriteInFileInZip(writer, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK &&
           zipCloseFileInZipRaw64(writer, info.uncompressed_size, info.crc) == ZIP_OK;
}
