/*
 * Checks settings text before packing. The constructor loads it once into the launcher's own
 * settings store, which Value and HasValue query. Free functions scan it line by line for a
 * launcher key followed by a tab, find the first byte that breaks UTF-8, and turn a class name
 * into its archive entry name.
 */
#include "PackSettings.h"

#include "settings/LineReader.h"

#include <cstdint>
#include <strings.h>

namespace {

// The whole key must be followed by a tab, so "jre" never matches a "jre_order" line.
const char* const kKeys[] = {"mainclass", "argv",   "option", "property", "export",  "classpath",
                             "libs",      "jre_order", "jvmdll", "jre",  "vm",      "minjre",
                             "maxjre",    "forcecwd", "stdout", "stderr", "message", "disableexternal"};

// The launcher's key that line starts with (after spaces), when a tab follows it; else null.
const char* KeyBeforeTab(const MyCString& line)
{
    const char* text = line.c_str();
    // Only spaces are skipped: a line that starts with a tab matches no key.
    while (*text == ' ')
        ++text;
    for (const char* key : kKeys) {
        size_t length = strlen(key);
        if (strncasecmp(text, key, length) == 0 && text[length] == '\t')
            return key;
    }
    return nullptr;
}

// Called once per value of the key. The OR keeps the flag true once any value is non-empty.
void NoteValue(void* context, const char* value)
{
    *static_cast<bool*>(context) |= *value != 0;
}

}  // namespace

CPackSettings::CPackSettings(const std::string& text)
{
    m_store.LoadFromText("", text.c_str());
}

std::string CPackSettings::Value(const char* key) const
{
    MyCString value = m_store.QuerySetting(key, nullptr, nullptr, true, false);
    return std::string(value.GetData(), static_cast<size_t>(value.GetLength()));
}

bool CPackSettings::HasValue(const char* key) const
{
    bool found = false;
    (void)m_store.QuerySetting(key, NoteValue, &found, true, false);
    return found;
}

std::vector<TabAfterKey> FindTabsAfterKeys(const std::string& text)
{
    std::vector<TabAfterKey> found;
    CLineReader reader(text.c_str());
    MyCString line;
    // Counted from 1, one per line the reader returns.
    for (int number = 1; reader.ReadLine(line); ++number) {
        if (const char* key = KeyBeforeTab(line))
            found.push_back({number, key});
    }
    return found;
}

size_t FindInvalidUtf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        // Bytes 0x80–0xC1 (continuation bytes and overlong two-byte leads) and 0xF5 upward get
        // length 0 and are rejected.
        size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                      : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        // A sequence cut off by the end of the text is reported at its lead byte.
        if (length == 0 || text.size() - i < length) {
            return i;
        }
        // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four.
        uint32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return i;
            }
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Anything below the smallest value for its length is overlong. E0 9F BF decodes to 0x7FF,
        // which is below 0x800, so it is rejected at the E0.
        const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // ED A0 80 decodes to 0xD800, a surrogate, and is rejected.
        if (codePoint < kSmallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return i;
        }
        i += length;
    }
    return std::string::npos;
}

std::string ClassEntryName(const std::string& className)
{
    std::string entry = className;
    // Slashes are left alone, so "a/b/C" also gives "a/b/C.class".
    for (char& c : entry) {
        if (c == '.')
            c = '/';
    }
    return entry + ".class";
}
