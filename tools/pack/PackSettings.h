// The settings text as launcher-pack checks it before packing: its encoding, the lines the
// launcher would misread, and lookups made with the launcher's own settings store.
#pragma once

#include "settings/SettingsLoader.h"

#include <string>
#include <vector>

class CPackSettings {
public:
    // The text as the embedded settings of a generated executable.
    explicit CPackSettings(const std::string& text);

    // The value the launcher reads for a key with one value (its first line), in UTF-8.
    [[nodiscard]] std::string Value(const char* key) const;
    // True when some line of key has a value that is not empty.
    [[nodiscard]] bool HasValue(const char* key) const;

private:
    CSettingsLoader m_store{false};
};

// A line whose key is followed by a tab: the launcher separates a key from its value only
// by spaces and '=', so the tab becomes part of the value.
struct TabAfterKey {
    int line = 0;  // counted from 1
    std::string key;
};

// Such lines of text, for the launcher's keys, in order.
[[nodiscard]] std::vector<TabAfterKey> FindTabsAfterKeys(const std::string& text);

// The offset of the first byte that breaks UTF-8 (overlong forms, surrogates and values
// above U+10FFFF included), or npos when the text is valid.
[[nodiscard]] size_t FindInvalidUtf8(const std::string& text);

// The archive entry of a class named with dots or slashes: "a.b.C" gives "a/b/C.class".
[[nodiscard]] std::string ClassEntryName(const std::string& className);
