// The application's jar as launcher-pack reads it, through minizip: its entries, its
// manifest, and a copy of its entries without what precedes the first of them.
#pragma once

#include <minizip/ioapi.h>
#include <minizip/unzip.h>

#include <optional>
#include <string>

class CJarArchive {
public:
    // Opens the ZIP archive in bytes, which must outlive this object. Bytes before the first
    // entry (a preamble) are allowed, whether or not the archive's offsets count them.
    explicit CJarArchive(const std::string& bytes);
    ~CJarArchive();
    CJarArchive(const CJarArchive&) = delete;
    CJarArchive& operator=(const CJarArchive&) = delete;

    // False when the bytes are not a ZIP archive minizip can read. minizip cannot read an
    // archive that is nothing but its end record; such an archive counts as having no entries.
    [[nodiscard]] bool IsOpen() const { return m_pArchive != nullptr; }
    // True when an entry of exactly this name exists.
    [[nodiscard]] bool HasEntry(const std::string& name);
    // The bytes of META-INF/MANIFEST.MF (found ignoring letter case when not found exactly):
    // "" when the jar has none, nullopt when it cannot be inflated or is implausibly large.
    [[nodiscard]] std::optional<std::string> ReadManifest();
    // The same entries, in the same order, their compressed bytes copied unchanged, in a new
    // archive without comment whose first byte is its first entry's; nullopt on failure.
    [[nodiscard]] std::optional<std::string> CopyEntries();

    // The archive in memory, for minizip's file functions.
    struct MemoryFile {
        const std::string* source = nullptr;  // what reads see
        std::string* target = nullptr;        // where writes go
        size_t position = 0;
    };

private:
    [[nodiscard]] bool CopyCurrentEntry(void* writer);

    MemoryFile m_source;
    zlib_filefunc64_def m_functions{};
    unzFile m_pArchive = nullptr;
};
