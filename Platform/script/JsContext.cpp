// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/script/JsContext.h"

#include <JavaScriptCore/JavaScript.h>

#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <thread>

// Exported by the library but declared only in its private header.
extern "C" {
// Wraps the JavaScriptCore C API so that C++ can run scripts, hold their values and offer native
// functions to them. A context and its values share one State, which owns the engine objects and
// lives until the last of them goes. Data passed to the engine is converted by toEngine, and
// results come back through wrap, which protects them from the collector. An exception from a call
// made through a context or value is kept in State as pending and stays until it is replaced or
// cleared, while one raised inside a native callback is thrown back into the script.
typedef bool (*JSShouldTerminateCallback)(JSContextRef ctx, void* context);
JS_EXPORT void JSContextGroupSetExecutionTimeLimit(JSContextGroupRef group, double limit,
                                                   JSShouldTerminateCallback callback, void* context);
JS_EXPORT void JSContextGroupClearExecutionTimeLimit(JSContextGroupRef group);
}

namespace nv::platform {

namespace {

// A JavaScript string made from a QString, released at the end of its scope.
class JsString {
 public:
  // The explicit length keeps embedded null characters in the string.
  explicit JsString(const QString& text)
      : ref_(JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(text.utf16()), size_t(text.size()))) {}
  ~JsString() { JSStringRelease(ref_); }
  // A copy would release the same engine string twice.
  JsString(const JsString&) = delete;
  JsString& operator=(const JsString&) = delete;
  JSStringRef get() const { return ref_; }

 private:
  JSStringRef ref_;
};

// JavaScript's ToString of `value`; empty when it throws.
QString convertToString(JSContextRef context, JSValueRef value, JSValueRef* exception) {
  // Converting an object can run script code, which may throw; the result is then null and
  // `exception`, if given, receives the error.
  JSStringRef string = JSValueToStringCopy(context, value, exception);
  if (!string) return {};
  QString text(reinterpret_cast<const QChar*>(JSStringGetCharactersPtr(string)), qsizetype(JSStringGetLength(string)));
  JSStringRelease(string);
  return text;
}

}  // namespace

namespace jscontext {

// Shared by a context and its values; released with the last of them.
struct State {
  JSContextGroupRef group = nullptr;
  JSGlobalContextRef context = nullptr;
  // Made by the first installFunction and shared by the later ones.
  JSClassRef functionClass = nullptr;
  JSValueRef pending = nullptr;  // protected while held
  // The thread now using the context; a default id means none.
  std::atomic<std::thread::id> user{};

  // The pending value goes first because unprotecting it needs the context, and the context goes
  // before its group.
  ~State() {
    if (pending) JSValueUnprotect(context, pending);
    JSGlobalContextRelease(context);
    JSContextGroupRelease(group);
    if (functionClass) JSClassRelease(functionClass);
  }

  // Marks the context in use by this thread for the scope; a second thread
  // meanwhile is a misuse. Nested uses from native functions are fine.
  class Use {
   public:
    explicit Use(State& state) : state_(state) {
      const std::thread::id me = std::this_thread::get_id();
      std::thread::id none;
      // A nested use leaves owns_ false, so its destructor does not clear the mark while the outer
      // use still runs.
      if (state.user.load() == me) return;
      owns_ = state.user.compare_exchange_strong(none, me);
      Q_ASSERT_X(owns_, "JsContext", "a context is used by one thread at a time");
    }
    ~Use() {
      if (owns_) state_.user.store(std::thread::id());
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    State& state_;
    bool owns_ = false;
  };

  // Keeps the exception of an engine call as the pending one.
  void take(JSValueRef exception) {
    // A call without an exception leaves an earlier pending one in place, so success does not
    // clear it. A new exception replaces the old.
    if (!exception) return;
    if (pending) JSValueUnprotect(context, pending);
    JSValueProtect(context, exception);
    pending = exception;
  }

  // A null value, the mark of a failed call, becomes undefined, so a JsValue with a state has a
  // value to protect.
  JsValue wrap(const std::shared_ptr<State>& self, JSValueRef value) {
    return JsValue(self, value ? value : JSValueMakeUndefined(context));
  }

  // The result is not protected; a caller that stores it outside the stack must protect it, as
  // callFunction does.
  JSValueRef toEngine(const JsData& data) {
    return std::visit(
        [this](const auto& value) -> JSValueRef {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, std::monostate>) {
            return JSValueMakeUndefined(context);
          } else if constexpr (std::is_same_v<T, QString>) {
            const JsString string(value);
            return JSValueMakeString(context, string.get());
          } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
            return JSValueMakeNull(context);
          } else if constexpr (std::is_same_v<T, double>) {
            return JSValueMakeNumber(context, value);
          } else if constexpr (std::is_same_v<T, bool>) {
            return JSValueMakeBoolean(context, value);
          } else {
            // Engine values belong to their context, so one from another State must not be passed
            // in. A default-made JsValue has no value and becomes undefined.
            Q_ASSERT_X(!value.state_ || value.state_.get() == this, "JsContext", "a value of another context");
            return value.value_ ? value.value_ : JSValueMakeUndefined(context);
          }
        },
        data.data_);
  }

  // Looks the constructor up by name on the global object, so that a script sees a real TypeError,
  // for instance. Where that lookup or construction fails, a plain Error with the same message
  // stands in, and the failure itself is dropped.
  JSValueRef makeError(const char* constructor, const QString& message) {
    const JsString name(QString::fromLatin1(constructor));
    JSValueRef exception = nullptr;
    JSValueRef type = JSObjectGetProperty(context, JSContextGetGlobalObject(context), name.get(), &exception);
    const JsString text(message);
    JSValueRef argument = JSValueMakeString(context, text.get());
    if (!exception && JSValueIsObject(context, type)) {
      JSObjectRef made =
          JSObjectCallAsConstructor(context, JSValueToObject(context, type, nullptr), 1, &argument, &exception);
      if (made && !exception) return made;
    }
    return JSObjectMakeError(context, 1, &argument, nullptr);
  }

  // Returns null on failure with the error already pending; wrap then turns the null into
  // undefined. A null `self` makes the global object `this`.
  JSValueRef callFunction(JSValueRef function, JSObjectRef self, const std::vector<JsData>& arguments,
                          const QString& what) {
    // The object test comes first because undefined and null cannot be converted to an object.
    if (!JSValueIsObject(context, function) ||
        !JSObjectIsFunction(context, JSValueToObject(context, function, nullptr))) {
      // For a missing method "run" the message reads "run is not a function".
      take(makeError("TypeError", what + QStringLiteral(" is not a function")));
      return nullptr;
    }
    // Protected while held: the collector does not scan the vector's buffer.
    std::vector<JSValueRef> values;
    values.reserve(arguments.size());
    for (const JsData& argument : arguments) {
      values.push_back(toEngine(argument));
      JSValueProtect(context, values.back());
    }
    JSValueRef exception = nullptr;
    JSValueRef result = JSObjectCallAsFunction(context, JSValueToObject(context, function, nullptr), self,
                                               values.size(), values.data(), &exception);
    for (JSValueRef value : values) JSValueUnprotect(context, value);
    take(exception);
    return exception ? nullptr : result;
  }

  static JSValueRef callNative(JSContextRef, JSObjectRef function, JSObjectRef, size_t count,
                               const JSValueRef arguments[], JSValueRef* exception);
  static void finalizeNative(JSObjectRef object);
};

// The private data of one installed function object, which owns it until finalizeNative deletes
// it. The State is a plain pointer because a shared one would form a cycle: the State keeps the
// context alive, and the context keeps the function.
struct Native {
  State* state;
  JsFunction callback;
};

// The engine calls this for each installed function. It finds the callback in the object's private
// data, runs it with a JsCall over the arguments, and hands back either its result or the error it
// left.
JSValueRef State::callNative(JSContextRef, JSObjectRef function, JSObjectRef, size_t count,
                             const JSValueRef arguments[], JSValueRef* exception) {
  auto* native = static_cast<Native*>(JSObjectGetPrivate(function));
  State& state = *native->state;
  JsCall call(state, std::vector<const OpaqueJSValue*>(arguments, arguments + count));
  JsData result;
  // A C++ exception must not unwind through the engine's frames.
  try {
    result = native->callback(call);
  } catch (const std::exception& error) {
    // Only types derived from std::exception are caught, so a callback must throw nothing else.
    call.throwError(QString::fromLocal8Bit(error.what()));
  }
  // A failed argument conversion also sets thrown_, so the script can see an exception even though
  // the callback returned normally. The callback's result is then dropped.
  if (call.thrown_) {
    *exception = call.thrown_;
    // The engine has the exception through the out parameter now, so the protection taken by
    // keepThrown can end.
    JSValueUnprotect(state.context, call.thrown_);
    return JSValueMakeUndefined(state.context);
  }
  return state.toEngine(result);
}

void State::finalizeNative(JSObjectRef object) { delete static_cast<Native*>(JSObjectGetPrivate(object)); }

}  // namespace jscontext

using jscontext::State;

// Values

JsValue::JsValue() = default;

// Needs a state and a value. The protection keeps the value from being collected while C++ holds
// it, and the destructor gives it back; the engine counts protections, so copies each take one.
JsValue::JsValue(std::shared_ptr<State> state, const OpaqueJSValue* value) : state_(std::move(state)), value_(value) {
  JSValueProtect(state_->context, value_);
}

JsValue::JsValue(const JsValue& other) : state_(other.state_), value_(other.value_) {
  if (state_) JSValueProtect(state_->context, value_);
}

JsValue& JsValue::operator=(const JsValue& other) {
  if (this != &other) {
    // The new value is protected before the old one is let go; the old one leaves with `copy`.
    JsValue copy(other);
    std::swap(state_, copy.state_);
    std::swap(value_, copy.value_);
  }
  return *this;
}

JsValue::~JsValue() {
  if (state_) JSValueUnprotect(state_->context, value_);
}

// A default-made JsValue has no state and counts as undefined, so the other type tests are false
// for it.
bool JsValue::isUndefined() const { return !state_ || JSValueIsUndefined(state_->context, value_); }
bool JsValue::isNull() const { return state_ && JSValueIsNull(state_->context, value_); }
bool JsValue::isBoolean() const { return state_ && JSValueIsBoolean(state_->context, value_); }
bool JsValue::isNumber() const { return state_ && JSValueIsNumber(state_->context, value_); }
bool JsValue::isString() const { return state_ && JSValueIsString(state_->context, value_); }
bool JsValue::isObject() const { return state_ && JSValueIsObject(state_->context, value_); }

bool JsValue::isFunction() const {
  return isObject() && JSObjectIsFunction(state_->context, JSValueToObject(state_->context, value_, nullptr));
}

// Strict, without conversion: the number 5 gives none here, while toString gives "5".
std::optional<QString> JsValue::string() const {
  if (!isString()) return std::nullopt;
  return toString();
}

// An object's own toString may run and throw; the text is then empty and the exception pending.
QString JsValue::toString() const {
  if (!state_) return QStringLiteral("undefined");
  const State::Use use(*state_);
  JSValueRef exception = nullptr;
  QString text = convertToString(state_->context, value_, &exception);
  state_->take(exception);
  return text;
}

double JsValue::toNumber() const {
  // NaN is what JavaScript gives when it converts undefined to a number.
  if (!state_) return std::numeric_limits<double>::quiet_NaN();
  const State::Use use(*state_);
  JSValueRef exception = nullptr;
  const double number = JSValueToNumber(state_->context, value_, &exception);
  state_->take(exception);
  return number;
}

// Truthiness runs no script code, so there is no exception to keep.
bool JsValue::toBoolean() const {
  if (!state_) return false;
  const State::Use use(*state_);
  return JSValueToBoolean(state_->context, value_);
}

JsValue JsValue::property(const QString& name) const {
  // Primitives are not boxed: asking the string "abc" for "length" gives undefined, and no
  // exception is made.
  if (!isObject()) return state_ ? state_->wrap(state_, nullptr) : JsValue();
  const State::Use use(*state_);
  const JsString key(name);
  JSValueRef exception = nullptr;
  JSValueRef value =
      JSObjectGetProperty(state_->context, JSValueToObject(state_->context, value_, nullptr), key.get(), &exception);
  state_->take(exception);
  // A getter that throws gives undefined, with its exception left pending.
  return state_->wrap(state_, exception ? nullptr : value);
}

// Native calls

QString JsCall::string(int index) const {
  // A missing argument reads as "undefined", as it would in script. The index must not be
  // negative.
  JSValueRef value = index < count() ? arguments_[size_t(index)] : JSValueMakeUndefined(state_.context);
  JSValueRef exception = nullptr;
  QString text = convertToString(state_.context, value, &exception);
  keepThrown(exception);
  return text;
}

double JsCall::number(int index) const {
  if (index >= count()) return std::numeric_limits<double>::quiet_NaN();
  JSValueRef exception = nullptr;
  const double value = JSValueToNumber(state_.context, arguments_[size_t(index)], &exception);
  keepThrown(exception);
  return value;
}

// Missing arguments and NaN give 0, values out of range are clamped, and fractions are cut toward
// zero: -2.7 gives -2.
qint64 JsCall::integer(int index) const {
  const double value = number(index);
  if (std::isnan(value)) return 0;
  // 2^63 is the first double past the range.
  if (value >= 9223372036854775808.0) return std::numeric_limits<qint64>::max();
  // -2^63 is exact as a double and is itself the lowest value. Clamping first matters because
  // converting a double out of range is undefined in C++.
  if (value <= -9223372036854775808.0) return std::numeric_limits<qint64>::min();
  return qint64(value);
}

// Does not leave the callback: the error is only recorded, and the script sees it once the
// callback returns.
void JsCall::throwError(const QString& message) { keepThrown(state_.makeError("Error", message)); }

// Const so that the argument readers can report failures. The latest exception wins and stays
// protected until callNative passes it on.
void JsCall::keepThrown(const OpaqueJSValue* exception) const {
  if (!exception) return;
  if (thrown_) JSValueUnprotect(state_.context, thrown_);
  JSValueProtect(state_.context, exception);
  thrown_ = exception;
}

// Contexts

std::optional<JsContext> JsContext::make() {
  auto state = std::make_shared<State>();
  // A group of its own lets the time limit, which is set per group, affect this context alone.
  state->group = JSContextGroupCreate();
  if (!state->group) return std::nullopt;
  state->context = JSGlobalContextCreateInGroup(state->group, nullptr);
  if (!state->context) {
    JSContextGroupRelease(state->group);
    state->group = nullptr;
    return std::nullopt;
  }
  return JsContext(std::move(state));
}

JsContext::~JsContext() = default;

// A failed script gives undefined, as a successful one may, so only hasException tells them apart.
// An older pending exception is not cleared first; a caller that relies on the check has to clear
// it before.
JsValue JsContext::evaluate(const QString& source, const QString& sourceURL) {
  Q_ASSERT(state_);
  const State::Use use(*state_);
  const JsString script(source);
  // Held in a local so that the engine string outlives the evaluation; an empty URL is passed as
  // null.
  const std::optional<JsString> url = sourceURL.isEmpty() ? std::nullopt : std::make_optional<JsString>(sourceURL);
  JSValueRef exception = nullptr;
  JSValueRef result =
      JSEvaluateScript(state_->context, script.get(), nullptr, url ? url->get() : nullptr, 1, &exception);
  state_->take(exception);
  return state_->wrap(state_, exception ? nullptr : result);
}

// Finds properties of the global object, such as top-level var and function declarations.
// Top-level let and const bindings are not properties and give undefined.
JsValue JsContext::global(const QString& name) {
  Q_ASSERT(state_);
  return state_->wrap(state_, JSContextGetGlobalObject(state_->context)).property(name);
}

JsValue JsContext::call(const JsValue& function, const std::vector<JsData>& arguments) {
  Q_ASSERT(state_);
  const State::Use use(*state_);
  // A default-made function value becomes undefined, which callFunction reports as a TypeError.
  JSValueRef value = function.value_ ? function.value_ : JSValueMakeUndefined(state_->context);
  return state_->wrap(state_, state_->callFunction(value, nullptr, arguments, QStringLiteral("the value")));
}

JsValue JsContext::callMethod(const JsValue& object, const QString& name, const std::vector<JsData>& arguments) {
  Q_ASSERT(state_);
  const State::Use use(*state_);
  if (!object.isObject()) {
    state_->take(state_->makeError("TypeError", QStringLiteral("no object to call %1 on").arg(name)));
    return state_->wrap(state_, nullptr);
  }
  JSObjectRef self = JSValueToObject(state_->context, object.value_, nullptr);
  const JsString key(name);
  JSValueRef exception = nullptr;
  JSValueRef method = JSObjectGetProperty(state_->context, self, key.get(), &exception);
  // A getter that throws is reported with its own exception instead of "is not a function".
  if (exception) {
    state_->take(exception);
    return state_->wrap(state_, nullptr);
  }
  // Passing `self` makes the object `this` inside the method.
  return state_->wrap(state_, state_->callFunction(method, self, arguments, name));
}

void JsContext::installFunction(const QString& name, JsFunction callback) {
  Q_ASSERT(state_);
  const State::Use use(*state_);
  if (!state_->functionClass) {
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = "NativeFunction";
    definition.callAsFunction = &State::callNative;
    definition.finalize = &State::finalizeNative;
    state_->functionClass = JSClassCreate(&definition);
  }
  // The new Native belongs to the function object from here on. Installing another function under
  // the same name replaces the property, and the old callback goes once its object is collected.
  JSObjectRef function =
      JSObjectMake(state_->context, state_->functionClass, new jscontext::Native{state_.get(), std::move(callback)});
  const JsString key(name);
  JSValueRef exception = nullptr;
  JSObjectSetProperty(state_->context, JSContextGetGlobalObject(state_->context), key.get(), function,
                      kJSPropertyAttributeNone, &exception);
  state_->take(exception);
}

bool JsContext::hasException() const { return state_ && state_->pending; }

QString JsContext::exceptionMessage() const {
  if (!hasException()) return {};
  const State::Use use(*state_);
  // A message that throws in turn is left unread rather than made pending.
  return convertToString(state_->context, state_->pending, nullptr);
}

// Later successful calls do not reset the pending exception, so callers use this between runs.
void JsContext::clearException() {
  if (!hasException()) return;
  JSValueUnprotect(state_->context, state_->pending);
  state_->pending = nullptr;
}

void JsContext::setExecutionTimeLimit(double seconds) {
  Q_ASSERT(state_);
  // Zero, a negative value and NaN all fail this test and remove the limit.
  if (seconds > 0)
    JSContextGroupSetExecutionTimeLimit(state_->group, seconds, nullptr, nullptr);
  else
    JSContextGroupClearExecutionTimeLimit(state_->group);
}

}  // namespace nv::platform
