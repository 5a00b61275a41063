#include "jre/JavaHomeQuery.h"

#include "jre/PathText.h"
#include "sys/ChildProcess.h"
#include "sys/Trace.h"

#include <cstring>
#include <unistd.h>

namespace {

// Set for the command asked: a launcher among what it starts must not ask again, or a script
// that starts a generated executable would start questions without end.
const char kAskingVariable[] = "LAUNCHER_ASKING_JAVA_HOME";
const char kHomeKey[] = "java.home = ";
// A runtime answers within a second; a command that takes longer is not waited for.
constexpr int kAnswerSeconds = 5;
// The properties take a few kilobytes.
constexpr int kOutputLimit = 65536;

// Fills environment with this process's environment and the asking mark, ending with null.
void MakeQuestionEnvironment(MyCString& mark, CBufferT<char*>& environment)
{
    for (char** entry = environ; *entry; ++entry)
        environment.Append(entry, 1);
    char* const ending[] = {mark.GetData(), nullptr};
    environment.Append(ending, 2);
}

// Runs the command; its output, and false when it could not be started.
bool RunQuestion(const char* command, MyCString& output)
{
    const char* const argv[] = {command, "-XshowSettings:properties", "-version", nullptr};
    MyCString mark = Concatenate(kAskingVariable, "=1");
    CBufferT<char*> environment;
    MakeQuestionEnvironment(mark, environment);
    output.SetLength(kOutputLimit);
    ChildRun run = RunForOutput(argv, environment.GetData(), kAnswerSeconds, output.GetData(), kOutputLimit);
    output.SetLength(static_cast<int>(run.length));
    if (!run.started)
        Trace("runtime s: %s cannot be run: %s", command, strerror(run.error));
    else if (run.timedOut)
        Trace("runtime s: %s did not end within %d seconds and was stopped", command, kAnswerSeconds);
    return run.started;
}

}  // namespace

MyCString AskJavaHome(const char* command)
{
    if (getenv(kAskingVariable)) {
        Trace("runtime s: %s is not asked for its Java home: this launch was started by such a question", command);
        return MyCString();
    }
    Trace("runtime s: asking %s for its Java home", command);
    MyCString output;
    if (!RunQuestion(command, output))
        return MyCString();
    MyCString home = ParseJavaHome(output.c_str());
    if (home.IsEmpty())
        Trace("runtime s: %s named no Java home", command);
    else
        Trace("runtime s: %s names the Java home %s", command, home.c_str());
    return home;
}

MyCString ParseJavaHome(const char* output)
{
    for (const char* line = output; *line;) {
        const char* end = strchr(line, '\n');
        if (!end)
            end = line + strlen(line);
        const char* key = line + strspn(line, " \t");
        if (strncmp(key, kHomeKey, sizeof kHomeKey - 1) == 0) {
            const char* value = key + sizeof kHomeKey - 1;
            int length = static_cast<int>(end - value);
            if (length > 0 && value[length - 1] == '\r')
                --length;
            return *value == '/' ? MyCString(value, length) : MyCString();
        }
        line = *end ? end + 1 : end;
    }
    return MyCString();
}
