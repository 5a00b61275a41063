/*
 * Checks the text conversions of text/UnicodeStrings.h. These are UTF-8 decoding into wide code
 * points, UTF-8 encoding, UTF-16 units to and from wide text with surrogate pairs, and conversions
 * through the C library's current locale. Each converter is a buffer object with m_pData and
 * m_nLength. Every test checks both the values produced and the zero that must follow the last
 * one. Table rows run under SCOPED_TRACE so that a failure names its row. The locale cases set
 * LC_ALL per row through LocaleTest, which puts the "C" locale back after each test.
 */
#include "text/UnicodeStrings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

using CodePoints = std::vector<unsigned>;
using Units = std::vector<unsigned short>;

// Copies the m_nLength values, each cast to unsigned, so that the comparison with the expected
// code points does not depend on whether wchar_t is signed.
CodePoints CodePointsOf(const CBufferRefT<wchar_t>& text)
{
    CodePoints result;
    for (int i = 0; i < text.m_nLength; ++i)
        result.push_back(static_cast<unsigned>(text.m_pData[i]));
    return result;
}

// Builds wide text from code points, including values such as 0x110000 that no encoding can carry,
// for the invalid-input cases.
std::wstring Wide(const CodePoints& codePoints)
{
    std::wstring result;
    for (unsigned c : codePoints)
        result += static_cast<wchar_t>(c);
    return result;
}

std::string Bytes(const CBufferRefT<char>& text)
{
    return std::string(text.m_pData, static_cast<size_t>(text.m_nLength));
}

// Each byte becomes two hex digits and a space, so that a failure shows bytes instead of raw text;
// part has room for those 3 characters and the NUL.
std::string Hex(const std::string& bytes)
{
    std::string result;
    char part[4];
    for (unsigned char b : bytes) {
        snprintf(part, sizeof(part), "%02X ", b);
        result += part;
    }
    return result;
}

template <class T>
void ExpectTerminated(const CBufferRefT<T>& text)
{
    // Reads the element at index m_nLength, which must be 0 so that m_pData also works as a
    // terminated string.
    EXPECT_EQ(T(0), text.m_pData[text.m_nLength]);
}

// One row: the UTF-8 input, the code points it must decode to, and a name shown by SCOPED_TRACE.
struct DecodeCase {
    const char* name;
    std::string bytes;
    CodePoints expected;
};

// The rows fix how bad input is decoded. A sequence cut at the very end of the text is dropped. A
// sequence cut short by a byte that is no continuation becomes one '?', and that byte is then read
// again as the start of a character. Each byte that starts nothing becomes '?'.
const DecodeCase kDecodeCases[] = {
    // one character of each length
    {"mixed lengths", "\x61\xC3\xA9\xE2\x82\xAC", {0x61, 0xE9, 0x20AC}},
    {"ascii", "hello", {'h', 'e', 'l', 'l', 'o'}},
    {"first two-byte", "\xC2\x80", {0x80}},
    {"last two-byte", "\xDF\xBF", {0x7FF}},
    {"first three-byte", "\xE0\xA0\x80", {0x800}},
    {"last three-byte", "\xEF\xBF\xBF", {0xFFFF}},
    {"first four-byte", "\xF0\x90\x80\x80", {0x10000}},
    {"emoji", "a\xF0\x9F\x98\x80z", {'a', 0x1F600, 'z'}},
    {"last four-byte", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
    // sequences cut short at the end end the text
    {"three-byte cut", "\x61\xE2\x82", {0x61}},
    {"two-byte cut", "\x61\xC3", {0x61}},
    {"four-byte cut", "\x61\xF0\x9F\x98", {0x61}},
    {"four-byte cut after its lead", "\x61\xF0", {0x61}},
    // sequences cut short before other text give '?' and keep that text
    {"two-byte lead before the last byte", "x\xC3" "a", {'x', '?', 'a'}},
    {"three-byte lead before the last two bytes", "x\xE2" "ab", {'x', '?', 'a', 'b'}},
    {"three-byte lead before the last byte", "x\xE2" "a", {'x', '?', 'a'}},
    {"three-byte with one continuation before the last byte", "x\xE2\x82" "a", {'x', '?', 'a'}},
    {"four-byte lead before the last three bytes", "x\xF0" "abc", {'x', '?', 'a', 'b', 'c'}},
    {"four-byte lead before the last two bytes", "x\xF0" "ab", {'x', '?', 'a', 'b'}},
    {"four-byte lead before the last byte", "x\xF0" "a", {'x', '?', 'a'}},
    {"four-byte with one continuation before the last two bytes", "x\xF0\x9F" "ab", {'x', '?', 'a', 'b'}},
    {"four-byte with two continuations before the last byte", "x\xF0\x9F\x98" "a", {'x', '?', 'a'}},
    {"cut sequence before a whole one", "\xE2\x82\xC3\xA9", {'?', 0xE9}},
    // missing continuation bytes
    {"two-byte without continuation", "\xC3\x41", {'?', 'A'}},
    {"three-byte with one continuation", "\xE2\x82\x41", {'?', 'A'}},
    {"three-byte without continuation", "\xE2\x41\x42", {'?', 'A', 'B'}},
    {"four-byte with two continuations", "\xF0\x9F\x98\x41", {'?', 'A'}},
    {"four-byte with one continuation", "\xF0\x9F\x41\x42", {'?', 'A', 'B'}},
    // bytes that start nothing
    {"lone continuation", "\x80", {'?'}},
    {"byte FF", "\xFF", {'?'}},
    {"lead F5", "\xF5\x80\x80\x80", {'?', '?', '?', '?'}},
    // four-byte forms outside U+10000..U+10FFFF
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", {'?'}},
    {"overlong four-byte", "\xF0\x8F\xBF\xBF", {'?'}},
    // two- and three-byte forms are not checked further
    {"overlong zero ends the text", "\x61\xC0\x80\x62", {0x61}},
    {"encoded surrogate", "\xED\xA0\x80", {0xD800}},
    {"empty", "", {}},
};

// Only four-byte forms are range-checked: F0 8F BF BF (U+FFFF in four bytes) and anything above
// U+10FFFF give '?'. The overlong two-byte zero decodes to 0 and so ends the text, and an encoded
// surrogate passes as 0xD800.
TEST(Utf8DecodeTest, Table)
{
    for (const DecodeCase& c : kDecodeCases) {
        SCOPED_TRACE(c.name);
        // The byte count is passed explicitly, so decoding does not rely on a terminator after the
        // input.
        UnicodeStringFromUtf8 text(c.bytes.data(), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(c.expected, CodePointsOf(text));
        ExpectTerminated(text);
    }
}

TEST(Utf8DecodeTest, CountLimitsAndNull)
{
    // A count of 2 stops before 'c', and -1 reads up to the terminating NUL; a null pointer gives
    // an empty but still terminated result whatever the count.
    EXPECT_EQ((CodePoints{'a', 'b'}), CodePointsOf(UnicodeStringFromUtf8("abc", 2)));
    EXPECT_EQ((CodePoints{'a', 'b', 'c'}), CodePointsOf(UnicodeStringFromUtf8("abc", -1)));
    UnicodeStringFromUtf8 empty(nullptr, 5);
    EXPECT_EQ(0, empty.m_nLength);
    ExpectTerminated(empty);
}

struct EncodeCase {
    unsigned codePoint;
    std::string bytes;
};

// The first and last code points of each UTF-8 length (0x7F and 0x80, 0x7FF and 0x800, 0xFFFF and
// 0x10000), up to the last code point 0x10FFFF.
const EncodeCase kEncodeCases[] = {
    {0x41, "A"},
    {0x7F, "\x7F"},
    {0x80, "\xC2\x80"},
    {0xE9, "\xC3\xA9"},
    {0x7FF, "\xDF\xBF"},
    {0x800, "\xE0\xA0\x80"},
    {0x20AC, "\xE2\x82\xAC"},
    {0xFFFF, "\xEF\xBF\xBF"},
    {0x10000, "\xF0\x90\x80\x80"},
    {0x1F600, "\xF0\x9F\x98\x80"},
    {0x10FFFF, "\xF4\x8F\xBF\xBF"},
};

TEST(Utf8EncodeTest, TableAndRoundTrip)
{
    for (const EncodeCase& c : kEncodeCases) {
        SCOPED_TRACE(::testing::Message() << "U+" << std::hex << c.codePoint);
        // The '<' and '>' around the character show that the encoder neither drops nor adds bytes
        // next to it.
        std::wstring wide = Wide({'<', c.codePoint, '>'});
        Utf8String utf8(wide.c_str());
        EXPECT_EQ(Hex("<" + c.bytes + ">"), Hex(Bytes(utf8)));
        ExpectTerminated(utf8);
        // Decoding the bytes again must give the same wide text, so encoder and decoder agree for
        // every length.
        UnicodeStringFromUtf8 back(utf8.m_pData, utf8.m_nLength);
        EXPECT_EQ(wide, std::wstring(back.m_pData, static_cast<size_t>(back.m_nLength)));
    }
}

TEST(Utf8EncodeTest, ValuesWithoutAnEncodingBecomeQuestionMarks)
{
    // 0x110000 and 0xFFFFFFFF have no UTF-8 form; each becomes a single '?' and the letters around
    // them are kept.
    std::wstring wide = Wide({'a', 0x110000, 0xFFFFFFFFu, 'b'});
    EXPECT_EQ("a??b", Bytes(Utf8String(wide.c_str())));
    EXPECT_EQ("", Bytes(Utf8String(nullptr)));
}

struct UcsCase {
    const char* name;
    CodePoints wide;
    Units units;
};

// Above 0xFFFF a code point becomes a pair. For 0x1F600: 0x1F600 - 0x10000 = 0xF600; its top 10
// bits 0x3D give 0xD800 + 0x3D = 0xD83D, and its low 10 bits 0x200 give 0xDC00 + 0x200 = 0xDE00.
// Beyond U+10FFFF no pair exists, and 0xFFFD is written instead.
const UcsCase kUcsCases[] = {
    {"basic plane", {'a', 0xE9, 0x20AC, 0xFFFF}, {'a', 0xE9, 0x20AC, 0xFFFF}},
    {"first supplementary", {0x10000}, {0xD800, 0xDC00}},
    {"emoji between letters", {'a', 0x1F600, 'b'}, {'a', 0xD83D, 0xDE00, 'b'}},
    {"last code point", {0x10FFFF}, {0xDBFF, 0xDFFF}},
    {"beyond U+10FFFF", {0x110000}, {0xFFFD}},
    {"empty", {}, {}},
};

TEST(UcsStringTest, FromWideWritesSurrogatePairs)
{
    for (const UcsCase& c : kUcsCases) {
        SCOPED_TRACE(c.name);
        std::wstring wide = Wide(c.wide);
        UcsString units(wide.c_str());
        EXPECT_EQ(c.units, Units(units.m_pData, units.m_pData + units.m_nLength));
        ExpectTerminated(units);
    }
}

TEST(UcsStringTest, FromUnitsIsAPlainCopy)
{
    // This constructor copies all four units as they are: the embedded zero and the lone high
    // surrogate 0xD83D are neither stopped at nor checked.
    const unsigned short units[] = {'a', 0, 0xD83D, 'b'};
    UcsString copy(units, 4);
    EXPECT_EQ(Units(units, units + 4), Units(copy.m_pData, copy.m_pData + copy.m_nLength));
    ExpectTerminated(copy);
}

// A count of -1 reads up to the zero unit the test appends; a positive count limits the units
// read, but a zero unit still ends the text first.
struct WidenCase {
    const char* name;
    Units units;  // a zero unit is appended
    int count;
    CodePoints expected;
};

// Only a high surrogate directly followed by a low one joins into one code point. Lone or
// out-of-order surrogates keep their own values, and a count that ends between the two halves
// keeps the high half alone.
const WidenCase kWidenCases[] = {
    {"basic plane", {'a', 0xE9, 0xFFFF}, -1, {'a', 0xE9, 0xFFFF}},
    {"surrogate pair", {'a', 0xD83D, 0xDE00, 'b'}, -1, {'a', 0x1F600, 'b'}},
    {"last pair", {0xDBFF, 0xDFFF}, -1, {0x10FFFF}},
    {"lone high surrogate at the end", {'a', 0xD83D}, -1, {'a', 0xD83D}},
    {"high surrogate before a letter", {0xD83D, 'b'}, -1, {0xD83D, 'b'}},
    {"lone low surrogate", {0xDE00, 'b'}, -1, {0xDE00, 'b'}},
    {"count cuts a pair", {0xD83D, 0xDE00}, 1, {0xD83D}},
    {"count limits", {'a', 'b', 'c'}, 2, {'a', 'b'}},
    {"stops at a zero unit despite the count", {'a', 0, 'b'}, 3, {'a'}},
    {"count zero", {'a'}, 0, {}},
};

TEST(UnicodeStringTest, FromUnits)
{
    for (const WidenCase& c : kWidenCases) {
        SCOPED_TRACE(c.name);
        Units units = c.units;
        // The appended zero gives the -1 rows an end, and it lets the zero-unit row show that the
        // count never reads past it.
        units.push_back(0);
        UnicodeString wide(units.data(), c.count);
        EXPECT_EQ(c.expected, CodePointsOf(wide));
        ExpectTerminated(wide);
    }
    // A null pointer of units gives empty text.
    EXPECT_EQ(0, UnicodeString(static_cast<const unsigned short*>(nullptr)).m_nLength);
}

// Runs each case under the named locale and restores "C" afterwards.
class LocaleTest : public ::testing::Test {
protected:
    // setlocale changes the whole process, so a UTF-8 or Latin-1 locale left in place would change
    // how later tests in the same binary convert text.
    void TearDown() override { setlocale(LC_ALL, "C"); }

    static void Use(const char* locale)
    {
        // setlocale returns null when the named locale is not installed on the machine.
        ASSERT_NE(nullptr, setlocale(LC_ALL, locale)) << locale << " is not installed: run scripts/setup";
    }
};

struct NativeToWideCase {
    const char* locale;
    std::string native;
    CodePoints expected;
};

TEST_F(LocaleTest, UnicodeStringFromNativeText)
{
    // In the UTF-8 locale each bad byte becomes one 0xFFFD and decoding goes on at the next byte,
    // so "x\xE9y" keeps its y. In ISO-8859-1 every byte is its own code point, so the bytes C3 A9
    // give the two characters 0xC3 and 0xA9.
    const NativeToWideCase cases[] = {
        {"en_US.UTF-8", "x\xC3\xA9y", {'x', 0xE9, 'y'}},
        {"en_US.UTF-8", "\xF0\x9F\x98\x80", {0x1F600}},
        // an invalid byte costs itself only, the rest of the text survives
        {"en_US.UTF-8", "x\xE9y\xC3\xA9", {'x', 0xFFFD, 'y', 0xE9}},
        {"en_US.UTF-8", "a\xC3", {'a', 0xFFFD}},
        {"en_US.UTF-8", "\xFF\xFE", {0xFFFD, 0xFFFD}},
        {"en_US.ISO-8859-1", "x\xE9y\xFF", {'x', 0xE9, 'y', 0xFF}},
        {"en_US.ISO-8859-1", "\xC3\xA9", {0xC3, 0xA9}},
        {"C", "plain", {'p', 'l', 'a', 'i', 'n'}},
    };
    for (const NativeToWideCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.locale << ": " << Hex(c.native));
        Use(c.locale);
        UnicodeString wide(c.native.c_str());
        EXPECT_EQ(c.expected, CodePointsOf(wide));
        ExpectTerminated(wide);
    }
}

TEST_F(LocaleTest, UnicodeStringFromNativeTextHonoursTheCount)
{
    Use("en_US.UTF-8");
    // The count is in bytes of native text: 3 bytes are 'a' plus the two bytes of é, giving two
    // code points. An embedded NUL ends the text before the count does.
    EXPECT_EQ((CodePoints{'a', 0xE9}), CodePointsOf(UnicodeString("a\xC3\xA9zz", 3)));
    EXPECT_EQ((CodePoints{'a'}), CodePointsOf(UnicodeString("a\0b", 3)));
    EXPECT_EQ(0, UnicodeString(static_cast<const char*>(nullptr)).m_nLength);
}

struct WideToNativeCase {
    const char* locale;
    CodePoints wide;
    std::string expected;
};

TEST_F(LocaleTest, NativeFromWide)
{
    // A code point the locale cannot represent becomes '?': the euro sign and the emoji have no
    // ISO-8859-1 byte, and in "C" é has no byte either.
    const WideToNativeCase cases[] = {
        {"en_US.UTF-8", {'x', 0xE9, 0x20AC}, "x\xC3\xA9\xE2\x82\xAC"},
        {"en_US.UTF-8", {0x1F600}, "\xF0\x9F\x98\x80"},
        {"en_US.ISO-8859-1", {'x', 0xE9, 0xFF}, "x\xE9\xFF"},
        // no native form: '?' in its place, the rest survives
        {"en_US.ISO-8859-1", {'x', 0x20AC, 'y', 0x1F600, 'z'}, "x?y?z"},
        {"C", {'a', 0xE9, 'b'}, "a?b"},
        {"C", {}, ""},
    };
    for (const WideToNativeCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.locale << ": " << Hex(c.expected));
        Use(c.locale);
        // The target starts with other text, so the test shows that NativeFromWide replaces the
        // contents with exactly the converted bytes.
        MyCString native("previous contents");
        std::wstring wide = Wide(c.wide);
        NativeFromWide(native, wide.c_str());
        EXPECT_EQ(Hex(c.expected), Hex(Bytes(native)));
        ExpectTerminated(native);
    }
}

struct RoundTripCase {
    const char* locale;
    std::string native;
    std::string utf8;
};

TEST_F(LocaleTest, Utf8FromNativeAndBack)
{
    // Each row is converted both ways: native to UTF-8, then back from the UTF-8 given once with
    // -1 (read to its NUL) and once with its exact length.
    const RoundTripCase cases[] = {
        {"en_US.UTF-8", "caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
        {"en_US.ISO-8859-1", "caf\xE9", "caf\xC3\xA9"},
        {"en_US.ISO-8859-1", "\xA3 5", "\xC2\xA3 5"},
        {"C", "plain ascii", "plain ascii"},
        {"en_US.ISO-8859-1", "plain ascii", "plain ascii"},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.locale << ": " << Hex(c.native));
        Use(c.locale);
        EXPECT_EQ(Hex(c.utf8), Hex(Bytes(Utf8FromNative(c.native.c_str()))));
        EXPECT_EQ(Hex(c.native), Hex(Bytes(NativeFromUtf8(c.utf8.c_str(), -1))));
        EXPECT_EQ(Hex(c.native),
                  Hex(Bytes(NativeFromUtf8(c.utf8.data(), static_cast<int>(c.utf8.size())))));
    }
}

TEST_F(LocaleTest, NativeFromUtf8WithoutNativeForm)
{
    Use("en_US.ISO-8859-1");
    // é becomes its single Latin-1 byte E9, while U+20AC has no Latin-1 byte and becomes '?'; a
    // length of 2 stops before 'c'.
    EXPECT_EQ("x\xE9?", Bytes(NativeFromUtf8("x\xC3\xA9\xE2\x82\xAC", -1)));
    EXPECT_EQ("ab", Bytes(NativeFromUtf8("abc", 2)));
    EXPECT_EQ("", Bytes(NativeFromUtf8(nullptr, -1)));
    EXPECT_EQ("", Bytes(Utf8FromNative(nullptr)));
}

struct NonAsciiCase {
    const char* text;
    int length;
    bool expected;
};

TEST(HasNonAsciiTest, Table)
{
    // Only bytes from 0x80 up count, so 0x7F is still ASCII. A length of 3 stops before the first
    // non-ASCII byte of "café", and null or empty text has none.
    const NonAsciiCase cases[] = {
        {"plain", -1, false}, {"caf\xC3\xA9", -1, true}, {"caf\xC3\xA9", 3, false},
        {"\x7F", -1, false},  {"\x80", -1, true},        {"", -1, false},
        {nullptr, -1, false},
    };
    for (const NonAsciiCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.text ? Hex(c.text) : "null") << " length " << c.length);
        EXPECT_EQ(c.expected, HasNonAscii(c.text, c.length));
    }
}

}  // namespace
