// The launch, step by step:
//   export variables -> JVM options (settings, then class path, application path and home,
//   and the command line that jps shows) -> runtime search -> startup cache options first
//   then, on the thread that will be the JVM's main thread:
//   JVM creation -> system properties -> version bounds
//   -> callback (signal handlers) -> main class -> report -> end of the JVM.
// The first failing step ends the launch; its message goes to standard error once, and its
// number is the result.
#include "launcher/LaunchSequence.h"

#include "cache/StartupCache.h"
#include "jre/ClassPath.h"
#include "jre/RuntimeSearch.h"
#include "jvm/ArgumentSplitter.h"
#include "jvm/JavaHost.h"
#include "jvm/JavaServices.h"
#include "launcher/Messages.h"
#include "settings/SettingsLoader.h"
#include "sys/Trace.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// What the version check and its messages (6 and 12) need.
struct VersionBounds {
    MyCString lower;
    MyCString version;
    MyCString upper;
};

// A version as "major.minor.micro_update"; count is the fields parsed, 0 when the text does
// not begin with a number, -1 when it is empty.
struct VersionFields {
    long long field[4] = {0, 0, 0, 0};
    int count = -1;
};

// What the steps on the JVM's main thread need.
struct LaunchRun {
    int argc;
    char** argv;
    void (*callback)();
    MyCString mainClass;  // the packed mainclass setting, as written
    MyCString library;    // the JVM library found, "" for none
    VersionBounds bounds;
};

// Adds every value of key, expanded, in the locale's encoding.
void CollectSetting(const char* key, MyCStringArray& values)
{
    (void)pldr->QuerySetting(key, CSettingsLoader::EnumCommonCallback, &values);
}

// "NAME=value": the name exactly as written, blanks after the '=' skipped.
void SetExportedVariables()
{
    MyCStringArray values;
    CollectSetting("export", values);
    for (int i = 0; i < values.GetSize(); ++i) {
        char* name = values.GetAt(i);
        char* equals = strchr(name, '=');
        if (!equals)
            continue;
        *equals = 0;
        const char* value = equals + 1 + strspn(equals + 1, " \t");
        setenv(name, value, 1);
    }
}

void AddOptionWithValue(MyCStringArray& options, const char* prefix, const char* value)
{
    MyCString option(prefix);
    option.Append(value, static_cast<int>(strlen(value)));
    options.Add(option.c_str());
}

// The main class and its arguments, as the java command shows them to jps and jcmd.
MyCString JavaCommandText(const MyCString& mainClass, int argc, char** argv)
{
    MyCString text = mainClass;
    MyCStringArray values;
    CollectSetting("argv", values);
    CBufferT<char*> tokens;
    int tokenCount = SplitArgumentValues(tokens, values);
    for (int i = 0; i < tokenCount + argc; ++i) {
        const char* argument = i < tokenCount ? tokens.GetData()[i] : argv[i - tokenCount];
        text.Append(" ", 1);
        text.Append(argument, static_cast<int>(strlen(argument)));
    }
    return text;
}

// The `option` values in settings order, then the options every application gets.
void CollectJvmOptions(const LaunchRun& run, MyCStringArray& options)
{
    CollectSetting("option", options);
    MyCString classPath = BuildClassPath(*pldr);
    Trace("class path %s", classPath.c_str());
    AddOptionWithValue(options, "-Djava.class.path=", classPath.c_str());
    AddOptionWithValue(options, "-Dplm.app.path=", pldr->m_strExePath.c_str());
    AddOptionWithValue(options, "-Dapplication.home=", pldr->m_strAppHome.c_str());
    AddOptionWithValue(options, "-Dsun.java.command=", JavaCommandText(run.mainClass, run.argc, run.argv).c_str());
    options.Add("-Dsun.java.launcher=SUN_STANDARD");
}

// The startup cache's options, when it serves this launch, then the launch's own.
void GiveOptionsToTheHost(const MyCString& library, MyCStringArray& options)
{
    MyCStringArray cacheOptions;
    if (!library.IsEmpty())
        AddStartupCacheOptions(*pldr, library.c_str(), options, cacheOptions);
    for (int i = 0; i < cacheOptions.GetSize(); ++i)
        phost->AddOption(cacheOptions.GetAt(i));
    for (int i = 0; i < options.GetSize(); ++i)
        phost->AddOption(options.GetAt(i));
}

// Set after creation, so they win over the same property given as a -D option.
void SetSystemProperties()
{
    MyCStringArray values;
    // Java takes these as UTF-8: collected without conversion to the locale's encoding.
    (void)pldr->QuerySetting("property", CSettingsLoader::EnumCommonCallbackUtf8, &values, false, false);
    for (int i = 0; i < values.GetSize(); ++i)
        SetSystemProperty(phost->m_pEnv, values.GetAt(i));
}

// One "%d" of sscanf: blanks, a sign, digits. A number too large for any version saturates,
// so that it compares as larger (or, negative, as smaller) than every version.
[[nodiscard]] bool ParseVersionField(const char*& p, long long& value)
{
    const long long kHuge = 1LL << 62;
    while (isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (!isdigit(static_cast<unsigned char>(*p)))
        return false;
    value = 0;
    for (; isdigit(static_cast<unsigned char>(*p)); ++p)
        value = value >= kHuge / 10 ? kHuge : value * 10 + (*p - '0');
    if (negative)
        value = -value;
    return true;
}

// As sscanf with "%d.%d.%d_%d" would read it, without its undefined overflow.
[[nodiscard]] VersionFields ParseVersion(const MyCString& text)
{
    VersionFields parsed;
    const char* p = text.c_str();
    while (isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (!*p)
        return parsed;
    const char separators[] = {'.', '.', '_'};
    parsed.count = 0;
    while (parsed.count < 4 && ParseVersionField(p, parsed.field[parsed.count])) {
        ++parsed.count;
        if (parsed.count == 4 || *p != separators[parsed.count - 1])
            break;
        ++p;
    }
    return parsed;
}

// <0, 0 or >0 as the version compares with the bound over the fields both have; 0 also when
// either has none.
[[nodiscard]] int CompareVersions(const VersionFields& version, const VersionFields& bound)
{
    int fields = version.count < bound.count ? version.count : bound.count;
    for (int i = 0; i < fields; ++i) {
        if (version.field[i] != bound.field[i])
            return version.field[i] < bound.field[i] ? -1 : 1;
    }
    return 0;
}

// 0 when the JVM's version lies within minjre and maxjre (or neither is set), else 5, 6 or 12.
int CheckVersionBounds(VersionBounds& bounds)
{
    bounds.lower = pldr->QuerySetting("minjre");
    bounds.upper = pldr->QuerySetting("maxjre");
    if (bounds.lower.IsEmpty() && bounds.upper.IsEmpty())
        return 0;
    if (!phost->QueryJavaVersion(bounds.version))
        return 5;
    Trace("Java version \"%s\", minjre \"%s\", maxjre \"%s\"", bounds.version.c_str(),
          bounds.lower.c_str(), bounds.upper.c_str());
    VersionFields version = ParseVersion(bounds.version);
    if (CompareVersions(version, ParseVersion(bounds.lower)) < 0)
        return 6;
    if (CompareVersions(version, ParseVersion(bounds.upper)) > 0)
        return 12;
    return 0;
}

int RunConfiguredMainClass(const MyCString& mainClass, int argc, char** argv)
{
    MyCStringArray arguments;
    CollectSetting("argv", arguments);
    return phost->RunMainClass(mainClass.c_str(), arguments, argc, argv);
}

// A format is used only when it reads nothing but the five strings given: "%s" at most five
// times and "%%". Anything else (an override for 6 or 12 may hold any text) is printed as it is.
[[nodiscard]] bool IsFiveStringFormat(const char* text)
{
    int strings = 0;
    for (const char* p = strchr(text, '%'); p; p = strchr(p + 2, '%')) {
        if (p[1] == 's')
            ++strings;
        else if (p[1] != '%')
            return false;
    }
    return strings <= 5;
}

void PrintMessage(int result, const VersionBounds& bounds)
{
    MyCString text = GetMessageText(static_cast<unsigned int>(result));
    if ((result == 6 || result == 12) && IsFiveStringFormat(text.c_str())) {
        MyCString format(text);
        text.Format(format.c_str(), bounds.version.c_str(), bounds.lower.c_str(), bounds.upper.c_str(), "", "");
    }
    fprintf(stderr, "%s\n", text.c_str());
}

// The steps from the JVM's creation on; the first result that is not 0 ends them.
int StartJava(LaunchRun& run)
{
    // 1 when no runtime was found.
    int result = run.library.IsEmpty() ? 1 : phost->LoadJavaVM(run.library.c_str());
    if (result != 0)
        return result;
    SetSystemProperties();
    result = CheckVersionBounds(run.bounds);
    if (result != 0)
        return result;
    if (run.callback)
        run.callback();
    return RunConfiguredMainClass(run.mainClass, run.argc, run.argv);
}

// The exit status for result, after its message line.
int Report(int result, const VersionBounds& bounds)
{
    // Java's uncaught-exception handler reports it; like the java command, status 1 and no line of ours.
    if (result == kHostMainThrew)
        return 1;
    if (result != 0)
        PrintMessage(result, bounds);
    return result;
}

int RunOnJavaMainThread(void* context)
{
    LaunchRun& run = *static_cast<LaunchRun*>(context);
    return Report(StartJava(run), run.bounds);
}

}  // namespace

int RunApplication(int argc, char** argv, void (*callback)())
{
    LaunchRun run{argc, argv, callback, {}, {}, {}};
    SetExportedVariables();
    run.mainClass = pldr->QuerySetting("mainclass", nullptr, nullptr, true);
    MyCStringArray options;
    CollectJvmOptions(run, options);
    run.library = FindJavaRuntime(*pldr);
    GiveOptionsToTheHost(run.library, options);
    return phost->RunOnJavaThread(RunOnJavaMainThread, &run);
}
