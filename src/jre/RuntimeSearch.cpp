#include "jre/RuntimeSearch.h"

#include "jre/JavaOnPath.h"
#include "jre/JvmLibrary.h"
#include "jre/PathText.h"
#include "settings/VariableExpansion.h"
#include "sys/Files.h"
#include "sys/Trace.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

const char kDefaultOrder[] = "cbsie";

// jre_order lowered, or the default when it names no source at all.
MyCString SearchOrder(const CSettingsLoader& store)
{
    MyCString order = store.QuerySetting("jre_order");
    for (int i = 0; i < order.GetLength(); ++i)
        order.m_pData[i] = static_cast<char>(tolower(static_cast<unsigned char>(order.m_pData[i])));
    if (strpbrk(order.c_str(), kDefaultOrder) == nullptr)
        return MyCString(kDefaultOrder);
    return order;
}

// Letter c: the jvmdll file itself, when readable.
MyCString FindExplicitLibrary(CSettingsLoader& store)
{
    MyCString value = ExpandVariables(store.QuerySetting("jvmdll"), false);
    if (value.IsEmpty()) {
        Trace("runtime c: no jvmdll");
        return MyCString();
    }
    MyCString path = store.ResolvePath(value);
    // A named pipe would block the loader for good.
    if (!IsReadable(path.c_str()) || !IsRegularFile(path.c_str())) {
        Trace("runtime c: jvmdll %s is not a readable file", path.c_str());
        return MyCString();
    }
    return path;
}

// Letter b: the runtime named by jre, by default the application's own "./jre/".
MyCString FindBundledRuntime(CSettingsLoader& store)
{
    MyCString value = ExpandVariables(store.QuerySetting("jre"), false);
    MyCString home;
    if (!value.IsEmpty()) {
        home = store.ResolvePath(value);
    } else if (!store.m_strAppHome.IsEmpty()) {
        // Beside the executable only: a jre/ in the working directory may be anyone's.
        home = Concatenate(store.m_strAppHome.c_str(), "./jre/");
    } else {
        Trace("runtime b: no jre setting, and no executable's directory to look in");
        return MyCString();
    }
    Trace("runtime b: Java home %s", home.c_str());
    return FindJvmLibrary(store, home.c_str());
}

MyCString FindFromSource(CSettingsLoader& store, char letter)
{
    switch (letter) {
    case 'c':
        return FindExplicitLibrary(store);
    case 'b':
        return FindBundledRuntime(store);
    case 's':
        return FindJvmFromPath(store);
    case 'e':
        return FindJvmFromEnvironment(store);
    default:  // 'i' and bytes that name no source
        return MyCString();
    }
}

}  // namespace

MyCString FindJavaRuntime(CSettingsLoader& store)
{
    MyCString order = SearchOrder(store);
    Trace("runtime search order \"%s\"", order.c_str());
    for (int i = 0; i < order.GetLength(); ++i) {
        MyCString candidate = FindFromSource(store, order.m_pData[i]);
        Trace("runtime %c: %s", order.m_pData[i], candidate.IsEmpty() ? "nothing found" : candidate.c_str());
        if (!candidate.IsEmpty())
            return candidate;
    }
    return MyCString();
}

MyCString FindJvmFromEnvironment(CSettingsLoader& store)
{
    for (const char* name : {"JRE_HOME", "JAVA_HOME"}) {
        const char* home = getenv(name);
        if (!home || !*home) {
            Trace("runtime e: %s is %s", name, home ? "empty" : "not set");
            continue;
        }
        Trace("runtime e: %s=%s", name, home);
        MyCString found = FindJvmLibrary(store, home);
        if (!found.IsEmpty())
            return found;
    }
    return MyCString();
}
