/*
 * Carries calls from C++ into a running Java VM and runs C++ closures when Java calls back. A call
 * fetches its thread's JNI environment, looks up the caller's numeric handles, makes the JNI call,
 * turns a pending Java exception into a JavaError and stores an object result under a new handle.
 * In the other direction a closure waits in a table under an id; a Java NativeRunnable carries
 * that id and the address of the bridge's State, and its native method takes the closure out and
 * runs it. A process-wide registry of State addresses shows whether the bridge still exists.
 */
#include "engine/platform/JniBridge.h"

#include <jni.h>

#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace rebound {

// Java objects hold this struct's address as a plain number, so it must not move while the bridge
// lives.
struct JniBridge::State {
  JniBridge* owner = nullptr;
  JavaVM* vm = nullptr;
  ErrorSink onError;
  jclass classClass = nullptr;     // java.lang.Class (global)
  jmethodID forName = nullptr;     // Class.forName(String, boolean, ClassLoader)
  jobject loader = nullptr;        // the app's class loader (global)
  jclass runnableClass = nullptr;  // org.rebound.engine.NativeRunnable (global)
  jmethodID runnableCtor = nullptr;

  // Guards the two tables and their counters. It is never held across a Java method call or a
  // runnable's body, since either may come back into the bridge and lock it again. Where the
  // registry's mutex is needed too, that one is taken first.
  mutable std::mutex mu;
  std::unordered_map<uint64_t, jobject> refs;  // global references
  std::unordered_map<uint64_t, std::function<void(JavaBridge&)>> runnables;
  // Ids start at 1 because 0 is the null handle, and are never reused, so a stale handle is
  // recognised instead of naming a newer object.
  uint64_t nextRef = 1;
  uint64_t nextRunnable = 1;
};

namespace {

// The live bridges, by address, for NativeRunnable's process-wide native method.
std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}
// Read and changed only under RegistryMutex(). Keys are integers so that a number coming from Java
// can be looked up before it is ever treated as a pointer.
std::unordered_set<uintptr_t>& Registry() {
  static std::unordered_set<uintptr_t> r;
  return r;
}

// OpenJDK's jni.h has AttachCurrentThreadAsDaemon take a void**, Android's a JNIEnv**.
template <class Vm>
jint AttachAsDaemon(Vm* vm, JNIEnv** env) {
  // The test has to depend on the template parameter: only then is the branch that does not fit
  // this jni.h discarded instead of failing to compile.
  if constexpr (requires { vm->AttachCurrentThreadAsDaemon(env, nullptr); })
    return vm->AttachCurrentThreadAsDaemon(env, nullptr);
  else
    return vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(env), nullptr);
}

// A thread the VM does not know yet is attached on first use, as a daemon so that it does not hold
// up the VM's shutdown. Such a thread has no Java frame whose return would free its local
// references, which is why the code here deletes them by hand.
JNIEnv* EnvOf(JavaVM* vm) {
  JNIEnv* env = nullptr;
  const jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (rc == JNI_OK) return env;
  if (rc == JNI_EDETACHED && AttachAsDaemon(vm, &env) == JNI_OK) return env;
  throw JavaError("cannot get a JNI environment for this thread (code " + std::to_string(rc) + ")");
}

std::string FromJavaString(JNIEnv* env, jstring s) {
  if (!s) return "null";
  const char* chars = env->GetStringUTFChars(s, nullptr);
  if (!chars) {
    // A failed conversion leaves an exception pending; it is cleared so that the error being
    // described is the one reported.
    env->ExceptionClear();
    return "?";
  }
  std::string out(chars);
  env->ReleaseStringUTFChars(s, chars);
  return out;
}

// Turns a pending Java exception into a JavaError naming `what`.
void Check(JNIEnv* env, const std::string& what) {
  if (!env->ExceptionCheck()) return;
  jthrowable t = env->ExceptionOccurred();
  // Cleared before the lookups below, because most JNI functions must not be called while an
  // exception is pending.
  env->ExceptionClear();
  std::string text = "unknown exception";
  if (t) {
    jclass cls = env->GetObjectClass(t);
    jmethodID toString = env->GetMethodID(cls, "toString", "()Ljava/lang/String;");
    if (toString) {
      auto s = static_cast<jstring>(env->CallObjectMethod(t, toString));
      if (env->ExceptionCheck()) {
        // toString() is Java code and may throw as well; the text then stays "unknown exception".
        env->ExceptionClear();
      } else {
        text = FromJavaString(env, s);
      }
      if (s) env->DeleteLocalRef(s);
    } else {
      env->ExceptionClear();
    }
    env->DeleteLocalRef(cls);
    env->DeleteLocalRef(t);
  }
  throw JavaError(what + ": " + text);
}

// UTF-8 to UTF-16, ill-formed sequences becoming U+FFFD.
std::u16string ToUtf16(std::string_view s) {
  std::u16string out;
  // Enough for any input: one to three bytes give one unit, four bytes give two, and each
  // ill-formed byte gives one.
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    char32_t cp = 0xFFFD;
    // A sequence that fails a check below keeps these defaults, so one byte is replaced and
    // decoding resumes at the next. A cut-off E2 82 at the end gives two U+FFFD.
    size_t len = 1;
    auto cont = [&](size_t k) {
      return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    auto bits = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
    if (c < 0x80) {
      cp = c;
    } else if (c >= 0xC2 && c <= 0xDF && cont(1)) {
      cp = (static_cast<char32_t>(c & 0x1F) << 6) | bits(1);
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF && cont(1) && cont(2)) {
      // E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC. The range check then refuses overlong forms
      // (E0 80 80 gives 0) and encoded surrogates (ED A0 80 gives 0xD800).
      const char32_t v = (static_cast<char32_t>(c & 0x0F) << 12) | (bits(1) << 6) | bits(2);
      if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF)) {
        cp = v;
        len = 3;
      }
    } else if (c >= 0xF0 && c <= 0xF4 && cont(1) && cont(2) && cont(3)) {
      const char32_t v = (static_cast<char32_t>(c & 0x07) << 18) | (bits(1) << 12) | (bits(2) << 6) | bits(3);
      if (v >= 0x10000 && v <= 0x10FFFF) {
        cp = v;
        len = 4;
      }
    }
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600: its upper ten bits, 0x3D, give D83D and its lower ten, 0x200, give
      // DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

void JNICALL NativeRun(JNIEnv* /*env*/, jclass /*cls*/, jlong bridge, jlong id) {
  // Held while the body runs, so a bridge cannot be destroyed under it.
  std::lock_guard reg(RegistryMutex());
  const auto key = static_cast<uintptr_t>(bridge);
  // The bridge is gone, so its address must not be dereferenced; a late run does nothing.
  if (Registry().count(key) == 0) return;
  auto* s = reinterpret_cast<JniBridge::State*>(key);
  // Declared after the registry lock, so whatever the closure captured is destroyed while the
  // bridge is still alive.
  std::function<void(JavaBridge&)> body;
  {
    std::lock_guard lk(s->mu);
    auto it = s->runnables.find(static_cast<uint64_t>(id));
    if (it == s->runnables.end()) return;  // already run once
    body = std::move(it->second);
    // Taken out before it runs, so a second run() from Java, even one during the body, finds
    // nothing. The inner lock ends here, leaving the body free to use the bridge.
    s->runnables.erase(it);
  }
  // No C++ exception may unwind into the VM's frames, so both handlers end in the error sink.
  try {
    body(*s->owner);
  } catch (const std::exception& e) {
    s->onError(std::string("Java runnable failed: ") + e.what());
  } catch (...) {
    s->onError("Java runnable failed with an unknown exception");
  }
}

}  // namespace

namespace {
// Helpers that need the state; kept out of the class so the header stays JNI-free.
jobject Get(const JniBridge::State& s, JavaRef ref, const char* role) {
  // The null handle passes through as a Java null; callers that need an object test for it
  // themselves. The reference returned is used after the lock is dropped, so the handle must not
  // be released until the JNI call is over.
  if (!ref) return nullptr;
  std::lock_guard lk(s.mu);
  auto it = s.refs.find(ref.id);
  if (it == s.refs.end())
    throw JavaError(std::string("unknown or released Java handle ") + std::to_string(ref.id) + " passed as " +
                    role);
  return it->second;
}

// Takes over the local reference: it is deleted on success and on failure, and the caller must not
// use it afterwards. A null result takes no table entry and becomes JavaRef{}.
JavaRef Keep(JniBridge::State& s, JNIEnv* env, jobject local) {
  if (!local) return {};
  jobject global = env->NewGlobalRef(local);
  env->DeleteLocalRef(local);
  if (!global) throw JavaError("out of JNI global references");
  std::lock_guard lk(s.mu);
  const uint64_t id = s.nextRef++;
  s.refs.emplace(id, global);
  return JavaRef{id};
}

std::vector<jvalue> ToValues(const JniBridge::State& s, std::span<const JavaArg> args) {
  // Each jvalue is a union whose member is picked by the C++ type alone, without a look at the
  // signature. The caller must match them: int32_t for I, int64_t for J, bool for Z.
  std::vector<jvalue> out(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    const JavaArg& a = args[i];
    if (const auto* r = std::get_if<JavaRef>(&a)) {
      out[i].l = Get(s, *r, "an argument");
    } else if (const auto* v = std::get_if<int32_t>(&a)) {
      out[i].i = *v;
    } else if (const auto* l = std::get_if<int64_t>(&a)) {
      out[i].j = *l;
    } else {
      out[i].z = std::get<bool>(a) ? JNI_TRUE : JNI_FALSE;
    }
  }
  return out;
}

jclass ClassOf(const JniBridge::State& s, JavaRef cls, const char* role) {
  jobject c = Get(s, cls, role);
  // Unlike an argument, a class has no meaningful null, so it is refused before JNI sees it.
  if (!c) throw JavaError(std::string("null class passed as ") + role);
  return static_cast<jclass>(c);
}

// The method `name` of the object's class; the returned class is a local reference.
jmethodID MethodOf(JNIEnv* env, jobject obj, const std::string& name, const std::string& sig,
                   jclass* localClass) {
  *localClass = env->GetObjectClass(obj);
  jmethodID m = env->GetMethodID(*localClass, name.c_str(), sig.c_str());
  if (!m) {
    env->DeleteLocalRef(*localClass);
    *localClass = nullptr;
    // Throws with Java's own reason when an exception is pending; the line after it covers a
    // failed lookup that left none.
    Check(env, "no method " + name + sig);
    throw JavaError("no method " + name + sig);
  }
  return m;
}
}  // namespace

JniBridge::JniBridge(void* javaVm, ErrorSink onError) : s_(std::make_unique<State>()) {
  auto* vm = static_cast<JavaVM*>(javaVm);
  if (!vm) throw JavaError("JniBridge needs a Java VM");
  s_->owner = this;
  s_->vm = vm;
  s_->onError = onError ? std::move(onError)
                        : ErrorSink([](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); });
  JNIEnv* env = EnvOf(vm);
  jclass runnable = env->FindClass("org/rebound/engine/NativeRunnable");
  Check(env, "cannot find the engine class org.rebound.engine.NativeRunnable");
  jclass classClass = env->FindClass("java/lang/Class");
  Check(env, "cannot find java.lang.Class");
  jmethodID getLoader = env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
  Check(env, "no Class.getClassLoader");
  // Kept for FindClass: on a natively attached thread JNI's own lookup uses the system loader,
  // which on Android does not see the app's classes.
  jobject loader = env->CallObjectMethod(runnable, getLoader);
  Check(env, "Class.getClassLoader failed");
  s_->forName = env->GetStaticMethodID(classClass, "forName",
                                       "(Ljava/lang/String;ZLjava/lang/ClassLoader;)Ljava/lang/Class;");
  Check(env, "no Class.forName");
  s_->runnableCtor = env->GetMethodID(runnable, "<init>", "(JJ)V");
  Check(env, "no NativeRunnable(long, long) constructor");
  // The two longs are the State's address and the runnable's id, the same pair the constructor
  // looked up above receives.
  const JNINativeMethod natives[] = {
      {const_cast<char*>("nativeRun"), const_cast<char*>("(JJ)V"), reinterpret_cast<void*>(&NativeRun)}};
  env->RegisterNatives(runnable, natives, 1);
  Check(env, "cannot register NativeRunnable.nativeRun");
  // Global references are made only after every check has passed, because the destructor does not
  // run for a constructor that throws.
  s_->classClass = static_cast<jclass>(env->NewGlobalRef(classClass));
  s_->runnableClass = static_cast<jclass>(env->NewGlobalRef(runnable));
  s_->loader = loader ? env->NewGlobalRef(loader) : nullptr;
  env->DeleteLocalRef(runnable);
  env->DeleteLocalRef(classClass);
  if (loader) env->DeleteLocalRef(loader);
  std::lock_guard reg(RegistryMutex());
  // Last, so that a constructor that failed earlier leaves no address behind.
  Registry().insert(reinterpret_cast<uintptr_t>(s_.get()));
}

JniBridge::~JniBridge() {
  {
    // Waits for a body that is running and turns later runs away, before anything they use is torn
    // down. A body must therefore not destroy a bridge: it would wait for itself. Closures that
    // never ran are dropped with the State.
    std::lock_guard reg(RegistryMutex());
    Registry().erase(reinterpret_cast<uintptr_t>(s_.get()));
  }
  try {
    JNIEnv* env = EnvOf(s_->vm);
    std::lock_guard lk(s_->mu);
    for (auto& [id, ref] : s_->refs) env->DeleteGlobalRef(ref);
    if (s_->loader) env->DeleteGlobalRef(s_->loader);
    env->DeleteGlobalRef(s_->classClass);
    env->DeleteGlobalRef(s_->runnableClass);
  } catch (...) {  // no JNI environment any more: the VM reclaims its references itself
  }
}

JavaRef JniBridge::FindClass(std::string_view name) {
  JNIEnv* env = EnvOf(s_->vm);
  const std::u16string n16 = ToUtf16(name);
  jstring jname = env->NewString(reinterpret_cast<const jchar*>(n16.data()), static_cast<jsize>(n16.size()));
  Check(env, "cannot make a Java string");
  // JNI_TRUE asks for the class's static initialisers to run now, so an exception from them
  // surfaces in the check below.
  jobject cls = env->CallStaticObjectMethod(s_->classClass, s_->forName, jname, JNI_TRUE, s_->loader);
  env->DeleteLocalRef(jname);
  Check(env, "cannot open the Java class " + std::string(name));
  return Keep(*s_, env, cls);
}

JavaRef JniBridge::GetStaticObjectField(JavaRef cls, std::string_view name, std::string_view signature) {
  JNIEnv* env = EnvOf(s_->vm);
  jclass c = ClassOf(*s_, cls, "a class");
  const std::string n(name), sig(signature);
  jfieldID f = env->GetStaticFieldID(c, n.c_str(), sig.c_str());
  Check(env, "no static field " + n + " " + sig);
  jobject v = env->GetStaticObjectField(c, f);
  Check(env, "cannot read the static field " + n);
  return Keep(*s_, env, v);
}

int32_t JniBridge::GetStaticIntField(JavaRef cls, std::string_view name) {
  JNIEnv* env = EnvOf(s_->vm);
  jclass c = ClassOf(*s_, cls, "a class");
  const std::string n(name);
  // "I" matches a field declared int and nothing else; a short or boolean field is reported as
  // missing.
  jfieldID f = env->GetStaticFieldID(c, n.c_str(), "I");
  Check(env, "no static int field " + n);
  const jint v = env->GetStaticIntField(c, f);
  Check(env, "cannot read the static field " + n);
  return v;
}

JavaRef JniBridge::CallObjectMethod(JavaRef obj, std::string_view name, std::string_view signature,
                                    std::span<const JavaArg> args) {
  JNIEnv* env = EnvOf(s_->vm);
  jobject o = Get(*s_, obj, "the receiver");
  const std::string n(name), sig(signature);
  if (!o) throw JavaError("call of " + n + " on a null object");
  const std::vector<jvalue> values = ToValues(*s_, args);
  jclass local = nullptr;
  jmethodID m = MethodOf(env, o, n, sig, &local);
  jobject r = env->CallObjectMethodA(o, m, values.data());
  // Deleted before the check, which may throw and would skip it. JNI allows this call while an
  // exception is pending.
  env->DeleteLocalRef(local);
  Check(env, "call of " + n + " failed");
  return Keep(*s_, env, r);
}

JavaRef JniBridge::CallStaticObjectMethod(JavaRef cls, std::string_view name, std::string_view signature,
                                          std::span<const JavaArg> args) {
  JNIEnv* env = EnvOf(s_->vm);
  jclass c = ClassOf(*s_, cls, "a class");
  const std::string n(name), sig(signature);
  const std::vector<jvalue> values = ToValues(*s_, args);
  jmethodID m = env->GetStaticMethodID(c, n.c_str(), sig.c_str());
  Check(env, "no static method " + n + sig);
  jobject r = env->CallStaticObjectMethodA(c, m, values.data());
  Check(env, "call of " + n + " failed");
  return Keep(*s_, env, r);
}

void JniBridge::CallVoidMethod(JavaRef obj, std::string_view name, std::string_view signature,
                               std::span<const JavaArg> args) {
  JNIEnv* env = EnvOf(s_->vm);
  jobject o = Get(*s_, obj, "the receiver");
  const std::string n(name), sig(signature);
  if (!o) throw JavaError("call of " + n + " on a null object");
  const std::vector<jvalue> values = ToValues(*s_, args);
  jclass local = nullptr;
  jmethodID m = MethodOf(env, o, n, sig, &local);
  env->CallVoidMethodA(o, m, values.data());
  env->DeleteLocalRef(local);
  Check(env, "call of " + n + " failed");
}

JavaRef JniBridge::NewString(std::string_view utf8) {
  JNIEnv* env = EnvOf(s_->vm);
  const std::u16string s16 = ToUtf16(utf8);
  jstring s = env->NewString(reinterpret_cast<const jchar*>(s16.data()), static_cast<jsize>(s16.size()));
  Check(env, "cannot make a Java string");
  return Keep(*s_, env, s);
}

JavaRef JniBridge::NewRunnable(std::function<void(JavaBridge&)> body) {
  JNIEnv* env = EnvOf(s_->vm);
  uint64_t id = 0;
  {
    std::lock_guard lk(s_->mu);
    // The id goes into the Java object's constructor, so the closure is stored first. It stays
    // until Java runs it or the bridge ends; releasing the handle does not remove it. An empty
    // function is accepted here and reported to the error sink when run.
    id = s_->nextRunnable++;
    s_->runnables.emplace(id, std::move(body));
  }
  jobject r =
      env->NewObject(s_->runnableClass, s_->runnableCtor,
                     static_cast<jlong>(reinterpret_cast<uintptr_t>(s_.get())), static_cast<jlong>(id));
  try {
    Check(env, "cannot make a NativeRunnable");
  } catch (...) {
    std::lock_guard lk(s_->mu);
    // Without a Java object nothing could ever run this entry.
    s_->runnables.erase(id);
    throw;
  }
  return Keep(*s_, env, r);
}

void JniBridge::Release(JavaRef ref) {
  if (!ref) return;
  jobject global = nullptr;
  {
    std::lock_guard lk(s_->mu);
    auto it = s_->refs.find(ref.id);
    if (it == s_->refs.end())
      throw JavaError("release of an unknown or released Java handle " + std::to_string(ref.id));
    global = it->second;
    // Removed under the lock, so of two threads releasing one handle only one reaches the delete
    // and the other gets the JavaError.
    s_->refs.erase(it);
  }
  EnvOf(s_->vm)->DeleteGlobalRef(global);
}

size_t JniBridge::LiveHandleCount() const {
  std::lock_guard lk(s_->mu);
  // Counts handles given out and not yet released; the bridge's own references to its loader and
  // classes are not among them.
  return s_->refs.size();
}

size_t JniBridge::PendingRunnableCount() const {
  std::lock_guard lk(s_->mu);
  return s_->runnables.size();
}

}  // namespace rebound
