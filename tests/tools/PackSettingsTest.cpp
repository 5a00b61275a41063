// The pack-time view of a settings text: lines the launcher would misread, and lookups made
// with the launcher's own settings store.
#include "PackSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TabCase {
    const char* name;
    std::string text;
    std::vector<std::pair<int, std::string>> found;  // line and key
};

const TabCase kTabCases[] = {
    {"None", "mainclass Main\nargv a\tb\n", {}},
    {"AfterTheKey", "mainclass\tMain\n", {{1, "mainclass"}}},
    {"AfterSpacesAndTheKey", "  option\t-Xmx1g\n", {{1, "option"}}},
    {"AnyLetterCase", "MainClass\tMain\n", {{1, "mainclass"}}},
    {"LineNumbersAcrossLineEnds", "argv a\r\n\r\nlibs\tlib\rjre_order\tc\n", {{3, "libs"}, {4, "jre_order"}}},
    {"TabAfterASpace", "mainclass \tMain\n", {}},
    {"TabAfterTheEquals", "mainclass=\tMain\n", {}},
    {"UnknownKey", "filler\tvalue\n", {}},
    {"LongerWordThanAKey", "options\t-x\n", {}},
    {"LeadingTabIsNoKey", "\tmainclass Main\n", {}},
};

void PrintTo(const TabCase& c, std::ostream* out)
{
    *out << c.name;
}

class TabAfterKeyTest : public testing::TestWithParam<TabCase> {};

TEST_P(TabAfterKeyTest, FindsTheLinesOfKeysFollowedByATab)
{
    const TabCase& c = GetParam();
    std::vector<std::pair<int, std::string>> found;
    // Only the line and key of each finding are compared.
    for (const TabAfterKey& tab : FindTabsAfterKeys(c.text))
        found.push_back({tab.line, tab.key});
    EXPECT_EQ(c.found, found);
}

INSTANTIATE_TEST_SUITE_P(Texts, TabAfterKeyTest, testing::ValuesIn(kTabCases),
                         [](const testing::TestParamInfo<TabCase>& info) { return info.param.name; });

TEST(PackSettingsTest, ValuesAreReadAsTheLauncherReadsThem)
{
    // "MainClass = app.Main" shows that keys match in any letter case and that spaces and '='
    // separate a key from its value; the later mainclass line is ignored.
    CPackSettings settings("# app\nMainClass = app.Main \nmainclass other.Main\nclasspath\nlibs lib\n"
                           "property caf\xC3\xA9=1\n");
    EXPECT_EQ("app.Main ", settings.Value("mainclass")) << "the first line wins, blanks at the end included";
    EXPECT_EQ("caf\xC3\xA9=1", settings.Value("property")) << "in UTF-8 whatever the locale";
    EXPECT_FALSE(settings.HasValue("classpath")) << "an empty value is no value";
    EXPECT_TRUE(settings.HasValue("libs"));
    EXPECT_EQ("", settings.Value("jvmdll"));
}

TEST(PackSettingsTest, ClassEntryNames)
{
    EXPECT_EQ("app/Main.class", ClassEntryName("app.Main"));
    // Dots and slashes both separate packages: app.Main and app/Main give the same entry,
    // app/Main.class.
    EXPECT_EQ("app/Main.class", ClassEntryName("app/Main"));
    EXPECT_EQ("Main.class", ClassEntryName("Main"));
}

}  // namespace
