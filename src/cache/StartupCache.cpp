#include "cache/StartupCache.h"

#include "cache/RuntimeRelease.h"
#include "jre/PathText.h"
#include "settings/VariableExpansion.h"
#include "sys/ChildProcess.h"
#include "sys/DirectoryListing.h"
#include "sys/Files.h"
#include "sys/Trace.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

enum class CacheKind { kNone, kDynamicArchive, kAotCache };

// The JVM that cannot write its archive ends the process with status 1, so a run trains only
// with this much room left.
const long long kRoomForTraining = 512LL << 20;
// How long the JVM that assembles an AOT cache at the end of the first run may take.
const int kAssemblySeconds = 120;
// The option that gives the JVM the class path.
const char kClassPathOption[] = "-Djava.class.path=";
// Options by which the application chooses class-data sharing itself.
const char* const kSharingOptions[] = {"-XX:SharedArchiveFile", "-XX:ArchiveClassesAtExit", "-XX:AOT",
                                       "-XX:+AutoCreateSharedArchive", "-XX:SharedClassListFile",
                                       "-XX:DumpLoadedClassList", "-Xshare:"};

// What the process's end does for a run that trains.
struct Training {
    CacheKind kind = CacheKind::kNone;
    MyCString written;       // what the JVM writes: the dynamic archive or the AOT configuration
    MyCString assembled;     // where the java command assembles the AOT cache
    MyCString prefix;        // the folder and the name up to the archive's size
    MyCString javaCommand;   // the runtime's java command, which assembles an AOT cache
    MyCStringArray options;  // the run's options, which the assembly repeats
};

Training& PendingTraining()
{
    static Training training;
    return training;
}

[[nodiscard]] CacheKind KindFor(int feature)
{
    if (feature >= 25)
        return CacheKind::kAotCache;
    return feature >= 13 ? CacheKind::kDynamicArchive : CacheKind::kNone;
}

[[nodiscard]] const char* ExtensionOf(CacheKind kind)
{
    return kind == CacheKind::kAotCache ? ".aot" : ".jsa";
}

// FNV-1a, 64 bits: a name for what the archive depends on, not a protection.
class CDigest {
public:
    void Add(const void* data, size_t length)
    {
        for (size_t i = 0; i < length; ++i)
            m_nValue = (m_nValue ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ULL;
    }
    void AddText(const char* text) { Add(text, strlen(text) + 1); }
    void AddNumber(long long number) { Add(&number, sizeof number); }
    [[nodiscard]] MyCString Hex() const
    {
        char text[17];
        snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(m_nValue));
        return MyCString(text);
    }

private:
    uint64_t m_nValue = 14695981039346656037ULL;
};

// Adds a file's path, size and modification time; false when it cannot be examined.
[[nodiscard]] bool AddFile(CDigest& digest, const char* path)
{
    long long size = 0;
    long long modified = 0;
    if (!GetFileStamp(path, size, modified))
        return false;
    digest.AddText(path);
    digest.AddNumber(size);
    digest.AddNumber(modified);
    return true;
}

// Adds an option of the launch. The archive also depends on the class path's archives, which
// can change while the executable stays as it was; not on the command line that jps shows.
void AddOption(CDigest& digest, const char* option)
{
    if (strncmp(option, "-Dsun.java.command=", 19) == 0)
        return;
    digest.AddText(option);
    if (strncmp(option, kClassPathOption, sizeof kClassPathOption - 1) != 0)
        return;
    MyCString entries(option + sizeof kClassPathOption - 1);
    for (char* entry = strtok(entries.GetData(), ":"); entry; entry = strtok(nullptr, ":"))
        (void)AddFile(digest, entry);
}

// The folder named by "startupcache", ending in '/'; "" when the cache is off or has no place.
MyCString CacheFolder(CSettingsLoader& store)
{
    MyCString value = ExpandVariables(store.QuerySetting("startupcache"), false);
    if (value.IsEmpty() || value.CompareNoCase(MyCString("off")) == 0) {
        Trace("startup cache: off");
        return MyCString();
    }
    if (value.CompareNoCase(MyCString("auto")) != 0)
        return WithTrailingSeparator(value.CharAt(0, 0) == '/' ? value.c_str()
                                                               : Concatenate(store.m_strAppHome.c_str(), value.c_str()).c_str());
    const char* name = strrchr(store.m_strExePath.c_str(), '/');
    const char* xdg = getenv("XDG_CACHE_HOME");
    const char* home = getenv("HOME");
    // A relative XDG_CACHE_HOME is not to be used.
    if (xdg && xdg[0] == '/')
        return WithTrailingSeparator(Concatenate(WithTrailingSeparator(xdg).c_str(), name ? name + 1 : "").c_str());
    if (home && home[0] == '/')
        return WithTrailingSeparator(Concatenate(WithTrailingSeparator(home).c_str(), ".cache/", name ? name + 1 : "").c_str());
    Trace("startup cache: skipped, neither XDG_CACHE_HOME nor HOME names a folder");
    return MyCString();
}

// The option by which the application chooses class-data sharing itself, or null.
[[nodiscard]] const char* SharingOption(MyCStringArray& options)
{
    for (int i = 0; i < options.GetSize(); ++i)
        for (const char* prefix : kSharingOptions)
            if (strncmp(options.GetAt(i), prefix, strlen(prefix)) == 0)
                return options.GetAt(i);
    return nullptr;
}

// An option that prints on the JVM's own output, which training an AOT cache must silence.
[[nodiscard]] const char* VmOutputOption(MyCStringArray& options)
{
    for (int i = 0; i < options.GetSize(); ++i)
        if (strncmp(options.GetAt(i), "-XX:+Print", 10) == 0 || strstr(options.GetAt(i), "VMOutput"))
            return options.GetAt(i);
    return nullptr;
}

// "<prefix>.<this process's id>.<kind>.tmp": the temporary files of a run that trains.
MyCString TemporaryName(const MyCString& prefix, const char* kind)
{
    char suffix[48];
    snprintf(suffix, sizeof suffix, ".%ld.%s.tmp", static_cast<long>(getpid()), kind);
    return Concatenate(prefix.c_str(), suffix);
}

// The process id of a temporary file's name ("<prefix>.<pid>...."), or 0.
[[nodiscard]] long TemporaryOwner(const char* afterPrefix)
{
    return afterPrefix[0] == '.' ? strtol(afterPrefix + 1, nullptr, 10) : 0;
}

// True for the name "<prefix>-<size><extension>" whose size is the file's.
[[nodiscard]] bool IsWholeArchive(const MyCString& path, const char* afterPrefix, const char* extension)
{
    char* end = nullptr;
    long long named = afterPrefix[0] == '-' ? strtoll(afterPrefix + 1, &end, 10) : -1;
    long long size = 0;
    long long modified = 0;
    return named > 0 && end && strcmp(end, extension) == 0 && GetFileStamp(path.c_str(), size, modified) &&
           size == named;
}

// Looks through the folder for the archive named by name ("<executable>-<key>"): its path, or
// "". Removes what else the executable left there: archives of other keys or cut short, and
// the temporary files of runs that have ended.
MyCString FindArchive(const MyCString& folder, const MyCString& executable, const MyCString& name,
                      const char* extension)
{
    MyCString found;
    FindData entry;
    FindHandle listing = FindFirst(Concatenate(folder.c_str(), "*.*").c_str(), &entry);
    if (listing == kInvalidFindHandle)
        return found;
    do {
        if (strncmp(entry.name, executable.c_str(), static_cast<size_t>(executable.GetLength())) != 0)
            continue;
        MyCString path = Concatenate(folder.c_str(), entry.name);
        bool ours = strncmp(entry.name, name.c_str(), static_cast<size_t>(name.GetLength())) == 0;
        const char* afterName = entry.name + name.GetLength();
        if (ours && found.IsEmpty() && IsWholeArchive(path, afterName, extension)) {
            found = path;
            continue;
        }
        long owner = strlen(entry.name) > static_cast<size_t>(name.GetLength())
                         ? TemporaryOwner(entry.name + name.GetLength())
                         : 0;
        if (owner > 0 && IsProcessRunning(owner))
            continue;
        Trace("startup cache: removing %s", path.c_str());
        std::remove(path.c_str());
    } while (FindNext(listing, &entry) == 0);
    FindClose(listing);
    return found;
}

// The reason why this launch cannot have a cache in folder, or null when it can.
[[nodiscard]] const char* ReasonAgainstCache(const RuntimeRelease& runtime, const char* libraryPath,
                                             MyCStringArray& jvmOptions, const MyCString& folder)
{
    static char reason[256];
    const char* option = SharingOption(jvmOptions);
    if (runtime.feature == 0)
        snprintf(reason, sizeof reason, "the runtime's version is unknown (no release file above %s)", libraryPath);
    else if (KindFor(runtime.feature) == CacheKind::kNone)
        snprintf(reason, sizeof reason, "Java %d keeps no class-data archive of an application", runtime.feature);
    else if (KindFor(runtime.feature) == CacheKind::kDynamicArchive &&
             !IsRegularFile(Concatenate(DirectoryPartOf(libraryPath).c_str(), "classes.jsa").c_str()))
        snprintf(reason, sizeof reason, "the runtime has no class-data archive of its own beside %s", libraryPath);
    else if (option)
        snprintf(reason, sizeof reason, "the options choose class-data sharing themselves (%s)", option);
    else if (!MakeDirectoryPath(folder.c_str(), 0700))
        snprintf(reason, sizeof reason, "the folder %s cannot be made", folder.c_str());
    else if (IsWritableByOthers(folder.c_str()))
        snprintf(reason, sizeof reason, "other users may write %s", folder.c_str());
    else
        return nullptr;
    return reason;
}

// The options that keep the JVM's messages about archives off both streams.
void AddQuietOptions(CacheKind kind, MyCStringArray& options)
{
    if (kind == CacheKind::kAotCache)
        options.Add("-Xlog:aot*=off");
    options.Add("-Xlog:cds*=off");
}

// Options of a run that trains, writing under written; false (traced) when it should not.
[[nodiscard]] bool AddTrainingOptions(CacheKind kind, const MyCString& folder, const MyCString& written,
                                      MyCStringArray& jvmOptions, MyCStringArray& options)
{
    if (!IsWritableDirectory(folder.c_str())) {
        Trace("startup cache: not created, %s cannot be written", folder.c_str());
        return false;
    }
    long long free = GetFreeBytes(folder.c_str());
    if (free >= 0 && free < kRoomForTraining) {
        Trace("startup cache: not created, only %lld MiB are free in %s", free >> 20, folder.c_str());
        return false;
    }
    if (kind == CacheKind::kDynamicArchive) {
        options.Add(Concatenate("-XX:ArchiveClassesAtExit=", written.c_str()).c_str());
        return true;
    }
    if (const char* option = VmOutputOption(jvmOptions)) {
        Trace("startup cache: not created, %s shows JVM output that creating it would hide", option);
        return false;
    }
    // The JVM announces the recorded configuration on standard output; that line is kept off it.
    options.Add("-XX:+UnlockDiagnosticVMOptions");
    options.Add("-XX:-DisplayVMOutput");
    options.Add("-XX:AOTMode=record");
    options.Add(Concatenate("-XX:AOTConfiguration=", written.c_str()).c_str());
    return true;
}

// Renames what the JVM wrote to "<prefix>-<size><extension>"; false (traced, removed) when it
// wrote nothing.
bool PlaceArchive(const MyCString& written, const MyCString& prefix, const char* extension)
{
    long long size = 0;
    long long modified = 0;
    if (!GetFileStamp(written.c_str(), size, modified) || size <= 0) {
        Trace("startup cache: the JVM wrote no archive to %s", written.c_str());
        std::remove(written.c_str());
        return false;
    }
    char sizeText[24];
    snprintf(sizeText, sizeof sizeText, "-%lld", size);
    MyCString archive = Concatenate(prefix.c_str(), sizeText, extension);
    if (std::rename(written.c_str(), archive.c_str()) != 0) {
        Trace("startup cache: %s cannot be put in place: %s", archive.c_str(), strerror(errno));
        std::remove(written.c_str());
        return false;
    }
    Trace("startup cache: created %s", archive.c_str());
    return true;
}

// This process's environment without JDK_JAVA_OPTIONS, which the java command would add to the
// assembly's options; ends with null.
void AssemblyEnvironment(CBufferT<char*>& environment)
{
    for (char** entry = environ; *entry; ++entry)
        if (strncmp(*entry, "JDK_JAVA_OPTIONS=", 17) != 0)
            environment.Append(entry, 1);
    char* end = nullptr;
    environment.Append(&end, 1);
}

// The java command's arguments that assemble the AOT cache from the recorded configuration,
// with the run's options (its class path given as -cp); ends with null.
void AssemblyArguments(Training& training, const MyCString& configuration, const MyCString& cache,
                       MyCStringArray& texts, CBufferT<char*>& arguments)
{
    texts.Add(training.javaCommand.c_str());
    AddQuietOptions(CacheKind::kAotCache, texts);
    texts.Add("-XX:AOTMode=create");
    texts.Add(Concatenate("-XX:AOTConfiguration=", configuration.c_str()).c_str());
    texts.Add(Concatenate("-XX:AOTCache=", cache.c_str()).c_str());
    for (int i = 0; i < training.options.GetSize(); ++i) {
        const char* option = training.options.GetAt(i);
        bool classPath = strncmp(option, kClassPathOption, sizeof kClassPathOption - 1) == 0;
        if (classPath)
            texts.Add("-cp");
        texts.Add(classPath ? option + sizeof kClassPathOption - 1 : option);
    }
    // The pool has its final size now: the pointers stay valid.
    for (int i = 0; i < texts.GetSize(); ++i) {
        char* text = texts.GetAt(i);
        arguments.Append(&text, 1);
    }
    char* end = nullptr;
    arguments.Append(&end, 1);
}

// Runs the java command that turns the recorded configuration into the cache.
void AssembleAotCache(Training& training)
{
    const MyCString& configuration = training.written;
    const MyCString& cache = training.assembled;
    if (!IsRegularFile(configuration.c_str())) {
        Trace("startup cache: the JVM recorded no configuration in %s", configuration.c_str());
        return;
    }
    MyCStringArray texts;
    CBufferT<char*> arguments;
    CBufferT<char*> environment;
    AssemblyArguments(training, configuration, cache, texts, arguments);
    AssemblyEnvironment(environment);
    Trace("startup cache: assembling with %s", training.javaCommand.c_str());
    char output[4096];
    ChildRun run = RunForOutput(arguments.GetData(), environment.GetData(), kAssemblySeconds, output, sizeof output);
    std::remove(configuration.c_str());
    if (run.status == 0) {
        PlaceArchive(cache, training.prefix, ".aot");
        return;
    }
    Trace("startup cache: the assembly %s", run.timedOut ? "took too long" : "failed");
    std::remove(cache.c_str());
}

// At the process's end, however the JVM ended: the archive the run trained goes into place.
void FinishTraining()
{
    Training& training = PendingTraining();
    if (training.kind == CacheKind::kAotCache)
        AssembleAotCache(training);
    else if (training.kind == CacheKind::kDynamicArchive)
        PlaceArchive(training.written, training.prefix, ".jsa");
    training.kind = CacheKind::kNone;
}

// Keeps what the process's end needs and registers it.
void ScheduleTraining(CacheKind kind, const MyCString& prefix, const RuntimeRelease& runtime,
                      MyCStringArray& jvmOptions)
{
    Training& training = PendingTraining();
    training.kind = kind;
    training.written = TemporaryName(prefix, kind == CacheKind::kAotCache ? "aotconf" : "jsa");
    training.assembled = TemporaryName(prefix, "aot");
    training.prefix = prefix;
    training.javaCommand = Concatenate(runtime.home.c_str(), "bin/java");
    for (int i = 0; i < jvmOptions.GetSize(); ++i)
        training.options.Add(jvmOptions.GetAt(i));
    atexit(FinishTraining);
}

}  // namespace

void AddStartupCacheOptions(CSettingsLoader& store, const char* libraryPath, MyCStringArray& jvmOptions,
                            MyCStringArray& cacheOptions)
{
    MyCString folder = CacheFolder(store);
    if (folder.IsEmpty())
        return;
    RuntimeRelease runtime = ReadRuntimeRelease(libraryPath);
    if (const char* reason = ReasonAgainstCache(runtime, libraryPath, jvmOptions, folder)) {
        Trace("startup cache: skipped, %s", reason);
        return;
    }
    CDigest executableDigest;
    executableDigest.AddText(store.m_strExePath.c_str());
    CDigest key;
    bool examined = AddFile(key, store.m_strExePath.c_str()) && AddFile(key, libraryPath);
    if (!examined) {
        Trace("startup cache: skipped, the executable or the JVM library cannot be examined");
        return;
    }
    for (int i = 0; i < jvmOptions.GetSize(); ++i)
        AddOption(key, jvmOptions.GetAt(i));

    CacheKind kind = KindFor(runtime.feature);
    MyCString executable = Concatenate(executableDigest.Hex().c_str(), "-");
    MyCString name = Concatenate(executable.c_str(), key.Hex().c_str());
    MyCString archive = FindArchive(folder, executable, name, ExtensionOf(kind));
    MyCStringArray options;
    AddQuietOptions(kind, options);
    if (!archive.IsEmpty() && !IsWritableByOthers(archive.c_str())) {
        Trace("startup cache: using %s", archive.c_str());
        options.Add(Concatenate(kind == CacheKind::kAotCache ? "-XX:AOTCache=" : "-XX:SharedArchiveFile=",
                                archive.c_str()).c_str());
    } else {
        MyCString prefix = Concatenate(folder.c_str(), name.c_str());
        MyCString written = TemporaryName(prefix, kind == CacheKind::kAotCache ? "aotconf" : "jsa");
        if (!AddTrainingOptions(kind, folder, written, jvmOptions, options))
            return;
        Trace("startup cache: none yet, this run creates it in %s", folder.c_str());
        ScheduleTraining(kind, prefix, runtime, jvmOptions);
    }
    for (int i = 0; i < options.GetSize(); ++i)
        cacheOptions.Add(options.GetAt(i));
}
