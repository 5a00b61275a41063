// A runtime's home and version from its release file, found above its JVM library.
#include "cache/RuntimeRelease.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using testsupport::TempDir;
using testsupport::WriteFile;

// One version string and the feature number FeatureVersion must return for it, where 0 stands for
// a string it refuses.
struct FeatureCase {
    const char* version;
    int feature;
};

class FeatureVersionTest : public testing::TestWithParam<FeatureCase> {};

TEST_P(FeatureVersionTest, ReadsTheFeature)
{
    EXPECT_EQ(FeatureVersion(GetParam().version), GetParam().feature);
}

// "1.8.0_392" gives 8, so a leading "1." is passed over for the number after it. "11.0.2+9" gives
// 11, so what follows the first number does not count. An empty string, a letter in front, a bare
// "1." and a twenty-digit number all give 0.
INSTANTIATE_TEST_SUITE_P(Versions, FeatureVersionTest,
                         testing::Values(FeatureCase{"17.0.21", 17}, FeatureCase{"25", 25},
                                         FeatureCase{"1.8.0_392", 8}, FeatureCase{"11.0.2+9", 11},
                                         FeatureCase{"", 0}, FeatureCase{"x17", 0}, FeatureCase{"1.", 0},
                                         FeatureCase{"99999999999999999999", 0}));

struct LayoutCase {
    const char* name;
    const char* library;  // below the temporary directory
    const char* release;  // where the release file lies, "" for none
    int feature;
    const char* home;     // expected, below the temporary directory
};

// Lets gtest show a case by its name alone in test listings.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class RuntimeReleaseTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(RuntimeReleaseTest, FindsTheNearestReleaseAbove)
{
    const LayoutCase& c = GetParam();
    TempDir dir;
    // The library only has to exist; its contents are never read as a library.
    WriteFile(dir / c.library, "not a library");
    if (*c.release)
        WriteFile(dir / c.release, "IMPLEMENTOR=\"x\"\nJAVA_VERSION=\"17.0.2\"\n");
    RuntimeRelease release = ReadRuntimeRelease((dir / c.library).c_str());
    EXPECT_EQ(release.feature, c.feature);
    // The home is compared only when a release was found; otherwise it must be empty. The expected
    // home keeps its trailing '/'.
    EXPECT_STREQ(release.home.c_str(), c.feature ? (dir / c.home).c_str() : "");
}

// From the library's directory, the release lies 2 levels up in Modern and 3 in Old, and both are
// found. In TooFarUp, a/ is 4 levels above a/b/c/d/e and is not found, so the search stops before
// 4.
INSTANTIATE_TEST_SUITE_P(Layouts, RuntimeReleaseTest,
                         testing::Values(LayoutCase{"Modern", "jdk/lib/server/libjvm.so", "jdk/release", 17, "jdk/"},
                                         LayoutCase{"Old", "jre/lib/amd64/server/libjvm.so", "jre/release", 17, "jre/"},
                                         LayoutCase{"TooFarUp", "a/b/c/d/e/libjvm.so", "a/release", 0, ""},
                                         LayoutCase{"None", "jdk/lib/server/libjvm.so", "", 0, ""}),
                         [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

}  // namespace
