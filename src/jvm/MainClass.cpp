// Running the main class as the java command runs it: load the class, choose its main method
// by the runtime's own rules, build String[] from the argv setting values and the command line,
// and call it. An exception out of main, or out of the class's static initialiser, is left
// pending: detaching the thread hands it to the thread's uncaught-exception handler, which
// reports it as it would under the java command.
#include "jvm/ArgumentSplitter.h"
#include "jvm/JavaHost.h"
#include "jvm/JavaServices.h"
#include "jvm/JavaStrings.h"
#include "sys/Trace.h"

namespace {

// java.lang.reflect.Modifier
const jint kPublic = 0x0001;
const jint kPrivate = 0x0002;
const jint kStatic = 0x0008;
const jint kAbstract = 0x0400;

struct MainMethod {
    jmethodID id = nullptr;
    bool isStatic = true;
    bool takesArguments = true;
};

// False also when the class named is missing.
[[nodiscard]] bool IsInstanceOf(JNIEnv* env, jobject object, const char* className)
{
    jclass type = env->FindClass(className);
    if (!type) {
        CheckJavaException(env, false);
        return false;
    }
    bool is = env->IsInstanceOf(object, type);
    env->DeleteLocalRef(type);
    return is;
}

// After a failed FindClass: true when the class was found but its static initialiser threw.
// The exception stays pending either way.
[[nodiscard]] bool InitialiserFailed(JNIEnv* env)
{
    jthrowable exception = env->ExceptionOccurred();
    if (!exception)
        return false;
    env->ExceptionClear();
    // Any other LinkageError (NoClassDefFoundError above all) means the class could not be loaded.
    bool failed = IsInstanceOf(env, exception, "java/lang/ExceptionInInitializerError") ||
                  !IsInstanceOf(env, exception, "java/lang/LinkageError");
    env->Throw(exception);
    env->DeleteLocalRef(exception);
    return failed;
}

// kHostOk with the class in found; kHostClassNotFound (the exception described) when it cannot
// be loaded; kHostMainThrew (the exception pending) when its static initialiser threw.
[[nodiscard]] int LoadMainClass(JNIEnv* env, const char* name, jclass& found)
{
    MyCString slashed(name);
    for (int i = 0; i < slashed.GetLength(); ++i)
        if (slashed.GetData()[i] == '.')
            slashed.GetData()[i] = '/';
    // FindClass also initialises the class.
    found = env->FindClass(slashed.c_str());
    if (found)
        return kHostOk;
    if (InitialiserFailed(env))
        return kHostMainThrew;
    CheckJavaException(env, true);
    return kHostClassNotFound;
}

// object.name() for a method "()I"; false (the exception cleared) when it cannot be called.
[[nodiscard]] bool CallIntGetter(JNIEnv* env, jobject object, const char* name, jint& value)
{
    jclass type = env->GetObjectClass(object);
    jmethodID getter = type ? env->GetMethodID(type, name, "()I") : nullptr;
    value = getter ? env->CallIntMethod(object, getter) : 0;
    bool called = getter && !CheckJavaException(env, false);
    if (type)
        env->DeleteLocalRef(type);
    return called;
}

// The modifiers of owner, or of its method or constructor member; false when they cannot be
// read (the JVM is out of memory, say).
[[nodiscard]] bool ReadModifiers(JNIEnv* env, jclass owner, jmethodID member, bool isStatic, jint& modifiers)
{
    jobject reflected = member ? env->ToReflectedMethod(owner, member, isStatic) : owner;
    if (!reflected) {
        CheckJavaException(env, false);
        return false;
    }
    bool read = CallIntGetter(env, reflected, "getModifiers", modifiers);
    if (member)
        env->DeleteLocalRef(reflected);
    return read;
}

// Runtimes without a launch protocol of their own take only public static void main(String[]).
[[nodiscard]] bool FindPublicStaticMain(JNIEnv* env, jclass mainClass, MainMethod& main)
{
    main.id = env->GetStaticMethodID(mainClass, "main", "([Ljava/lang/String;)V");
    if (!main.id) {
        CheckJavaException(env, true);
        return false;
    }
    // Modifiers that cannot be read refuse nothing: the run then meets the JVM's trouble itself.
    jint modifiers = 0;
    return !ReadModifiers(env, mainClass, main.id, true, modifiers) || (modifiers & kPublic) != 0;
}

// An instance main needs an object made by a non-private constructor without arguments.
[[nodiscard]] bool IsInstantiable(JNIEnv* env, jclass mainClass)
{
    jint classModifiers = 0;
    if (!ReadModifiers(env, mainClass, nullptr, false, classModifiers) || (classModifiers & kAbstract))
        return false;
    jmethodID constructor = env->GetMethodID(mainClass, "<init>", "()V");
    if (!constructor) {
        CheckJavaException(env, false);
        return false;
    }
    jint modifiers = 0;
    return ReadModifiers(env, mainClass, constructor, false, modifiers) && (modifiers & kPrivate) == 0;
}

// The method the runtime's own launch protocol chooses (static or instance, with or without
// String[]), read from its java.lang.reflect.Method.
[[nodiscard]] bool UseChosenMethod(JNIEnv* env, jclass mainClass, jobject method, MainMethod& main)
{
    jint modifiers = 0;
    jint parameters = 0;
    if (!CallIntGetter(env, method, "getModifiers", modifiers) ||
        !CallIntGetter(env, method, "getParameterCount", parameters))
        return false;
    main.isStatic = (modifiers & kStatic) != 0;
    main.takesArguments = parameters == 1;
    main.id = env->FromReflectedMethod(method);
    return main.id && (main.isStatic || IsInstantiable(env, mainClass));
}

// The main method the runtime's java command would run; false (any exception described) when
// there is none it would accept.
[[nodiscard]] bool FindMainMethod(JNIEnv* env, jclass mainClass, MainMethod& main)
{
    // Runtimes that launch instance main methods and main() choose through this class.
    jclass finder = env->FindClass("jdk/internal/misc/MethodFinder");
    jmethodID find = finder ? env->GetStaticMethodID(finder, "findMainMethod",
                                                     "(Ljava/lang/Class;)Ljava/lang/reflect/Method;")
                            : nullptr;
    if (!find) {
        CheckJavaException(env, false);
        if (finder)
            env->DeleteLocalRef(finder);
        return FindPublicStaticMain(env, mainClass, main);
    }
    // MethodFinder.findMainMethod(mainClass)
    jobject method = env->CallStaticObjectMethod(finder, find, mainClass);
    bool found = !CheckJavaException(env, true) && method && UseChosenMethod(env, mainClass, method, main);
    if (method)
        env->DeleteLocalRef(method);
    env->DeleteLocalRef(finder);
    return found;
}

// kHostOk, or kHostMainThrew with the exception pending.
[[nodiscard]] int CallMain(JNIEnv* env, jclass mainClass, const MainMethod& main, jobjectArray args)
{
    jobject instance = nullptr;
    if (!main.isStatic) {
        // new MainClass()
        instance = env->NewObject(mainClass, env->GetMethodID(mainClass, "<init>", "()V"));
        if (!instance)
            return kHostMainThrew;
    }
    if (main.isStatic && main.takesArguments)
        env->CallStaticVoidMethod(mainClass, main.id, args);  // MainClass.main(args)
    else if (main.isStatic)
        env->CallStaticVoidMethod(mainClass, main.id);  // MainClass.main()
    else if (main.takesArguments)
        env->CallVoidMethod(instance, main.id, args);  // new MainClass().main(args)
    else
        env->CallVoidMethod(instance, main.id);  // new MainClass().main()
    if (instance)
        env->DeleteLocalRef(instance);
    return env->ExceptionCheck() ? kHostMainThrew : kHostOk;
}

}  // namespace

int CJavaHost::RunMainClass(const char* name, MyCStringArray& settingValues, int argc, char** argv)
{
    jclass mainClass = nullptr;
    int loaded = LoadMainClass(m_pEnv, name, mainClass);
    if (loaded != kHostOk)
        return loaded;
    MainMethod main;
    if (!FindMainMethod(m_pEnv, mainClass, main)) {
        m_pEnv->DeleteLocalRef(mainClass);
        return kHostMainMissing;
    }

    CBufferT<char*> tokens;
    int tokenCount = SplitArgumentValues(tokens, settingValues);
    Trace("main class %s with %d arguments", name, tokenCount + argc);
    jobjectArray args = BuildArgumentArray(tokenCount, tokens.GetData(), argc, argv);
    int result = args ? CallMain(m_pEnv, mainClass, main, args) : kHostMainThrew;
    if (args)
        m_pEnv->DeleteLocalRef(args);
    m_pEnv->DeleteLocalRef(mainClass);
    return result;
}

namespace {

// Sets array[index] from native text; false (exception pending) when the string could not be made.
[[nodiscard]] bool SetArgument(JNIEnv* env, jobjectArray array, int index, const char* text)
{
    jstring value = NewJavaStringFromNative(env, text);
    if (!value)
        return false;
    env->SetObjectArrayElement(array, index, value);
    env->DeleteLocalRef(value);
    return true;
}

}  // namespace

jobjectArray CJavaHost::BuildArgumentArray(int tokenCount, char** tokens, int argc, char** argv)
{
    jclass stringClass = m_pEnv->FindClass("java/lang/String");
    jobjectArray array = stringClass ? m_pEnv->NewObjectArray(tokenCount + argc, stringClass, nullptr) : nullptr;
    bool filled = array != nullptr;
    for (int i = 0; filled && i < tokenCount + argc; ++i)
        filled = SetArgument(m_pEnv, array, i, i < tokenCount ? tokens[i] : argv[i - tokenCount]);
    if (stringClass)
        m_pEnv->DeleteLocalRef(stringClass);
    if (filled)
        return array;
    // The JVM is out of memory; its exception stays pending, as one out of main would.
    if (array)
        m_pEnv->DeleteLocalRef(array);
    return nullptr;
}
