// The tail of a generated executable: its one definition, with the reader the launcher uses
// on its own image and the writer the generator uses.
//
//   launcher image, its archive size slot holding Z
//   | block (N bytes: EF BB BF, the UTF-8 settings text, NUL) | N (4 bytes little-endian)
//   | 16 reserved zero bytes | archive up to and including its end record (Z bytes)
//   | archive comment, the remark (R bytes)
//
// The reader finds R by searching the last kRemarkWindowSize bytes for the end record, so a
// remark longer than kMaxRemarkSize hides the tail.
#pragma once

#include "settings/MappedFile.h"
#include "text/Buffer.h"

// The block begins with the UTF-8 byte-order mark.
const char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";
const int kUtf8ByteOrderMarkSize = 3;
// The archive's records the tail relies on: the signature that begins a local header and the
// one that begins the end record (4 bytes each), and where the end record keeps the length of
// the comment (2 bytes, little-endian).
const char kLocalHeaderSignature[] = "PK\x03\x04";
const char kEndRecordSignature[] = "PK\x05\x06";
const int kSignatureSize = 4;
const long long kCommentLengthField = 20;

const long long kBlockLengthSize = 4;
const long long kReservedSize = 16;
const long long kEndRecordSize = 22;
const long long kMaxRemarkSize = 51200;
const long long kRemarkWindowSize = kMaxRemarkSize + kEndRecordSize;
// Every position in the file is held in a signed 32-bit number.
const long long kMaxExecutableSize = kMaxBufferElements;

// ---- Reader ----

// Position just past the block length field, or 0 when the image holds no valid tail for an
// archive of archiveSize bytes.
[[nodiscard]] long long LocateTail(const CMappedFile& image, long long archiveSize);
// The block before the tail offset as a C string copy of N bytes (the bytes after its first
// NUL read as NUL); false when the block does not fit inside the image.
[[nodiscard]] bool ReadEmbeddedBlock(const CMappedFile& image, long long tailOffset, MyCString& block);

// What ReadPackedBlock found in a file.
enum class PackedBlockResult {
    kFound,
    kNoSizeSlot,   // not a launcher: no archive size slot, or more than one
    kEmptySlot,    // a launcher whose slot was never patched
    kNoValidTail,  // the slot, the archive and the block do not fit together
};

// The block of the generated executable in image, found as the launcher finds its own, with
// Z taken from the image's slot; tailOffset as LocateTail gives it.
[[nodiscard]] PackedBlockResult ReadPackedBlock(const CMappedFile& image, long long& tailOffset,
                                                MyCString& block);

// ---- Writer ----

// The block for a UTF-8 settings text without NUL bytes.
[[nodiscard]] MyCString MakeSettingsBlock(const CBufferRefT<char>& text);
// The generated executable into image: the launcher with its slot (at slotOffset) patched,
// the block, its length, the reserved bytes, the archive (which ends in its end record, whose
// comment length is set to the remark's) and the remark. The caller keeps the remark within
// kMaxRemarkSize and the whole within kMaxExecutableSize.
void MakeGeneratedExecutable(const CBufferRefT<char>& launcher, long long slotOffset, const CBufferRefT<char>& block,
                             const CBufferRefT<char>& archive, const CBufferRefT<char>& remark,
                             CBufferT<char>& image);
