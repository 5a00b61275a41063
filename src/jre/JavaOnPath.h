#pragma once

#include "settings/SettingsLoader.h"

// Letter s: the library of the first java command along PATH (the system's default path when
// PATH is not set) whose runtime holds one, links followed. When none does, the first of those
// commands that is a script is asked for its Java home, and the library is looked up there.
[[nodiscard]] MyCString FindJvmFromPath(CSettingsLoader& store);
