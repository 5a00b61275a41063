/*
 * Finds the archive comment at the end of a mapped image. The constructor takes the file's last
 * bytes, up to kRemarkWindowSize of them. FindEndRecord scans those bytes backward for an end
 * record, and the bytes after the chosen record become the remark.
 */
#include "settings/ZipRemark.h"

#include "settings/MappedFile.h"
#include "settings/SettingsTail.h"

#include <cstring>

namespace {

bool IsEndSignature(const unsigned char* bytes)
{
    return memcmp(bytes, kEndRecordSignature, kSignatureSize) == 0;
}

long long CommentLength(const unsigned char* record)
{
    return record[kCommentLengthField] | record[kCommentLengthField + 1] << 8;
}

}  // namespace

long long FindEndRecord(const unsigned char* window, long long length)
{
    long long last = -1;
    // Scans from the last position where a whole record fits down to 0, so the first exact match
    // found is the last one in the file.
    for (long long p = length - kEndRecordSize; p >= 0; --p) {
        if (!IsEndSignature(window + p))
            continue;
        if (CommentLength(window + p) == length - p - kEndRecordSize)
            return p;
        if (last < 0)
            last = p;
    }
    return last;
}

CZipRemark::CZipRemark(const CMappedFile& image)
{
    long long length = image.GetSize() < kRemarkWindowSize ? image.GetSize() : kRemarkWindowSize;
    const unsigned char* window = image.BytesAt(image.GetSize() - length, length);
    if (!window)
        return;
    long long record = FindEndRecord(window, length);
    if (record >= 0)
        Append(reinterpret_cast<const char*>(window) + record + kEndRecordSize,
               static_cast<int>(length - record - kEndRecordSize));
}
