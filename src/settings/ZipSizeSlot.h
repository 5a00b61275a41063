// The archive size slot: 8 bytes in the launcher's read-only data, followed by the marker
// "ZIPSIZE" and a NUL. The generator finds the slot by its marker in the launcher file and
// patches the archive size Z into it (low 32 bits little-endian, then four zero bytes); the
// launcher reads Z from its own loaded image.
#pragma once

#include <cstdint>

const long long kZipSizeSlotSize = 8;
const long long kZipSizeMarkerSize = 8;

// Results of FindZipSizeSlot that are not an offset.
const long long kZipSizeSlotMissing = -1;
const long long kZipSizeSlotRepeated = -2;

// The archive size Z patched into this program's own slot; 0 when unpatched.
[[nodiscard]] uint32_t ReadZipSizeSlot();

// The offset of the slot within the length bytes of a launcher image: the 8 bytes before
// its one marker. kZipSizeSlotMissing when there is no marker with room for the slot
// before it, kZipSizeSlotRepeated when the marker occurs more than once.
[[nodiscard]] long long FindZipSizeSlot(const unsigned char* image, long long length);
// Z as stored in the 8 slot bytes.
[[nodiscard]] uint32_t ReadZipSizeAt(const unsigned char* slot);
// Stores Z in the 8 slot bytes.
void WriteZipSizeAt(unsigned char* slot, uint32_t archiveSize);
