/*
 * Chooses a stack size from the JVM options, then runs the host's body on a new thread of that
 * size and ends the JVM on that same thread. When no thread can be started, the body and EndJavaVM
 * run on the calling thread instead. A JavaThreadRun on the caller's stack carries the host, body
 * and context in, and the result back.
 */
#include "jvm/JavaThread.h"

#include "jvm/JavaHost.h"
#include "sys/Threads.h"
#include "sys/Trace.h"

#include <cstdint>
#include <cstring>

namespace {

// "digits[kmgt]" (either case) in bytes; false for anything else, or when it overflows.
[[nodiscard]] bool ParseSize(const char* text, uint64_t& bytes)
{
    uint64_t value = 0;
    const char* p = text;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // This keeps value * 10 + 9 within 64 bits, so a digit string of any length either fits or
        // is refused.
        if (value > (UINT64_MAX - 9) / 10)
            return false;
        value = value * 10 + static_cast<uint64_t>(*p - '0');
    }
    if (p == text)
        return false;
    int shift = 0;
    if (*p) {
        const char* units = strchr("kKmMgGtT", *p);
        // Only one unit letter is allowed, and only at the end, so "1kb" and "k" are refused.
        if (!units || p[1])
            return false;
        // Letters come in case pairs, so halving the index maps k/K to 10, m/M to 20, g/G to 30
        // and t/T to 40. For example, "512k" gives 512 << 10 = 524288.
        shift = 10 * (1 + static_cast<int>(units - "kKmMgGtT") / 2);
    }
    // The shift is refused when it would push set bits out of the value.
    if (shift && value > (UINT64_MAX >> shift))
        return false;
    bytes = value << shift;
    return true;
}

// The size an option asks for, or false when it is no stack size option.
[[nodiscard]] bool StackSizeOption(const char* option, uint64_t& bytes)
{
    const char kXss[] = "-Xss";
    const char kThreadStackSize[] = "-XX:ThreadStackSize=";
    if (strncmp(option, kXss, sizeof(kXss) - 1) == 0)
        return ParseSize(option + sizeof(kXss) - 1, bytes);
    uint64_t kib = 0;
    // The KiB count is checked again before shifting: "-XX:ThreadStackSize=1024" gives 1024 << 10
    // = 1048576 bytes.
    if (strncmp(option, kThreadStackSize, sizeof(kThreadStackSize) - 1) != 0 ||
        !ParseSize(option + sizeof(kThreadStackSize) - 1, kib) || kib > (UINT64_MAX >> 10))
        return false;
    bytes = kib << 10;
    return true;
}

struct JavaThreadRun {
    CJavaHost* host;
    int (*body)(void*);
    void* context;
    int result;
};

void* RunJavaThread(void* argument)
{
    auto* run = static_cast<JavaThreadRun*>(argument);
    run->result = run->body(run->context);
    run->host->EndJavaVM();
    return nullptr;
}

}  // namespace

size_t JavaThreadStackSize(const MyCStringArray& options)
{
    uint64_t asked = 0;
    bool given = false;
    for (int i = 0; i < options.GetSize(); ++i) {
        uint64_t bytes = 0;
        if (StackSizeOption(options.GetAt(i), bytes)) {
            // A later stack option replaces an earlier one, so the last one wins.
            asked = bytes;
            given = true;
        }
    }
    // A size of zero, or one larger than size_t can hold, falls back to the default below.
    if (given && asked > 0 && asked <= SIZE_MAX)
        return static_cast<size_t>(asked);
    size_t initial = InitialThreadStackLimit();
    const size_t least = 1u << 20;
    // An 8 MiB initial limit gives 8 MiB; a 512 KiB limit is raised to 1 MiB.
    return initial > least ? initial : least;
}

int CJavaHost::RunOnJavaThread(int (*body)(void*), void* context)
{
    JavaThreadRun run{this, body, context, 0};
    size_t stack = JavaThreadStackSize(m_Options);
    Trace("main thread stack %zu bytes", stack);
    if (!RunOnNewThread(stack, RunJavaThread, &run)) {
        Trace("no thread for main: it runs on the initial thread");
        // Running in place keeps the same order: the body first, then EndJavaVM.
        RunJavaThread(&run);
    }
    return run.result;
}
