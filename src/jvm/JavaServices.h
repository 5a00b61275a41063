// Small services of the running JVM, and the orderly Java exit on SIGINT and SIGTERM.
#pragma once

#include <jni.h>

// Clears a pending Java exception; with describe, the JVM first prints it and its stack trace.
// True when an exception was pending.
bool CheckJavaException(JNIEnv* env, bool describe);
// Sets a system property from "name=value" (UTF-8; the first '=' splits, it is overwritten).
void SetSystemProperty(JNIEnv* env, char* text);
// System.exit(code); returns only when the exit did not happen.
void RequestJavaExit(JNIEnv* env, int code);

// Records the dispositions of SIGINT and SIGTERM before the JVM is created, so that
// InstallSignalHandlers can tell which of them the JVM took.
void NoteSignalDispositions();
// Installs OnTerminateSignal for those of SIGINT and SIGTERM that the JVM took (none under -Xrs,
// none that were ignored when the process started) and starts the watcher thread that does the
// Java work for it: System.exit(128 + signal). Without a watcher thread the dispositions are left alone.
void InstallSignalHandlers();
// The handler: only async-signal-safe work; wakes the watcher thread.
void OnTerminateSignal(int signal);
// Called before the JVM is destroyed: from then on a signal goes to the disposition saved at
// installation instead of calling into the JVM.
void ForgetJavaVM();
// Puts back the dispositions saved by InstallSignalHandlers and ends the watcher thread. False
// when the watcher was inside the JVM, where it may stay: the JVM library must then stay loaded.
// Safe to repeat.
[[nodiscard]] bool RestoreSignalHandlers();
