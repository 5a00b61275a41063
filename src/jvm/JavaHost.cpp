/*
 * The host's JVM life cycle. LoadJavaVM loads the library, hands the collected options to
 * JNI_CreateJavaVM and keeps the library handle, the JavaVM and the JNIEnv. EndJavaVM detaches the
 * current thread and destroys the JVM. UnloadJavaVM ends the JVM, then frees the library only when
 * RestoreSignalHandlers reports that nothing may still run inside it. The destructor repeats that
 * teardown and releases the option storage.
 */
#include "jvm/JavaHost.h"

#include "jvm/JavaServices.h"
#include "sys/SharedLibrary.h"
#include "sys/Trace.h"

#include <cstdio>
#include <dlfcn.h>

CJavaHost* phost = nullptr;

namespace {

using CreateJavaVMFunction = jint(JNICALL*)(JavaVM**, void**, void*);

}  // namespace

CJavaHost::~CJavaHost()
{
    UnloadJavaVM();
    // The pool that holds the option text is freed before the offsets, in the same order
    // LoadJavaVM uses.
    m_Options.m_bufPool.Free();
    m_Options.Free();
}

void CJavaHost::AddOption(const char* text)
{
    m_Options.Add(text);
}

int CJavaHost::LoadJavaVM(const char* libraryPath)
{
    Trace("loading %s", libraryPath);
    m_pLibrary = LoadSharedLibrary(libraryPath);
    if (!m_pLibrary) {
        // dlerror may give no text, and then the library path is printed instead.
        const char* reason = dlerror();
        fprintf(stderr, "%s\n", reason ? reason : libraryPath);
        return kHostLibraryInvalid;
    }
    auto create = reinterpret_cast<CreateJavaVMFunction>(GetLibrarySymbol(m_pLibrary, "JNI_CreateJavaVM"));
    if (!create) {
        Trace("%s has no JNI_CreateJavaVM", libraryPath);
        return kHostLibraryInvalid;
    }

    int count = m_Options.GetSize();
    CBufferT<JavaVMOption> options;
    options.SetLength(count);
    for (int i = 0; i < count; ++i) {
        // optionString points into m_Options, so the option storage must stay until create
        // returns; it is freed only after that call.
        options.GetData()[i] = JavaVMOption{m_Options.GetAt(i), nullptr};
        Trace("JVM option %d: %s", i + 1, m_Options.GetAt(i));
    }
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_2;
    args.nOptions = count;
    args.options = options.GetData();
    args.ignoreUnrecognized = JNI_TRUE;

    // This must come before create, so that the handlers the JVM installs can later be told apart
    // from the earlier dispositions.
    NoteSignalDispositions();
    JavaVM* jvm = nullptr;
    jint created = create(&jvm, reinterpret_cast<void**>(&m_pEnv), &args);
    m_Options.m_bufPool.Free();
    m_Options.Free();
    Trace("JNI_CreateJavaVM returned %d", static_cast<int>(created));
    if (created != JNI_OK)
        return kHostCreateFailed;
    m_pJvm = jvm;
    return kHostOk;
}

void CJavaHost::EndJavaVM()
{
    if (!m_pJvm)
        return;
    // Done before DestroyJavaVM, so a signal that arrives during teardown goes to the saved
    // disposition and not into a JVM being destroyed.
    ForgetJavaVM();
    m_pJvm->DetachCurrentThread();
    m_pJvm->DestroyJavaVM();
    m_pJvm = nullptr;
    m_pEnv = nullptr;
}

void CJavaHost::UnloadJavaVM()
{
    EndJavaVM();
    // The saved dispositions may be handlers inside the JVM library, and a signal watcher may
    // still be inside it: then it stays loaded.
    bool unused = RestoreSignalHandlers();
    if (m_pLibrary && unused)
        FreeSharedLibrary(m_pLibrary);
    // The handle is cleared even when the library stays loaded, so a repeated call never frees it.
    m_pLibrary = nullptr;
}
