// What the end-to-end tests of the launch share: generated executables of the test jars in a
// temporary directory, and the lines of what they printed.
#pragma once

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Replaces every "{name}" in text by its value.
std::string Fill(std::string text, const std::vector<std::pair<std::string, std::string>>& values);
std::vector<std::string> Lines(const std::string& text);
// The last line of text, "" when there is none.
std::string LastLine(const std::string& text);
bool Contains(const std::string& text, const std::string& part);
// The lines of text that begin with prefix, in order.
std::vector<std::string> LinesWith(const std::string& text, const std::string& prefix);

class LaunchTest : public ::testing::Test {
protected:
    // Packs the jar with the settings into dir/app; "{jvm}", "{dir}" and the other markers of
    // Markers() are replaced first.
    std::string MakeApp(const std::string& settings, const std::string& jar = LAUNCH_PROBE_JAR);
    std::vector<std::pair<std::string, std::string>> Markers() const;

    testsupport::TempDir dir;
};
