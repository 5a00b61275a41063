// The Java home of a java command that does not lie in its runtime, such as a version
// manager's script: asked of the command itself.
#pragma once

#include "text/Buffer.h"

// Runs command with "-XshowSettings:properties -version" and returns the java.home it reports;
// "" when it cannot be run, names none, or has not answered within a few seconds (it is then
// stopped). A launch started by such a question asks no further command.
[[nodiscard]] MyCString AskJavaHome(const char* command);
// The value of the first "java.home = " line of output (leading blanks allowed); "" when there
// is none or it is not an absolute path.
[[nodiscard]] MyCString ParseJavaHome(const char* output);
