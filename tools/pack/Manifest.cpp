#include "Manifest.h"

#include <strings.h>

namespace {

// The line starting at position, without its terminator (CR LF, LF or CR); position moves
// past the terminator.
std::string NextLine(const std::string& text, size_t& position)
{
    size_t end = text.find_first_of("\r\n", position);
    if (end == std::string::npos)
        end = text.size();
    std::string line = text.substr(position, end - position);
    position = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    return line;
}

std::string WithoutSurroundingBlanks(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string MainAttribute(const std::string& manifest, const std::string& name)
{
    std::string value;
    bool inAttribute = false;
    size_t position = 0;
    while (position < manifest.size()) {
        std::string line = NextLine(manifest, position);
        if (line.empty())
            break;  // the main section ends at the first blank line
        if (line[0] == ' ') {
            if (inAttribute)
                value += line.substr(1);
            continue;
        }
        if (inAttribute)
            break;
        size_t colon = line.find(':');
        inAttribute = colon == name.size() && strncasecmp(line.c_str(), name.c_str(), name.size()) == 0;
        if (inAttribute)
            value = line.substr(colon + 1);
    }
    return WithoutSurroundingBlanks(value);
}
