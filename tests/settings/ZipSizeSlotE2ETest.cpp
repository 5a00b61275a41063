// Where the launcher program keeps its archive size slot: the generator patches the file at
// the slot's marker, so the marker occurs once, and the slot lies in read-only data.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::ProcessResult;

// One row of the section table; offset and size are file positions, and flags is readelf's letter
// string, left empty when the section has none.
struct Section {
    std::string name;
    unsigned long long offset = 0;
    unsigned long long size = 0;
    std::string flags;
};

// The sections of an ELF file as readelf lists them.
std::vector<Section> SectionsOf(const std::string& path)
{
    // The wide option keeps each section on a single line, so each row can be split into words.
    ProcessResult listed = testsupport::RunProcess({"readelf", "-S", "-W", path});
    EXPECT_EQ(0, listed.status) << listed.err;
    std::vector<Section> sections;
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);) {
        size_t bracket = line.find(']');
        // Rows without a bracketed index, and the "[Nr]" heading row, are not sections.
        if (line.find('[') == std::string::npos || bracket == std::string::npos || line.find("[Nr]") != std::string::npos)
            continue;
        // After the index the words are name, type, address, offset, size, entry size, flags,
        // link, info and alignment, which is ten words; with no flags there are nine.
        std::istringstream fields(line.substr(bracket + 1));
        std::vector<std::string> words;
        for (std::string word; fields >> word;)
            words.push_back(word);
        if (words.size() < 9)
            continue;  // the null section
        Section section;
        section.name = words[0];
        section.offset = std::stoull(words[3], nullptr, 16);
        section.size = std::stoull(words[4], nullptr, 16);
        // With ten words the flags sit at index 6; with nine the flags column was blank.
        section.flags = words.size() == 10 ? words[6] : "";
        sections.push_back(section);
    }
    return sections;
}

TEST(ZipSizeSlotTest, LiesOnceInTheLaunchersReadOnlyData)
{
    std::string image = testsupport::ReadFile(testsupport::kLauncherPath);
    // The marker is the seven letters followed by a NUL, eight bytes that must match exactly.
    const std::string marker = std::string("ZIP") + "SIZE" + '\0';
    size_t found = image.find(marker);
    ASSERT_NE(std::string::npos, found);
    ASSERT_EQ(std::string::npos, image.find(marker, found + 1)) << "the marker occurs more than once";
    // The slot is the eight bytes just before the marker; a marker at 0x2010 puts the slot at
    // 0x2008.
    unsigned long long slot = found - 8;

    std::vector<Section> holding;
    for (const Section& section : SectionsOf(testsupport::kLauncherPath)) {
        // A section holds the slot only if it spans from the slot's first byte to the marker's
        // last byte.
        if (section.offset <= slot && found + marker.size() <= section.offset + section.size)
            holding.push_back(section);
    }
    ASSERT_EQ(1u, holding.size()) << "no single section holds the slot and its marker";
    EXPECT_EQ(".rodata", holding[0].name);
    // In readelf's flags, A means the section is loaded into memory and W means it is writable.
    EXPECT_NE(std::string::npos, holding[0].flags.find('A')) << "loaded with the program";
    EXPECT_EQ(std::string::npos, holding[0].flags.find('W')) << "writable: " << holding[0].flags;
}

}  // namespace
