// A jar's bytes in, read as launcher-pack reads them: entries, manifest attributes, and the
// copy of the entries without a preamble.
#include "JarArchive.h"
#include "Manifest.h"

#include <cstdint>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CJarArchive archive(bytes);
    (void)archive.HasEntry("Main.class");
    std::optional<std::string> manifest = archive.ReadManifest();
    if (manifest) {
        (void)MainAttribute(*manifest, "Main-Class");
        (void)MainAttribute(*manifest, "Class-Path");
    }
    std::optional<std::string> copy = archive.CopyEntries();
    if (copy) {
        CJarArchive again(*copy);
        (void)again.ReadManifest();
    }
    (void)MainAttribute(bytes, "Main-Class");
    return 0;
}
