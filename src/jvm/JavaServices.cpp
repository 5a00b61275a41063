/*
 * Short JNI calls into java.lang.System: setting a property, requesting an exit and reading
 * java.version. Each call looks up System and its method again, clears any exception it raised and
 * deletes every local reference it made, so no exception is left pending for the caller.
 * CheckJavaException is the shared way to test for an exception and clear it.
 */
#include "jvm/JavaServices.h"

#include "jvm/JavaHost.h"
#include "jvm/JavaStrings.h"

#include <cstring>

bool CheckJavaException(JNIEnv* env, bool describe)
{
    // ExceptionOccurred gives a new local reference, which is deleted after the clear.
    jthrowable exception = env->ExceptionOccurred();
    if (!exception)
        return false;
    if (describe)
        env->ExceptionDescribe();
    env->ExceptionClear();
    env->DeleteLocalRef(exception);
    return true;
}

namespace {

void DeleteLocalRefs(JNIEnv* env, jobject first, jobject second, jobject third)
{
    // Null entries are skipped, so callers can pass whatever their lookups returned.
    jobject refs[] = {first, second, third};
    for (jobject ref : refs)
        if (ref)
            env->DeleteLocalRef(ref);
}

// A static method of java/lang/System, with the class in system; null (the exception cleared,
// system null) when either is missing.
jmethodID FindSystemMethod(JNIEnv* env, const char* name, const char* signature, jclass& system)
{
    // When the class is missing, GetStaticMethodID is not called at all; a missing method also
    // deletes the class reference.
    system = env->FindClass("java/lang/System");
    jmethodID method = system ? env->GetStaticMethodID(system, name, signature) : nullptr;
    if (!method) {
        CheckJavaException(env, false);
        DeleteLocalRefs(env, system, nullptr, nullptr);
        system = nullptr;
    }
    return method;
}

}  // namespace

void SetSystemProperty(JNIEnv* env, char* text)
{
    // With "a=b=c" the name is "a" and the value is "b=c"; with no '=' the value is the empty text
    // at the name's terminator.
    char* value = strchr(text, '=');
    if (value)
        *value++ = 0;
    else
        value = text + strlen(text);

    jclass system = nullptr;
    jmethodID setProperty = FindSystemMethod(env, "setProperty",
        "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", system);
    if (!setProperty)
        return;
    jstring name = NewJavaStringFromUtf8(env, text);
    // If the name could not be made, javaValue stays null and setProperty is skipped.
    jstring javaValue = name ? NewJavaStringFromUtf8(env, value) : nullptr;
    if (javaValue) {
        // System.setProperty(name, value); an empty name throws and is cleared below.
        jobject previous = env->CallStaticObjectMethod(system, setProperty, name, javaValue);
        DeleteLocalRefs(env, previous, nullptr, nullptr);
    }
    // The exception is cleared whichever step raised it: building a string or calling setProperty.
    CheckJavaException(env, false);
    DeleteLocalRefs(env, javaValue, name, system);
}

void RequestJavaExit(JNIEnv* env, int code)
{
    jclass system = nullptr;
    jmethodID exit = FindSystemMethod(env, "exit", "(I)V", system);
    if (!exit)
        return;
    env->CallStaticVoidMethod(system, exit, code);  // System.exit(code)
    // Reached only when System.exit returned or threw; the exception is cleared.
    CheckJavaException(env, false);
    DeleteLocalRefs(env, system, nullptr, nullptr);
}

bool CJavaHost::QueryJavaVersion(MyCString& version)
{
    if (!m_pEnv)
        return false;
    jclass system = nullptr;
    jmethodID getProperty = FindSystemMethod(m_pEnv, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;", system);
    if (!getProperty)
        return false;
    jstring key = m_pEnv->NewStringUTF("java.version");
    // System.getProperty("java.version")
    jobject value = key ? m_pEnv->CallStaticObjectMethod(system, getProperty, key) : nullptr;
    // Checked before the value is read: JNI allows no other call while an exception is pending.
    if (!CheckJavaException(m_pEnv, false) && value)
        NativeFromJavaString(m_pEnv, static_cast<jstring>(value), version);
    DeleteLocalRefs(m_pEnv, value, key, system);
    // True means the JVM was asked. version is left unchanged when the property is null or the
    // call threw.
    return true;
}
