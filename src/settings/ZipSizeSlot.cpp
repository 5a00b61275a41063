#include "settings/ZipSizeSlot.h"

#include <cstring>

// The slot and its marker are defined in assembly, in read-only data. The compiler never sees
// their value: it cannot fold the unpatched zeros into code, nor copy the marker into
// instructions or debug information, so the marker occurs once in the program and every read
// takes the bytes of the loaded file, which the generator patched.
asm(R"(
    .section .rodata
    .balign 8
    .globl launcher_zip_size_slot
    .hidden launcher_zip_size_slot
    .type launcher_zip_size_slot, @object
    .size launcher_zip_size_slot, 16
launcher_zip_size_slot:
    .byte 0, 0, 0, 0, 0, 0, 0, 0
    .asciz "ZIPSIZE"
    .previous
)");

extern "C" __attribute__((visibility("hidden"))) const unsigned char launcher_zip_size_slot[];

uint32_t ReadZipSizeSlot()
{
    return ReadZipSizeAt(launcher_zip_size_slot);
}

long long FindZipSizeSlot(const unsigned char* image, long long length)
{
    const unsigned char* marker = launcher_zip_size_slot + kZipSizeSlotSize;
    long long found = kZipSizeSlotMissing;
    for (long long at = kZipSizeSlotSize; at + kZipSizeMarkerSize <= length; ++at) {
        if (image[at] != marker[0] || memcmp(image + at, marker, kZipSizeMarkerSize) != 0)
            continue;
        if (found != kZipSizeSlotMissing)
            return kZipSizeSlotRepeated;
        found = at - kZipSizeSlotSize;
    }
    return found;
}

uint32_t ReadZipSizeAt(const unsigned char* slot)
{
    return static_cast<uint32_t>(slot[0]) | static_cast<uint32_t>(slot[1]) << 8 |
           static_cast<uint32_t>(slot[2]) << 16 | static_cast<uint32_t>(slot[3]) << 24;
}

void WriteZipSizeAt(unsigned char* slot, uint32_t archiveSize)
{
    for (long long i = 0; i < kZipSizeSlotSize; ++i)
        slot[i] = static_cast<unsigned char>(i < 4 ? archiveSize >> (8 * i) : 0);
}
