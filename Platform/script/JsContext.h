// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A JavaScript context of its own (JavaScriptCore, in a context group of its
// own) that evaluates scripts, reads globals and properties, calls functions
// and hosts native functions. Every engine call's exception lands in the
// context's pending exception, which stays until `clearException`. Strings
// cross as UTF-16, so offsets agree with QString.
//
// A context is used by one thread at a time (checked in debug builds). Values
// keep their context alive.
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

struct OpaqueJSValue;

namespace nv::platform {

namespace jscontext {
struct State;
}

// One value of a context, kept from the garbage collector while held.
class JsValue {
 public:
  JsValue();  // undefined, of no context
  JsValue(const JsValue& other);
  JsValue& operator=(const JsValue& other);
  ~JsValue();

  bool isUndefined() const;
  bool isNull() const;
  bool isBoolean() const;
  bool isNumber() const;
  bool isString() const;
  bool isObject() const;
  bool isFunction() const;

  // The text when the value is a string, else none.
  std::optional<QString> string() const;
  // JavaScript's conversions; an exception they raise becomes pending.
  QString toString() const;
  double toNumber() const;
  bool toBoolean() const;

  // A property of an object; undefined for a value that is no object.
  JsValue property(const QString& name) const;

 private:
  friend class JsContext;
  friend struct jscontext::State;
  JsValue(std::shared_ptr<jscontext::State> state, const OpaqueJSValue* value);

  std::shared_ptr<jscontext::State> state_;
  const OpaqueJSValue* value_ = nullptr;
};

// A string, null, number or Boolean handed to the engine (undefined when
// default-made), or a value of the same context.
class JsData {
 public:
  JsData() = default;
  JsData(const QString& text) : data_(text) {}
  JsData(const char* utf8) : data_(QString::fromUtf8(utf8)) {}
  JsData(std::nullptr_t) : data_(nullptr) {}
  JsData(double number) : data_(number) {}
  JsData(int number) : data_(double(number)) {}
  JsData(bool flag) : data_(flag) {}
  JsData(const JsValue& value) : data_(value) {}

 private:
  friend struct jscontext::State;
  std::variant<std::monostate, QString, std::nullptr_t, double, bool, JsValue> data_;
};

// What a native function sees of one call: its arguments, converted as asked
// (a missing one reads as undefined does), and a way to throw.
class JsCall {
 public:
  int count() const { return int(arguments_.size()); }
  QString string(int index) const;
  double number(int index) const;
  // The number truncated toward zero; NaN gives 0, the ends of the range
  // saturate.
  qint64 integer(int index) const;
  // Ends the call with a JavaScript Error carrying `message`.
  void throwError(const QString& message);

 private:
  friend struct jscontext::State;
  JsCall(jscontext::State& state, std::vector<const OpaqueJSValue*> arguments)
      : state_(state), arguments_(std::move(arguments)) {}
  // A conversion that threw, or `throwError`, makes the call throw.
  void keepThrown(const OpaqueJSValue* exception) const;

  jscontext::State& state_;
  std::vector<const OpaqueJSValue*> arguments_;
  mutable const OpaqueJSValue* thrown_ = nullptr;
};

using JsFunction = std::function<JsData(JsCall&)>;

class JsContext {
 public:
  static std::optional<JsContext> make();

  JsContext(JsContext&&) noexcept = default;
  JsContext& operator=(JsContext&&) noexcept = default;
  ~JsContext();

  // The completion value of the script; undefined when it threw.
  JsValue evaluate(const QString& source, const QString& sourceURL = {});
  JsValue global(const QString& name);
  // `function` called with `this` undefined; undefined when it threw or is
  // no function.
  JsValue call(const JsValue& function, const std::vector<JsData>& arguments = {});
  // The method `name` of `object` called with `this` the object.
  JsValue callMethod(const JsValue& object, const QString& name, const std::vector<JsData>& arguments = {});
  // A global function that runs `callback` on the calling thread. A C++
  // exception it lets out reaches the script as an Error.
  void installFunction(const QString& name, JsFunction callback);

  bool hasException() const;
  // The pending exception as JavaScript writes it ("Error: message"); empty
  // without one.
  QString exceptionMessage() const;
  void clearException();

  // A script that runs longer than `seconds` (counted from each entry into
  // the engine) is ended with an exception; the context stays usable. Zero
  // or less removes the limit.
  void setExecutionTimeLimit(double seconds);

 private:
  explicit JsContext(std::shared_ptr<jscontext::State> state) : state_(std::move(state)) {}
  std::shared_ptr<jscontext::State> state_;
};

}  // namespace nv::platform
