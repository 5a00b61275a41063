// The Java home that a java command reports: read from its output, and asked of a real runtime.
#include "TestSupport.h"

#include "jre/JavaHomeQuery.h"

#include <gtest/gtest.h>

namespace {

// One java output text and the home ParseJavaHome must take from it, where "" means none.
struct OutputCase {
    const char* name;
    const char* output;
    const char* home;
};

// Cases show as their names in test listings.
void PrintTo(const OutputCase& test, std::ostream* os) { *os << test.name; }

// The first java.home line wins, and the key must match as a whole. A trailing carriage return is
// dropped but trailing blanks are kept, and a tab indent works. A relative or empty value gives
// "".
const OutputCase kOutputs[] = {
    {"AsARuntimePrintsIt",
     "Property settings:\n    file.encoding = UTF-8\n    java.class.path = \n    java.home = /opt/jdk-17\n"
     "    java.vendor = Debian\n\nopenjdk version \"17.0.9\" 2023-10-17\n",
     "/opt/jdk-17"},
    {"FirstLineCounts", "    java.home = /first\n    java.home = /second\n", "/first"},
    {"CarriageReturnDropped", "    java.home = /opt/jdk\r\n", "/opt/jdk"},
    {"LastLineWithoutEnd", "    java.home = /opt/jdk", "/opt/jdk"},
    {"BlanksInThePathKept", "\tjava.home = /opt/my jdk \n", "/opt/my jdk "},
    {"RelativeHomeRefused", "    java.home = jdk\n", ""},
    {"EmptyHomeRefused", "    java.home = \n", ""},
    {"OtherKeyNotTaken", "    java.home.old = /old\n    sun.java.home = /sun\n", ""},
    {"NoHome", "Error: could not find libjava.so\n", ""},
    {"NoOutput", "", ""},
};

class JavaHomeOutput : public testing::TestWithParam<OutputCase> {};

TEST_P(JavaHomeOutput, GivesTheHome)
{
    EXPECT_EQ(std::string(ParseJavaHome(GetParam().output).c_str()), GetParam().home);
}

// Each case is named for its name field, so listings show which output failed.
INSTANTIATE_TEST_SUITE_P(Outputs, JavaHomeOutput, testing::ValuesIn(kOutputs),
                         [](const testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

TEST(JavaHomeQuery, RealRuntimeNamesItsHome)
{
    // The runtime's answer must equal kTestJavaHome exactly, so that path has to be spelled as the
    // runtime itself reports it.
    const std::string java = std::string(testsupport::kTestJavaHome) + "/bin/java";
    EXPECT_EQ(std::string(AskJavaHome(java.c_str()).c_str()), testsupport::kTestJavaHome);
}

TEST(JavaHomeQuery, CommandThatCannotRunNamesNone)
{
    testsupport::TempDir dir;
    // This path in a fresh temporary directory was never made, so the command cannot run, and the
    // result is an empty home rather than an error.
    EXPECT_EQ(std::string(AskJavaHome((dir / "missing").c_str()).c_str()), "");
}

}  // namespace
