/*
 * Reads and writes the tail of a generated executable. LocateTail derives the tail offset from the
 * file size, Z and the remark length. IsValidTail then checks that the archive's signatures and
 * the block fit. ReadEmbeddedBlock copies the block before that offset, and ReadPackedBlock chains
 * the slot search with both for another file. MakeGeneratedExecutable appends the parts in the
 * layout the reader expects.
 */
#include "settings/SettingsTail.h"

#include "settings/ZipRemark.h"
#include "settings/ZipSizeSlot.h"

#include <climits>
#include <cstring>

namespace {

int32_t ReadLittleEndian32(const unsigned char* bytes)
{
    // Builds the value from unsigned bytes before converting, so a length with the top bit set
    // comes out negative and BytesAt rejects it as a count.
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

void WriteLittleEndian(char* bytes, int width, uint32_t value)
{
    for (int i = 0; i < width; ++i)
        bytes[i] = static_cast<char>(value >> (8 * i));
}

bool HasSignature(const CMappedFile& image, long long offset, const char* signature)
{
    const unsigned char* bytes = image.BytesAt(offset, kSignatureSize);
    return bytes && memcmp(bytes, signature, kSignatureSize) == 0;
}

// The tail offset holds when the archive it implies starts with a local header (or, when
// empty, with its end record) and ends with its end record, and the block length field
// before it gives a block that fits before the field, all inside the file.
bool IsValidTail(const CMappedFile& image, long long tailOffset, long long archiveSize)
{
    // The tail offset must leave room for the length field before it and fit the int the store
    // keeps it in; an archive smaller than one end record cannot hold one.
    if (tailOffset < kBlockLengthSize || tailOffset > INT_MAX || archiveSize < kEndRecordSize)
        return false;
    long long archive = tailOffset + kReservedSize;
    bool startsArchive = HasSignature(image, archive, kLocalHeaderSignature) ||
                         HasSignature(image, archive, kEndRecordSignature);
    if (!startsArchive || !HasSignature(image, archive + archiveSize - kEndRecordSize, kEndRecordSignature))
        return false;
    long long blockSize = ReadLittleEndian32(image.BytesAt(tailOffset - kBlockLengthSize, kBlockLengthSize));
    // The block must end right before the length field: for N = 100 and a tail offset of 5000,
    // bytes 4896 to 4995 must lie in the file.
    return image.BytesAt(tailOffset - kBlockLengthSize - blockSize, blockSize) != nullptr;
}

}  // namespace

long long LocateTail(const CMappedFile& image, long long archiveSize)
{
    long long remarkSize = CZipRemark(image).GetLength();
    // Counts back from the end of the file past the remark, the archive and the reserved bytes: a
    // 10000-byte file with Z = 3000 and a 200-byte remark gives 10000 - 3000 - 200 - 16 = 6784.
    long long tailOffset = image.GetSize() - archiveSize - remarkSize - kReservedSize;
    return IsValidTail(image, tailOffset, archiveSize) ? tailOffset : 0;
}

bool ReadEmbeddedBlock(const CMappedFile& image, long long tailOffset, MyCString& block)
{
    const unsigned char* lengthField = image.BytesAt(tailOffset - kBlockLengthSize, kBlockLengthSize);
    if (!lengthField)
        return false;
    long long blockSize = ReadLittleEndian32(lengthField);
    const unsigned char* bytes = image.BytesAt(tailOffset - kBlockLengthSize - blockSize, blockSize);
    if (!bytes)
        return false;
    // A C string copy: what follows the block's first NUL reads as NUL bytes.
    const char* text = reinterpret_cast<const char*>(bytes);
    block.SetLength(static_cast<int>(blockSize));
    // Zero-fills all N bytes before copying up to the first NUL, so the result keeps length N even
    // when a NUL comes early.
    memset(block.GetData(), 0, static_cast<size_t>(blockSize));
    memcpy(block.GetData(), text, strnlen(text, static_cast<size_t>(blockSize)));
    return true;
}

PackedBlockResult ReadPackedBlock(const CMappedFile& image, long long& tailOffset, MyCString& block)
{
    tailOffset = 0;
    long long slot = FindZipSizeSlot(image.BytesAt(0, image.GetSize()), image.GetSize());
    if (slot < 0)
        return PackedBlockResult::kNoSizeSlot;
    uint32_t archiveSize = ReadZipSizeAt(image.BytesAt(slot, kZipSizeSlotSize));
    if (archiveSize == 0)
        return PackedBlockResult::kEmptySlot;
    tailOffset = LocateTail(image, archiveSize);
    if (tailOffset == 0 || !ReadEmbeddedBlock(image, tailOffset, block))
        return PackedBlockResult::kNoValidTail;
    return PackedBlockResult::kFound;
}

MyCString MakeSettingsBlock(const CBufferRefT<char>& text)
{
    // The byte-order mark, the text and one NUL byte, so N is the text length plus 4.
    MyCString block(kUtf8ByteOrderMark, kUtf8ByteOrderMarkSize);
    block.Append(text.GetData(), text.GetLength());
    block.Append("", 1);
    return block;
}

void MakeGeneratedExecutable(const CBufferRefT<char>& launcher, long long slotOffset, const CBufferRefT<char>& block,
                             const CBufferRefT<char>& archive, const CBufferRefT<char>& remark,
                             CBufferT<char>& image)
{
    image.SetLength(0);
    image.Append(launcher.GetData(), launcher.GetLength());
    WriteZipSizeAt(reinterpret_cast<unsigned char*>(image.GetData() + slotOffset),
                   static_cast<uint32_t>(archive.GetLength()));
    image.Append(block.GetData(), block.GetLength());
    WriteLittleEndian(image.MakeRoom(image.GetLength(), kBlockLengthSize), kBlockLengthSize,
                      static_cast<uint32_t>(block.GetLength()));
    memset(image.MakeRoom(image.GetLength(), kReservedSize), 0, kReservedSize);
    int archiveStart = image.GetLength();
    image.Append(archive.GetData(), archive.GetLength());
    // Sets the comment-length field of the archive's end record (its last 22 bytes) to R, so the
    // remark appended next matches what FindEndRecord looks for.
    WriteLittleEndian(image.GetData() + archiveStart + archive.GetLength() - kEndRecordSize + kCommentLengthField, 2,
                      static_cast<uint32_t>(remark.GetLength()));
    image.Append(remark.GetData(), remark.GetLength());
}
