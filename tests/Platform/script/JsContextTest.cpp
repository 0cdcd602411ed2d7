// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "Platform/script/JsContext.h"
#include "Platform/script/Resources.h"

using namespace nv::platform;

namespace {

// Checks the bridge between C++ and a JavaScript context in both directions. Native values go in
// as call arguments, script results come back as values that can be inspected or converted, and
// native functions can be called from script. Errors on either side end up as one pending
// exception in the context: the failing operation answers undefined, and the exception stays until
// it is cleared, which is why the tests clear it between cases. The last test leaves scripts aside
// and checks how resource folders are looked up, with an environment variable pointing at a
// temporary directory.
JsContext makeContext() {
  std::optional<JsContext> context = JsContext::make();
  EXPECT_TRUE(context.has_value());
  return std::move(*context);
}

}  // namespace

TEST(JsContext, ExceptionStaysPendingUntilCleared) {
  JsContext js = makeContext();
  EXPECT_EQ(js.evaluate("6 * 7").toNumber(), 42);
  EXPECT_FALSE(js.hasException());

  // The failed evaluation answers undefined; the error itself is read from the context.
  EXPECT_TRUE(js.evaluate("throw new TypeError('bad input')", "file:///example.js").isUndefined());
  ASSERT_TRUE(js.hasException());
  // A later call that succeeds leaves it pending.
  EXPECT_EQ(js.evaluate("'still' + ' works'").string(), QStringLiteral("still works"));
  EXPECT_TRUE(js.hasException());
  EXPECT_EQ(js.exceptionMessage(), QStringLiteral("TypeError: bad input"));
  js.clearException();
  EXPECT_FALSE(js.hasException());
  // With nothing pending the message is a null string, not text from the last error.
  EXPECT_EQ(js.exceptionMessage(), QString());

  // A syntax error is an exception as well, and so is a read that throws.
  js.evaluate("function (");
  EXPECT_TRUE(js.hasException());
  js.clearException();
  // This line merely defines the getter and throws nothing; the error arises when the property is
  // read from C++.
  js.evaluate("var trap = { get x() { throw new Error('no x'); } };");
  EXPECT_TRUE(js.global("trap").property("x").isUndefined());
  EXPECT_EQ(js.exceptionMessage(), QStringLiteral("Error: no x"));
}

TEST(JsContext, GlobalsPropertiesAndTypes) {
  JsContext js = makeContext();
  js.evaluate("var holder = { name: 'n', count: 3, on: true, nothing: null, f: function () {} };");
  const JsValue holder = js.global("holder");
  EXPECT_TRUE(holder.isObject());
  EXPECT_FALSE(holder.isFunction());
  EXPECT_EQ(holder.property("name").string(), QStringLiteral("n"));
  // string() tests the type and does not convert: the number 3 gives no string, where toString()
  // would give text.
  EXPECT_EQ(holder.property("count").string(), std::nullopt);
  EXPECT_TRUE(holder.property("count").isNumber());
  EXPECT_TRUE(holder.property("on").isBoolean());
  EXPECT_TRUE(holder.property("nothing").isNull());
  EXPECT_TRUE(holder.property("f").isFunction());
  EXPECT_TRUE(holder.property("missing").isUndefined());
  // Looking up an unknown global answers undefined, whereas naming it in a script would throw a
  // ReferenceError.
  EXPECT_TRUE(js.global("noSuchGlobal").isUndefined());
  // The receiver here is a string and not an object; reading a property it lacks is no error
  // either.
  EXPECT_TRUE(holder.property("name").property("x").isUndefined());
  EXPECT_FALSE(js.hasException());
}

TEST(JsContext, CallsPassStringsNullNumbersAndBooleans) {
  JsContext js = makeContext();
  js.evaluate(
      "function describe(a, b, c, d) { return [typeof a, b === null, typeof c, c, typeof d, d].join(','); }"
      "var counter = { n: 10, add(k) { this.n += k; return this.n; } };");
  // nullptr arrives as JavaScript's null and `true` as a boolean, not as the number 1.
  const JsValue result = js.call(js.global("describe"), {QStringLiteral("s"), nullptr, 2.5, true});
  EXPECT_EQ(result.string(), QStringLiteral("string,true,number,2.5,boolean,true"));

  const JsValue counter = js.global("counter");
  // callMethod passes the object as `this`, which add() needs to reach n: 10 + 5 = 15.
  EXPECT_EQ(js.callMethod(counter, "add", {5}).toNumber(), 15);
  // The value refers to the live object, so the change made by the call is visible through it.
  EXPECT_EQ(counter.property("n").toNumber(), 15);
  EXPECT_FALSE(js.hasException());

  // What cannot be called throws in the context.
  EXPECT_TRUE(js.callMethod(counter, "nothing", {}).isUndefined());
  EXPECT_TRUE(js.exceptionMessage().startsWith(QStringLiteral("TypeError")));
  js.clearException();
  // An object that is not a function: the call fails inside the context and not in C++.
  EXPECT_TRUE(js.call(js.global("counter"), {}).isUndefined());
  EXPECT_TRUE(js.hasException());
  js.clearException();
  EXPECT_TRUE(js.call(js.evaluate("(function () { throw new RangeError('r'); })"), {}).isUndefined());
  EXPECT_EQ(js.exceptionMessage(), QStringLiteral("RangeError: r"));
}

TEST(JsContext, TextKeepsItsUtf16UnitsBothWays) {
  JsContext js = makeContext();
  js.evaluate("function echo(s) { return s; } function units(s) { return s.length; }");
  // Outside the basic plane, a lone surrogate, an embedded NUL, combining marks.
  const QString text = QStringLiteral("a\U0001F600b \U00020000") + QChar(0xD800) + QChar(0) + QStringLiteral("e\u0301");
  // Both sides count UTF-16 units: 7 for the literal, where the two characters outside the basic
  // plane take 2 each, plus the surrogate, the NUL, the "e" and its accent make 11.
  EXPECT_EQ(js.call(js.global("units"), {text}).toNumber(), double(text.size()));
  // A detour through UTF-8 would lose the lone surrogate, and a C string would end at the NUL.
  EXPECT_EQ(js.call(js.global("echo"), {text}).string(), text);
  EXPECT_EQ(js.evaluate("'\\u{1F600}'.length").toNumber(), 2);
  EXPECT_EQ(js.evaluate("'x\\u{1F600}'").string(), QStringLiteral("x\U0001F600"));
}

TEST(JsContext, NativeFunctionsConvertArgumentsAndThrowErrors) {
  JsContext js = makeContext();
  QStringList seen;
  // The accessors convert as JavaScript does, whatever type the script passed.
  js.installFunction("record", [&seen](JsCall& call) -> JsData {
    seen << call.string(0) << QString::number(call.number(1)) << QString::number(call.integer(2))
         << QString::number(call.count());
    return double(call.string(0).size());
  });
  // The result is 4 because the emoji counts as two units; "2.5" becomes a number and 7.9 is cut
  // to 7.
  EXPECT_EQ(js.evaluate("record('ab\\u{1F600}', '2.5', 7.9)").toNumber(), 4);
  EXPECT_EQ(seen, (QStringList{"ab\U0001F600", "2.5", "7", "3"}));
  seen.clear();
  js.evaluate("record()");
  // A missing argument reads as undefined, which converts to "undefined", NaN and 0, while count()
  // tells that nothing was passed.
  EXPECT_EQ(seen, (QStringList{"undefined", "nan", "0", "0"}));
  EXPECT_EQ(js.evaluate("typeof record").string(), QStringLiteral("function"));

  js.installFunction("wholeNumber", [](JsCall& call) -> JsData { return double(call.integer(0)); });
  // The largest qint64 is 2^63 - 1, which a double can't hold, so this rounds to 2^63. Values out
  // of range are clamped to the ends, fractions are cut towards zero and NaN becomes 0.
  const double limit = double(std::numeric_limits<qint64>::max());
  for (const auto& [source, expected] : std::vector<std::pair<QString, double>>{{"wholeNumber(-7.9)", -7},
                                                                                {"wholeNumber(NaN)", 0},
                                                                                {"wholeNumber(1e300)", limit},
                                                                                {"wholeNumber(-Infinity)", -limit}}) {
    EXPECT_EQ(js.evaluate(source).toNumber(), expected) << qPrintable(source);
  }

  // After throwError the returned value does not matter: the script sees the throw.
  js.installFunction("refuse", [](JsCall& call) -> JsData {
    call.throwError(QStringLiteral("refused: ") + call.string(0));
    return {};
  });
  const JsValue caught = js.evaluate(
      "(function () { try { refuse('x'); return 'no throw'; } catch (e) {"
      " return (e instanceof Error) + ':' + e.message; } })()");
  EXPECT_EQ(caught.string(), QStringLiteral("true:refused: x"));
  // The script caught the error itself, so nothing is left pending for the host.
  EXPECT_FALSE(js.hasException());
  js.evaluate("refuse('y')");
  EXPECT_EQ(js.exceptionMessage(), QStringLiteral("Error: refused: y"));
  js.clearException();

  // A C++ exception must not unwind through the script engine; it is turned into an Error carrying
  // its what() text.
  js.installFunction("fail", [](JsCall&) -> JsData { throw std::runtime_error("out of range"); });
  js.evaluate("fail()");
  EXPECT_EQ(js.exceptionMessage(), QStringLiteral("Error: out of range"));
  js.clearException();

  // A conversion that throws makes the native call throw the same error.
  js.evaluate("record({ toString() { throw new Error('no text'); } }, 1, 2)");
  // The script's own error comes through unchanged, although it was raised while the native
  // function was reading its argument.
  EXPECT_EQ(js.exceptionMessage(), QStringLiteral("Error: no text"));
}

TEST(JsContext, TimeLimitEndsARunawayScriptAndTheContextGoesOn) {
  JsContext js = makeContext();
  js.setExecutionTimeLimit(0.2);
  js.evaluate("while (true) {}");
  // Running out of time leaves an ordinary pending exception, which can be cleared like the
  // others.
  EXPECT_TRUE(js.hasException());
  js.clearException();
  EXPECT_EQ(js.evaluate("1+1").toNumber(), 2);
  EXPECT_FALSE(js.hasException());
  // The limit holds for every entry, calls included.
  js.evaluate("function spin() { for (;;) {} }");
  js.call(js.global("spin"), {});
  EXPECT_TRUE(js.hasException());
  js.clearException();
  js.setExecutionTimeLimit(0);
  // The sum from 0 to 999 is 1000 * 999 / 2 = 499500, so the loop ran to its end.
  EXPECT_EQ(js.evaluate("let s = 0; for (let i = 0; i < 1000; ++i) s += i; s").toNumber(), 499500);
}

TEST(JsContext, ValuesKeepTheirContextAlive) {
  // Declared outside the block, so it outlives the context object it comes from.
  JsValue kept;
  {
    JsContext js = makeContext();
    // The parentheses make this an object literal; bare braces would be read as a block.
    kept = js.evaluate("({ greeting: 'hello' })");
    // Produces plenty of garbage to give the collector reason to run, while the kept object is
    // reachable from C++ alone.
    js.evaluate("for (let i = 0; i < 20000; ++i) ({ garbage: 'x' + i });");
  }
  EXPECT_EQ(kept.property("greeting").string(), QStringLiteral("hello"));
  EXPECT_TRUE(JsValue().isUndefined());
}

TEST(Resources, FindsAModuleFolderOrAnswersNone) {
  QTemporaryDir root;
  ASSERT_TRUE(QDir(root.path()).mkpath("Module/sub"));
  // Kept so that the variable can be put back at the end, for the last check and for tests that
  // run later in this process.
  const QByteArray saved = qgetenv("NORVEL_RESOURCES");
  qputenv("NORVEL_RESOURCES", root.path().toUtf8());
  EXPECT_EQ(Resources::folder("Module/sub"), QDir(root.path()).filePath("Module/sub"));
  EXPECT_EQ(Resources::folder("Module"), QDir(root.path()).filePath("Module"));
  EXPECT_EQ(Resources::folder("NoSuchModule"), std::nullopt);
  // A file is not a folder.
  QFile file(QDir(root.path()).filePath("Plain"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  EXPECT_EQ(Resources::folder("Plain"), std::nullopt);
  // A folder that lacks the file gives way to a later one that holds it.
  ASSERT_TRUE(QDir(root.path()).mkpath("MarkdownEngineCodeBlocks/highlight"));
  // The folder made above comes first but is empty, so the lookup has to go on to one with the
  // script in it.
  const std::optional<QString> holding =
      Resources::folderHolding("MarkdownEngineCodeBlocks/highlight", "highlight.min.js");
  ASSERT_TRUE(holding.has_value());
  EXPECT_NE(*holding, QDir(root.path()).filePath("MarkdownEngineCodeBlocks/highlight"));
  EXPECT_TRUE(QFile::exists(QDir(*holding).filePath("highlight.min.js")));
  EXPECT_EQ(Resources::folderHolding("Module", "missing.js"), std::nullopt);
  QFile script(QDir(root.path()).filePath("Module/present.js"));
  // Opening for writing creates the file; an empty one is enough, since the lookup asks for its
  // presence.
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  EXPECT_EQ(Resources::folderHolding("Module", "present.js"), QDir(root.path()).filePath("Module"));
  // A null array means the variable was not set at all, so it is removed rather than set to an
  // empty value.
  if (saved.isNull())
    qunsetenv("NORVEL_RESOURCES");
  else
    qputenv("NORVEL_RESOURCES", saved);
  // Without the variable, the build tree's bundles are found.
  EXPECT_TRUE(Resources::folder("MarkdownEngineLatex").has_value());
}
