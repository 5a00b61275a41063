// Attributes of a jar manifest (META-INF/MANIFEST.MF), read as the java command reads them.
#pragma once

#include <string>

// The value of the attribute name (letter case ignored) in the manifest's main section, its
// continuation lines joined and surrounding blanks removed; "" when it is absent.
[[nodiscard]] std::string MainAttribute(const std::string& manifest, const std::string& name);
