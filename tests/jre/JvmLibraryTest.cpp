// FindJvmLibrary over fixture trees of the runtime layouts, old and new.
#include "JreFixture.h"
#include "TestSupport.h"

#include "jre/JvmLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::TempDir;

#define CPU LAUNCHER_CPU_DIR

constexpr unsigned char kOwnClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kOtherClass = sizeof(void*) == 8 ? ELFCLASS32 : ELFCLASS64;
constexpr unsigned short kOtherMachine = sizeof(void*) == 8 ? EM_386 : EM_X86_64;

enum class Kind {
    Library,       // a libjvm.so of this build
    OtherClass,    // an ELF header of the other class and processor
    OtherMachine,  // an ELF header of this class for another processor
    Text,          // a readable file that is no ELF file at all
    Directory,
    Link,          // a symbolic link to target (relative to the link)
    // Changes to what an earlier entry placed:
    OpenToAll,             // writable by all
    Sticky,                // writable by all with the sticky bit, as /tmp
    OwnGroupWritable,      // writable by the running user's group
    OtherGroupWritable,    // writable by the group nogroup
    OtherOwner,            // owned by the user nobody
};

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

void AddMode(const std::string& path, mode_t bits)
{
    struct stat info;
    ASSERT_EQ(lstat(path.c_str(), &info), 0) << path;
    ASSERT_EQ(chmod(path.c_str(), (info.st_mode & 07777) | bits), 0) << path;
}

struct Entry {
    Kind kind;
    const char* path;  // below the test's directory
    const char* target = "";
};

struct LayoutCase {
    const char* name;
    std::vector<Entry> entries;
    const char* settings;
    const char* home;      // below the test's directory
    const char* expected;  // below the test's directory; "" for no library
};

// Cases show as their names in test listings.
void PrintTo(const LayoutCase& test, std::ostream* os) { *os << test.name; }

void Place(const std::string& root, const Entry& entry)
{
    const std::string path = root + "/" + entry.path;
    switch (entry.kind) {
    case Kind::Library:
        jretest::PlaceLibrary(path);
        break;
    case Kind::OtherClass:
        jretest::PlaceElfHeader(path, kOtherClass, kOtherMachine);
        break;
    case Kind::OtherMachine:
        jretest::PlaceElfHeader(path, kOwnClass, EM_AARCH64);
        break;
    case Kind::Text:
        testsupport::WriteFile(path, "not a library\n");
        break;
    case Kind::Directory:
        testsupport::MakeDirectories(path);
        break;
    case Kind::Link:
        jretest::MakeLink(entry.target, path);
        break;
    case Kind::OpenToAll:
        AddMode(path, S_IWOTH);
        break;
    case Kind::Sticky:
        AddMode(path, S_IWOTH | S_ISVTX);
        break;
    case Kind::OwnGroupWritable:
        ASSERT_EQ(chown(path.c_str(), static_cast<uid_t>(-1), getegid()), 0) << path;
        AddMode(path, S_IWGRP);
        break;
    case Kind::OtherGroupWritable:
        ASSERT_EQ(chown(path.c_str(), static_cast<uid_t>(-1), kNoGroup), 0) << path;
        AddMode(path, S_IWGRP);
        break;
    case Kind::OtherOwner:
        ASSERT_EQ(chown(path.c_str(), kNobody, static_cast<gid_t>(-1)), 0) << path;
        break;
    }
}

// Giving a file away takes root.
bool NeedsRoot(const std::vector<Entry>& entries)
{
    return std::any_of(entries.begin(), entries.end(), [](const Entry& entry) {
        return entry.kind == Kind::OtherGroupWritable || entry.kind == Kind::OtherOwner;
    });
}

const LayoutCase kLayouts[] = {
    // The eight places, in order of the probes.
    {"HomeItself", {{Kind::Library, "h/libjvm.so"}}, "", "h", "h/libjvm.so"},
    {"CpuDirectory", {{Kind::Library, "h/" CPU "/libjvm.so"}}, "", "h", "h/" CPU "/libjvm.so"},
    {"CpuVmDirectory", {{Kind::Library, "h/" CPU "/server/libjvm.so"}}, "", "h", "h/" CPU "/server/libjvm.so"},
    {"Java8Runtime", {{Kind::Library, "h/lib/" CPU "/server/libjvm.so"}}, "", "h",
     "h/lib/" CPU "/server/libjvm.so"},
    {"Java8RuntimeThroughVm", {{Kind::Library, "h/lib/" CPU "/server/libjvm.so"}}, "vm server", "h",
     "h/lib/" CPU "/server/libjvm.so"},
    {"Java8Kit", {{Kind::Library, "h/jre/lib/" CPU "/server/libjvm.so"}}, "", "h",
     "h/jre/lib/" CPU "/server/libjvm.so"},
    {"Java8RuntimeBin", {{Kind::Library, "h/lib/" CPU "/server/libjvm.so"}, {Kind::Directory, "h/bin"}}, "",
     "h/bin", "h/bin/../lib/" CPU "/server/libjvm.so"},
    {"Java8KitJreBin", {{Kind::Library, "h/jre/lib/" CPU "/server/libjvm.so"}, {Kind::Directory, "h/jre/bin"}},
     "", "h/jre/bin", "h/jre/bin/../lib/" CPU "/server/libjvm.so"},
    {"Java8KitBin", {{Kind::Library, "h/jre/lib/" CPU "/server/libjvm.so"}, {Kind::Directory, "h/bin"}}, "",
     "h/bin", "h/bin/../jre/lib/" CPU "/server/libjvm.so"},
    {"TodaysRuntime", {{Kind::Library, "h/lib/server/libjvm.so"}}, "", "h", "h/lib/server/libjvm.so"},
    {"TodaysRuntimeThroughVm", {{Kind::Library, "h/lib/server/libjvm.so"}}, "vm server", "h",
     "h/lib/server/libjvm.so"},
    {"TodaysRuntimeBin", {{Kind::Library, "h/lib/server/libjvm.so"}, {Kind::Directory, "h/bin"}}, "", "h/bin",
     "h/bin/../lib/server/libjvm.so"},
    // How the home is written.
    {"HomeWithTrailingSlash", {{Kind::Library, "h/lib/" CPU "/server/libjvm.so"}}, "", "h/",
     "h/lib/" CPU "/server/libjvm.so"},
    {"HomeEndingInBackslashGetsNoSlash", {{Kind::Library, "h\\libjvm.so"}}, "", "h\\", "h\\libjvm.so"},
    {"MissingHome", {}, "", "none", ""},
    // Ties.
    {"VmClientChosen",
     {{Kind::Library, "h/lib/" CPU "/client/libjvm.so"}, {Kind::Library, "h/lib/" CPU "/server/libjvm.so"}},
     "vm client", "h", "h/lib/" CPU "/client/libjvm.so"},
    {"VmServerChosen",
     {{Kind::Library, "h/lib/" CPU "/client/libjvm.so"}, {Kind::Library, "h/lib/" CPU "/server/libjvm.so"}},
     "vm server", "h", "h/lib/" CPU "/server/libjvm.so"},
    {"VmFromVariable", {{Kind::Library, "h/lib/client/libjvm.so"}, {Kind::Library, "h/lib/server/libjvm.so"}},
     "vm %JRETEST_VM%", "h", "h/lib/client/libjvm.so"},
    {"DirectBeatsVm", {{Kind::Library, "h/lib/" CPU "/libjvm.so"}, {Kind::Library, "h/lib/" CPU "/client/libjvm.so"}},
     "vm client", "h", "h/lib/" CPU "/libjvm.so"},
    {"VmBeatsScan",
     {{Kind::Library, "h/lib/" CPU "/aaa/libjvm.so"}, {Kind::Library, "h/lib/" CPU "/zzz/libjvm.so"},
      {Kind::Library, "h/lib/" CPU "/mine/libjvm.so"}},
     "vm mine", "h", "h/lib/" CPU "/mine/libjvm.so"},
    {"EarlierStepWins", {{Kind::Library, "h/lib/" CPU "/server/libjvm.so"}, {Kind::Library, "h/lib/server/libjvm.so"}},
     "", "h", "h/lib/" CPU "/server/libjvm.so"},
    {"MissingVmFallsBackToScan", {{Kind::Library, "h/lib/server/libjvm.so"}}, "vm client", "h",
     "h/lib/server/libjvm.so"},
    // Only real directories are scanned; the direct and vm probes follow links.
    {"LinkedDirectoryNotScanned", {{Kind::Library, "real/server/libjvm.so"}, {Kind::Link, "h/lib/linked", "../../real/server"}},
     "", "h", ""},
    {"LinkedDirectoryThroughVm", {{Kind::Library, "real/server/libjvm.so"}, {Kind::Link, "h/lib/linked", "../../real/server"}},
     "vm linked", "h", "h/lib/linked/libjvm.so"},
    // Libraries this process could not load are passed over.
    {"OtherClassSkipped", {{Kind::OtherClass, "h/lib/" CPU "/server/libjvm.so"}, {Kind::Library, "h/lib/server/libjvm.so"}},
     "", "h", "h/lib/server/libjvm.so"},
    {"OtherMachineSkipped", {{Kind::OtherMachine, "h/libjvm.so"}, {Kind::Library, "h/lib/server/libjvm.so"}}, "", "h",
     "h/lib/server/libjvm.so"},
    {"OtherClassThroughVmSkipped", {{Kind::OtherClass, "h/lib/server/libjvm.so"}}, "vm server", "h", ""},
    {"OnlyOtherClass", {{Kind::OtherClass, "h/lib/server/libjvm.so"}, {Kind::OtherClass, "h/lib/client/libjvm.so"}},
     "", "h", ""},
    // A file that is no ELF file is left for the loader to reject.
    {"NonElfFileTaken", {{Kind::Text, "h/lib/server/libjvm.so"}}, "", "h", "h/lib/server/libjvm.so"},
    // What other users could change is passed over: the library, the directories it lies in
    // up to the home, links resolved.
    {"LibraryWritableByAll", {{Kind::Text, "h/lib/server/libjvm.so"}, {Kind::OpenToAll, "h/lib/server/libjvm.so"}},
     "", "h", ""},
    {"DirectoryWritableByAll", {{Kind::Library, "h/lib/server/libjvm.so"}, {Kind::OpenToAll, "h/lib/server"}}, "", "h",
     ""},
    {"HomeWritableByAll", {{Kind::Library, "h/lib/server/libjvm.so"}, {Kind::OpenToAll, "h"}}, "", "h", ""},
    {"StickyDirectory", {{Kind::Library, "h/lib/server/libjvm.so"}, {Kind::Sticky, "h/lib"}}, "", "h", ""},
    {"AboveTheHomeNotChecked", {{Kind::Library, "top/h/lib/server/libjvm.so"}, {Kind::Sticky, "top"}}, "", "top/h",
     "top/h/lib/server/libjvm.so"},
    {"NextProbeTried", {{Kind::Text, "h/libjvm.so"}, {Kind::OpenToAll, "h/libjvm.so"}, {Kind::Library, "h/lib/server/libjvm.so"}},
     "", "h", "h/lib/server/libjvm.so"},
    {"LinkIntoOpenDirectory",
     {{Kind::Text, "pub/libjvm.so"}, {Kind::Sticky, "pub"}, {Kind::Link, "h/lib/server/libjvm.so", "../../../pub/libjvm.so"}},
     "", "h", ""},
    {"LinkedVmDirectoryInOpenDirectory",
     {{Kind::Text, "pub/server/libjvm.so"}, {Kind::Sticky, "pub"}, {Kind::Link, "h/lib/linked", "../../pub/server"}},
     "vm linked", "h", ""},
    // A link to a good runtime, held by a directory others may write: they could change the link.
    {"LinkHeldByOpenDirectory",
     {{Kind::Library, "real/server/libjvm.so"}, {Kind::Link, "h/lib/linked", "../../real/server"}, {Kind::OpenToAll, "h/lib"}},
     "vm linked", "h", ""},
    {"LinkedDirectoryBelowOpenDirectory",
     {{Kind::Library, "pub/x/libjvm.so"}, {Kind::Sticky, "pub"}, {Kind::Link, "h/lib/server", "../../pub/x"}}, "", "h", ""},
    {"OutsideTheHomeUpToWhatTheyShare",
     {{Kind::Library, "h/lib/server/libjvm.so"}, {Kind::Directory, "h/bin"}, {Kind::OpenToAll, "h/lib"}}, "", "h/bin",
     ""},
    {"OutsideTheHomeSharedDirectoryChecked",
     {{Kind::Library, "h/lib/server/libjvm.so"}, {Kind::Directory, "h/bin"}, {Kind::OpenToAll, "h"}}, "", "h/bin", ""},
    {"OwnGroupMayWrite", {{Kind::Library, "h/lib/server/libjvm.so"}, {Kind::OwnGroupWritable, "h/lib/server"}}, "", "h",
     "h/lib/server/libjvm.so"},
    {"OtherGroupMayWrite", {{Kind::Library, "h/lib/server/libjvm.so"}, {Kind::OtherGroupWritable, "h/lib/server"}}, "",
     "h", ""},
    {"LibraryOfAnotherUser", {{Kind::Text, "h/lib/server/libjvm.so"}, {Kind::OtherOwner, "h/lib/server/libjvm.so"}},
     "", "h", ""},
    {"DirectoryOfAnotherUser", {{Kind::Library, "h/lib/server/libjvm.so"}, {Kind::OtherOwner, "h/lib"}}, "", "h", ""},
};

class JvmLibraryLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(JvmLibraryLayout, FindsTheExpectedLibrary)
{
    const LayoutCase& layout = GetParam();
    if (NeedsRoot(layout.entries) && geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user or group";
    TempDir dir;
    for (const Entry& entry : layout.entries)
        Place(dir.Path(), entry);
    jretest::ScopedEnvironment environment;
    environment.Set("JRETEST_VM", "client");
    jretest::TestStore store(layout.settings, dir.Path() + "/", dir.Path() + "/");

    MyCString found = FindJvmLibrary(store.Get(), (dir / layout.home).c_str());

    const std::string expected = *layout.expected ? dir / layout.expected : "";
    EXPECT_EQ(std::string(found.c_str()), expected);
}

INSTANTIATE_TEST_SUITE_P(Layouts, JvmLibraryLayout, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// A vm value naming the test runtime's library directory relative to "/" reaches it from an
// empty home only when that home is the root directory.
TEST(JvmLibrary, EmptyHomeIsTheRootDirectory)
{
    const std::string vm = std::string(testsupport::kTestJavaHome).substr(1) + "/lib/server";
    jretest::TestStore store("vm " + vm, "/", "/");
    EXPECT_EQ(std::string(FindJvmLibrary(store.Get(), "").c_str()), "/" + vm + "/libjvm.so");
}

TEST(JvmLibrary, FindsTheTestRuntime)
{
    jretest::TestStore store("vm server", "/", "/");
    EXPECT_EQ(std::string(FindJvmLibrary(store.Get(), testsupport::kTestJavaHome).c_str()),
              std::string(testsupport::kTestJavaHome) + "/lib/server/libjvm.so");
}

}  // namespace
