// SIGINT and SIGTERM end the process through System.exit(128 + signal), as they end a program
// that the java command runs. Calling into the JVM is not async-signal-safe, so the handler only
// records the signal and wakes a watcher thread, which does the Java work.
//
// The watcher attaches to the JVM as a daemon, so DestroyJavaVM never waits for it. Once the
// launcher begins to destroy the JVM, the watcher no longer calls into it: a signal then goes
// to the JVM's own handler, which is made for every phase of the JVM's end. A System.exit
// begun just before may never return; the teardown then leaves the watcher where it is
// instead of waiting for it, and the JVM library stays loaded.
#include "jvm/JavaHost.h"
#include "jvm/JavaServices.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <pthread.h>
#include <semaphore.h>

namespace {

const int kWatchedSignals[] = {SIGINT, SIGTERM};
const int kWatchedCount = 2;
// The handler touches only these flags, the signal information and sem_post.
static_assert(std::atomic<bool>::is_always_lock_free);

struct SignalWatcher {
    struct sigaction beforeJvm[kWatchedCount];  // dispositions before the JVM was created
    struct sigaction previous[kWatchedCount];   // dispositions in force at installation
    bool ours[kWatchedCount];                   // our handler was installed for the signal
    siginfo_t info[kWatchedCount];              // the signal's last delivery, for chaining
    std::atomic<bool> pending[kWatchedCount];   // set by the handler, taken by the watcher
    std::atomic<bool> stopping{false};
    sem_t wake;
    pthread_t thread;
    bool running = false;
    // The JVM the watcher may still call into, and whether it is calling into it now.
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    JavaVM* jvm = nullptr;
    bool inJvm = false;
};

SignalWatcher watcher;

[[nodiscard]] int IndexOf(int signal)
{
    for (int i = 0; i < kWatchedCount; ++i)
        if (kWatchedSignals[i] == signal)
            return i;
    return -1;
}

// The JVM to call, marked as in use; null once the JVM is gone.
[[nodiscard]] JavaVM* EnterJvm()
{
    pthread_mutex_lock(&watcher.lock);
    JavaVM* jvm = watcher.jvm;
    watcher.inJvm = jvm != nullptr;
    pthread_mutex_unlock(&watcher.lock);
    return jvm;
}

void LeaveJvm()
{
    pthread_mutex_lock(&watcher.lock);
    watcher.inJvm = false;
    pthread_mutex_unlock(&watcher.lock);
}

// Returns only when the exit did not happen.
void ExitJava(JavaVM* jvm, int signal)
{
    JNIEnv* env = nullptr;
    char name[] = "signal watcher";
    JavaVMAttachArgs args{JNI_VERSION_1_2, name, nullptr};
    if (jvm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), &args) != JNI_OK)
        return;
    if (env)
        RequestJavaExit(env, 128 + signal);
    jvm->DetachCurrentThread();
}

// SIG_ERR, SIG_DFL, SIG_IGN and SIG_HOLD are dispositions, not functions, whatever the flags.
[[nodiscard]] bool IsFunction(void* handler)
{
    intptr_t value = reinterpret_cast<intptr_t>(handler);
    return value < -1 || value > 4;
}

// Reached only when the Java exit did not happen.
void ChainPrevious(int index)
{
    const struct sigaction& previous = watcher.previous[index];
    int signal = kWatchedSignals[index];
    if (previous.sa_flags & SA_SIGINFO) {
        if (IsFunction(reinterpret_cast<void*>(previous.sa_sigaction)))
            previous.sa_sigaction(signal, &watcher.info[index], nullptr);
    } else if (IsFunction(reinterpret_cast<void*>(previous.sa_handler))) {
        previous.sa_handler(signal);
    }
}

void HandleSignal(int index)
{
    if (JavaVM* jvm = EnterJvm()) {
        ExitJava(jvm, kWatchedSignals[index]);
        LeaveJvm();
    }
    ChainPrevious(index);
}

void* WatchSignals(void*)
{
    for (;;) {
        while (sem_wait(&watcher.wake) != 0) {
        }
        // A signal that came before the stop request is still handled.
        for (int i = 0; i < kWatchedCount; ++i) {
            if (watcher.pending[i].exchange(false))
                HandleSignal(i);
        }
        if (watcher.stopping.load())
            return nullptr;
    }
}

[[nodiscard]] bool StartWatcher(JavaVM* jvm)
{
    if (sem_init(&watcher.wake, 0, 0) != 0)
        return false;
    watcher.stopping.store(false);
    for (auto& flag : watcher.pending)
        flag.store(false);
    watcher.jvm = jvm;
    if (pthread_create(&watcher.thread, nullptr, WatchSignals, nullptr) != 0) {
        watcher.jvm = nullptr;
        sem_destroy(&watcher.wake);
        return false;
    }
    return true;
}

// False when the watcher is inside the JVM, where it may stay for good: it is then left running.
[[nodiscard]] bool StopWatcher()
{
    pthread_mutex_lock(&watcher.lock);
    bool inJvm = watcher.inJvm;
    watcher.jvm = nullptr;
    pthread_mutex_unlock(&watcher.lock);
    if (inJvm) {
        pthread_detach(watcher.thread);
        return false;
    }
    watcher.stopping.store(true);
    sem_post(&watcher.wake);
    pthread_join(watcher.thread, nullptr);
    sem_destroy(&watcher.wake);
    return true;
}

void OnTerminateSignalWithInfo(int signal, siginfo_t* info, void*)
{
    int index = IndexOf(signal);
    if (index >= 0 && info)
        watcher.info[index] = *info;
    OnTerminateSignal(signal);
}

// The JVM takes these signals unless they were ignored when it started (nohup, `trap '' INT`)
// or it runs with -Xrs; the launcher takes over exactly those it took.
[[nodiscard]] bool JvmTookSignal(int index)
{
    struct sigaction current;
    sigaction(kWatchedSignals[index], nullptr, &current);
    return current.sa_handler != watcher.beforeJvm[index].sa_handler;
}

}  // namespace

void NoteSignalDispositions()
{
    for (int i = 0; i < kWatchedCount; ++i)
        sigaction(kWatchedSignals[i], nullptr, &watcher.beforeJvm[i]);
}

void OnTerminateSignal(int signal)
{
    int index = IndexOf(signal);
    if (index < 0)
        return;
    watcher.pending[index].store(true);
    sem_post(&watcher.wake);
}

void InstallSignalHandlers()
{
    bool take[kWatchedCount];
    bool any = false;
    for (int i = 0; i < kWatchedCount; ++i) {
        take[i] = JvmTookSignal(i);
        any = any || take[i];
    }
    if (watcher.running || !any || !StartWatcher(phost ? phost->m_pJvm : nullptr))
        return;
    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_sigaction = OnTerminateSignalWithInfo;
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kWatchedCount; ++i) {
        watcher.ours[i] = take[i];
        if (take[i])
            sigaction(kWatchedSignals[i], &action, &watcher.previous[i]);
    }
    watcher.running = true;
}

void ForgetJavaVM()
{
    pthread_mutex_lock(&watcher.lock);
    watcher.jvm = nullptr;
    pthread_mutex_unlock(&watcher.lock);
}

bool RestoreSignalHandlers()
{
    if (!watcher.running)
        return true;
    watcher.running = false;
    for (int i = 0; i < kWatchedCount; ++i) {
        if (watcher.ours[i])
            sigaction(kWatchedSignals[i], &watcher.previous[i], nullptr);
        watcher.ours[i] = false;
    }
    return StopWatcher();
}
