// Attributes of the manifest's main section, as the java command reads them.
#include "Manifest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct AttributeCase {
    const char* name;
    std::string manifest;
    const char* attribute;
    std::string value;
};

// The rows follow the manifest format. CR LF, a lone LF and a lone CR each end a line. A line
// starting with a space continues the previous value without that space, so "a.jar" and " b.jar"
// give "a.jarb.jar". Names match in any letter case, and blanks around a value are dropped. Only
// the attributes before the first blank line belong to the main section.
const AttributeCase kAttributeCases[] = {
    {"AsTheJarToolWritesIt", "Manifest-Version: 1.0\r\nMain-Class: app.Main\r\nCreated-By: 17\r\n\r\n",
     "Main-Class", "app.Main"},
    {"LineFeedsOnly", "Manifest-Version: 1.0\nMain-Class: app.Main\n", "Main-Class", "app.Main"},
    {"CarriageReturnsOnly", "Manifest-Version: 1.0\rMain-Class: app.Main\r", "Main-Class", "app.Main"},
    {"NoFinalLineEnd", "Main-Class: app.Main", "Main-Class", "app.Main"},
    {"NameInAnyLetterCase", "main-class: app.Main\r\n", "Main-Class", "app.Main"},
    {"BlanksAroundTheValue", "Main-Class:  \tapp.Main \t\r\n", "Main-Class", "app.Main"},
    {"ContinuationLines", "Main-Class: com.example.very\r\n .long.name\r\n .Main\r\nX: y\r\n", "Main-Class",
     "com.example.very.long.name.Main"},
    {"ContinuationOfAnotherAttribute", "Class-Path: a.jar\r\n b.jar\r\nMain-Class: app.Main\r\n", "Class-Path",
     "a.jarb.jar"},
    {"Absent", "Manifest-Version: 1.0\r\n\r\n", "Main-Class", ""},
    {"EmptyManifest", "", "Main-Class", ""},
    {"OnlyInAnEntrySection", "Manifest-Version: 1.0\r\n\r\nName: app/Main.class\r\nMain-Class: app.Main\r\n",
     "Main-Class", ""},
    {"LongerNameIsAnotherAttribute", "Main-Class-Path: x\r\n", "Main-Class", ""},
    {"PrefixOfTheNameIsAnotherAttribute", "Main: x\r\n", "Main-Class", ""},
    {"EmptyValue", "Main-Class:\r\n", "Main-Class", ""},
};

// Lets gtest show a failing case by its name instead of dumping its bytes.
void PrintTo(const AttributeCase& c, std::ostream* out)
{
    *out << c.name;
}

class MainAttributeTest : public testing::TestWithParam<AttributeCase> {};

TEST_P(MainAttributeTest, GivesTheValueOfTheMainSection)
{
    const AttributeCase& c = GetParam();
    EXPECT_EQ(c.value, MainAttribute(c.manifest, c.attribute));
}

// Each row's name becomes the test's name, so it may hold only letters, digits and underscores, as
// gtest requires of parameter names.
INSTANTIATE_TEST_SUITE_P(Manifests, MainAttributeTest, testing::ValuesIn(kAttributeCases),
                         [](const testing::TestParamInfo<AttributeCase>& info) { return info.param.name; });

}  // namespace
