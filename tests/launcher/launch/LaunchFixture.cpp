/*
 * Implements the launch tests' shared helpers: filling "{name}" markers into settings and expected
 * text, splitting output into lines for the checks, and LaunchTest's packing of a settings text
 * and a jar into dir/app after its markers are filled from Markers().
 */
#include "LaunchFixture.h"

#include <sstream>

std::string Fill(std::string text, const std::vector<std::pair<std::string, std::string>>& values)
{
    for (const auto& [name, value] : values) {
        std::string marker = "{" + name + "}";
        // Searching again just past the inserted value means a value that itself holds the marker
        // is never replaced again; e.g. Fill("{a}{a}", {{"a", "x"}}) finds the marker at 0, gives
        // "x{a}", then finds it at 1 and gives "xx".
        for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size()))
            text.replace(at, marker.size(), value);
    }
    return text;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

std::string LastLine(const std::string& text)
{
    std::vector<std::string> lines = Lines(text);
    return lines.empty() ? "" : lines.back();
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::vector<std::string> LinesWith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : Lines(text)) {
        // When the prefix is longer than the line, compare takes the whole shorter line and
        // reports a difference, so short lines are skipped.
        if (line.compare(0, prefix.size(), prefix) == 0)
            found.push_back(line);
    }
    return found;
}

std::string LaunchTest::MakeApp(const std::string& settings, const std::string& jar)
{
    std::string app = dir / "app";
    testsupport::PackRequest request;
    request.jar = jar;
    request.settings = Fill(settings, Markers());
    request.output = app;
    testsupport::Pack(request);
    return app;
}

std::vector<std::pair<std::string, std::string>> LaunchTest::Markers() const
{
    return {{"jvm", testsupport::kTestLibJvm}, {"fake", LAUNCH_FAKE_JVM}, {"noentry", LAUNCH_NO_ENTRY_LIBRARY},
            {"jar", LAUNCH_PROBE_JAR},         {"home", testsupport::kTestJavaHome}, {"dir", dir.Path()}};
}
