/*
 * Command-line style splitting that rewrites the given text in place, ending each token with a 0
 * byte. The pointers appended to the list point into that text, so it must outlive the list.
 */
#include "jvm/ArgumentSplitter.h"

namespace {

[[nodiscard]] bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

}  // namespace

int SplitArguments(CBufferT<char*>& list, char* text)
{
    // The write position never passes the read position, so the text is rewritten in place.
    int read = 0;
    int write = 0;
    bool quoting = false;
    for (;;) {
        while (IsBlank(text[read])) {
            text[write++] = 0;
            ++read;
        }
        if (text[read] == 0)
            break;
        char* token = text + write;
        list.Append(&token, 1);
        // quoting carries on past blanks, so a "b c" d gives the three tokens a, b c and d.
        while (text[read] != 0 && (quoting || !IsBlank(text[read]))) {
            char c = text[read++];
            if (c == '"') {
                quoting = !quoting;
            } else if (c == '\\' && !quoting && text[read] != 0) {
                text[write++] = text[read++];
            } else if (c == '\\' && quoting && (text[read] == '\\' || text[read] == '"')) {
                text[write++] = text[read++];
            } else {
                text[write++] = c;
            }
        }
    }
    text[write] = 0;
    return list.GetLength();
}

int SplitArgumentValues(CBufferT<char*>& list, MyCStringArray& values)
{
    int count = list.GetLength();
    for (int i = 0; i < values.GetSize(); ++i)
        count = SplitArguments(list, values.GetAt(i));
    return count;
}
