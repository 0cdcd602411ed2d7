// SPDX-License-Identifier: GPL-3.0-or-later
// Random editing sessions against the saved text: an editor pane over a
// workspace document in a temporary folder receives seeded sequences of
// typing (in bursts no event loop turn interrupts), input method commits,
// paste, format, line and table commands, undo and redo, Replace and
// Replace All, source transactions and host edits, with random selections.
// After every step the text the document saves must be the stored form of
// the view's storage; at random points the autosave is flushed and the
// file's bytes must be that text too. A failure prints the seed and the
// shortest step list found that still fails.
//
// The short run is part of the suite; NORVEL_TYPING_FUZZ_SECONDS asks for a
// long run of that many seconds (`make fuzz`). Every run prints its first
// seed; NORVEL_SEED (or NORVEL_TYPING_FUZZ_SEED) replays from that seed.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <iostream>
#include <random>

#include "App/notes/DocumentIndex.h"
#include "App/shell/WorkspaceDocumentPane.h"
#include "Editor/documents/MarkdownFile.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "MarkdownEngine/commands/MarkdownFormatCommand.h"
#include "MarkdownEngine/commands/MarkdownSourceTransactionError.h"
#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "MarkdownEngine/coordinator/MarkdownSourceTransaction.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/text/TextStorage.h"
#include "tests/support/EventLoopWait.h"

namespace nv {
namespace {

using platform::Range;

// A note with a paragraph under a heading, a wiki link with its identifier,
// a list, a table and fenced code, so that random selections span all of them.
const char* const typedTextInitialNote =
    "# Notes\n\nA first paragraph with [[Other|id-1]].\n\n- one item\n- two item\n\n| a | b |\n| --- | --- |\n| 1 | 2 "
    "|\n\n"
    "```js\nlet x = 1;\n```\n\nLast line.\n";

enum class TypedTextAction {
  type,
  select,
  undo,
  redo,
  format,
  table,
  moveLines,
  paste,
  compose,
  replaceOne,
  replaceAll,
  transaction,
  hostEdit,
  flush,
};

struct TypedTextStep {
  TypedTextAction action = TypedTextAction::type;
  quint32 a = 0;  // a location, mapped onto the text of the moment
  quint32 b = 0;  // a length, a command's index or a choice
  QString text;   // typed: '\n' Return, '\t' Tab, '\b' Backspace, '\x7f' Delete
};

QString typedTextVisible(const QString& text) {
  QString shown = text;
  shown.replace(u'\n', QStringLiteral("⏎")).replace(u'\t', QStringLiteral("⇥"));
  shown.replace(u'\b', QStringLiteral("⌫")).replace(QChar(0x7f), QStringLiteral("⌦"));
  return shown;
}

QString typedTextDescription(const TypedTextStep& step) {
  static const char* const names[] = {"type",       "select",      "undo",     "redo",    "format",
                                      "table",      "moveLines",   "paste",    "compose", "replaceOne",
                                      "replaceAll", "transaction", "hostEdit", "flush"};
  return QStringLiteral("%1 a=%2 b=%3 \"%4\"")
      .arg(QLatin1String(names[int(step.action)]))
      .arg(step.a)
      .arg(step.b)
      .arg(typedTextVisible(step.text));
}

MarkdownFormatCommand typedTextFormatCommand(quint32 choice) {
  switch (choice % 14) {
    case 0:
      return MarkdownFormatCommand::bold();
    case 1:
      return MarkdownFormatCommand::italic();
    case 2:
      return MarkdownFormatCommand::strikethrough();
    case 3:
      return MarkdownFormatCommand::highlight();
    case 4:
      return MarkdownFormatCommand::inlineCode();
    case 5:
      return MarkdownFormatCommand::bulletList();
    case 6:
      return MarkdownFormatCommand::orderedList();
    case 7:
      return MarkdownFormatCommand::todo();
    case 8:
      return MarkdownFormatCommand::blockquote();
    case 9:
      return MarkdownFormatCommand::heading(int(choice / 14 % 4));
    case 10:
      return MarkdownFormatCommand::codeBlock();
    case 11:
      return MarkdownFormatCommand::table();
    case 12:
      return MarkdownFormatCommand::horizontalRule();
    default:
      return MarkdownFormatCommand::insertText(QStringLiteral("*x*"));
  }
}

MarkdownTableCommand typedTextTableCommand(quint32 choice) {
  switch (choice % 8) {
    case 0:
      return MarkdownTableCommand::insertRowAbove();
    case 1:
      return MarkdownTableCommand::insertRowBelow();
    case 2:
      return MarkdownTableCommand::insertColumnBefore();
    case 3:
      return MarkdownTableCommand::insertColumnAfter();
    case 4:
      return MarkdownTableCommand::deleteRow();
    case 5:
      return MarkdownTableCommand::deleteColumn();
    case 6:
      return MarkdownTableCommand::moveRowDown();
    default:
      return MarkdownTableCommand::moveColumnRight();
  }
}

// What typing draws from: Markdown markers, pairs and line keys weigh more
// than in prose, so that the typing rules fire often.
QString typedTextBurst(std::mt19937& random) {
  static const QString pieces[] = {
      QStringLiteral("a"),    QStringLiteral("item"), QStringLiteral(" "),  QStringLiteral("-"),
      QStringLiteral("- "),   QStringLiteral("---"),  QStringLiteral("*"),  QStringLiteral("**"),
      QStringLiteral("#"),    QStringLiteral("# "),   QStringLiteral(">"),  QStringLiteral("`"),
      QStringLiteral("```"),  QStringLiteral("["),    QStringLiteral("]"),  QStringLiteral("("),
      QStringLiteral(")"),    QStringLiteral("{"),    QStringLiteral("|"),  QStringLiteral("1. "),
      QStringLiteral("="),    QStringLiteral("~"),    QStringLiteral("é"),  QStringLiteral("\n"),
      QStringLiteral("\n"),   QStringLiteral("\t"),   QStringLiteral("\b"), QStringLiteral("\b"),
      QStringLiteral("\x7f"), QStringLiteral("x")};
  constexpr int count = int(std::size(pieces));
  QString burst;
  const int length = 1 + int(random() % 6);
  for (int i = 0; i < length; ++i) burst += pieces[random() % count];
  return burst;
}

std::vector<TypedTextStep> typedTextSteps(quint64 seed, int count) {
  std::mt19937 random(quint32(seed ^ (seed >> 32)));
  std::vector<TypedTextStep> steps;
  steps.reserve(count);
  for (int i = 0; i < count; ++i) {
    TypedTextStep step;
    const quint32 roll = random() % 100;
    step.a = random();
    step.b = random();
    if (roll < 40) {
      step.action = TypedTextAction::type;
      step.text = typedTextBurst(random);
    } else if (roll < 55) {
      step.action = TypedTextAction::select;
    } else if (roll < 63) {
      step.action = TypedTextAction::undo;
    } else if (roll < 68) {
      step.action = TypedTextAction::redo;
    } else if (roll < 75) {
      step.action = TypedTextAction::format;
    } else if (roll < 77) {
      step.action = TypedTextAction::table;
    } else if (roll < 79) {
      step.action = TypedTextAction::moveLines;
    } else if (roll < 82) {
      step.action = TypedTextAction::paste;
      step.text = random() % 2 ? QStringLiteral("pasted\n- line\n") : QStringLiteral("word");
    } else if (roll < 84) {
      step.action = TypedTextAction::compose;
      step.text = QStringLiteral("か");
    } else if (roll < 87) {
      step.action = TypedTextAction::replaceOne;
      step.text = QStringLiteral("entry");
    } else if (roll < 90) {
      step.action = TypedTextAction::replaceAll;
      step.text = random() % 2 ? QStringLiteral("entry") : QString();
    } else if (roll < 94) {
      step.action = TypedTextAction::transaction;
      step.text = random() % 2 ? QStringLiteral("tx\n") : QString();
    } else if (roll < 96) {
      step.action = TypedTextAction::hostEdit;
    } else {
      step.action = TypedTextAction::flush;
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

// One editing session: a fresh folder, document and pane.
class TypedTextSession {
 public:
  TypedTextSession() {
    path_ = QDir(folder_.path()).filePath(QStringLiteral("Note.md"));
    QFile file(path_);
    if (file.open(QIODevice::WriteOnly)) file.write(typedTextInitialNote);
    file.close();
    auto made = WorkspaceDocument::make(path_, std::nullopt);
    if (!made) return;
    document_ = std::move(made).value();
    // The check flushes the autosave itself; the timer stays out of the way.
    document_->setSaveDelay(3600);
    WorkspaceDocumentPane::Inputs inputs;
    inputs.document = document_.get();
    inputs.editorID = QStringLiteral("typed-text");
    inputs.canEdit = [] { return true; };
    inputs.index = &index_;
    inputs.open = [](const QString&) {};
    pane_ = std::make_unique<WorkspaceDocumentPane>(inputs, side_,
                                                    MarkdownEditorPane::Suites{standard_.get(), look_.get()});
    pane_->resize(700, 500);
    pane_->show();
    testwait::until([&] { return coordinator() && coordinator()->didInitialFormatting; });
    settle();
    if (view()) view()->setFocus();
  }
  ~TypedTextSession() {
    pane_.reset();
    document_.reset();
  }

  bool isReady() const { return document_ && view(); }

  // Empty while every check holds; else what differed.
  std::optional<QString> run(const TypedTextStep& step) {
    apply(step);
    settle();
    const QString stored = coordinator()->storedFormOfView();
    if (document_->text() != stored)
      return QStringLiteral("the document holds\n%1\nwhile the editor's storage is\n%2")
          .arg(typedTextVisible(document_->text()), typedTextVisible(stored));
    if (step.action == TypedTextAction::flush) {
      if (const auto saved = document_->save(); !saved) return QStringLiteral("the save failed");
      QFile file(path_);
      if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("the file cannot be read");
      const QByteArray bytes = file.readAll();
      if (bytes != MarkdownFile::encode(stored))
        return QStringLiteral("the file holds\n%1\nwhile the editor's storage is\n%2")
            .arg(typedTextVisible(QString::fromUtf8(bytes)), typedTextVisible(stored));
    }
    return std::nullopt;
  }

 private:
  NativeTextViewCoordinator* coordinator() const { return pane_ ? pane_->editor().coordinator() : nullptr; }
  NativeTextView* view() const { return coordinator() ? coordinator()->textView() : nullptr; }

  // Every turn the editor owes: its write-back and the pane's evaluation.
  void settle() {
    for (int i = 0; i < 4; ++i) testwait::turn();
    testwait::until([&] { return !coordinator() || !coordinator()->pendingBindingWrite; }, 2000);
    testwait::turn();
  }

  Range rangeIn(qsizetype length, quint32 a, quint32 b) const {
    const qsizetype location = qsizetype(a % quint32(length + 1));
    const qsizetype room = length - location;
    // A third of the selections are empty.
    const qsizetype span = b % 3 == 0 || room == 0 ? 0 : qsizetype(b / 3 % quint32(std::min<qsizetype>(room, 60) + 1));
    return Range(location, span);
  }

  void typeText(const QString& text) {
    NativeTextView* target = view();
    for (const QChar c : text) {
      if (c == u'\n') {
        QTest::keyClick(target, Qt::Key_Return);
      } else if (c == u'\t') {
        QTest::keyClick(target, Qt::Key_Tab);
      } else if (c == u'\b') {
        QTest::keyClick(target, Qt::Key_Backspace);
      } else if (c == QChar(0x7f)) {
        QTest::keyClick(target, Qt::Key_Delete);
      } else {
        // A key event carrying the character, as the platform sends one.
        QKeyEvent press(QEvent::KeyPress, c.unicode() < 0x80 ? c.toUpper().unicode() : 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &press);
        QCoreApplication::sendEvent(target, &release);
      }
    }
  }

  // A word of the text at `a`, as a query that matches.
  QString queryAt(quint32 a, quint32 b) const {
    const QString text = view()->string();
    qsizetype at = qsizetype(a % quint32(text.size() + 1));
    while (at < text.size() && !text.at(at).isLetter()) ++at;
    qsizetype end = at;
    while (end < text.size() && text.at(end).isLetter() && end - at < qsizetype(1 + b % 4)) ++end;
    return text.mid(at, end - at);
  }

  void apply(const TypedTextStep& step) {
    NativeTextView* shown = view();
    NativeTextViewCoordinator* editor = coordinator();
    MarkdownEditorProxy& proxy = side_.proxy();
    switch (step.action) {
      case TypedTextAction::type:
        typeText(step.text);
        break;
      case TypedTextAction::select:
        shown->setSelectedRange(rangeIn(shown->string().size(), step.a, step.b));
        break;
      case TypedTextAction::undo:
        shown->undo();
        break;
      case TypedTextAction::redo:
        shown->redo();
        break;
      case TypedTextAction::format:
        editor->applyFormatCommand(typedTextFormatCommand(step.b));
        break;
      case TypedTextAction::table:
        editor->applyFormatCommand(MarkdownFormatCommand::tableEdit(typedTextTableCommand(step.b)));
        break;
      case TypedTextAction::moveLines:
        editor->moveLines(step.b % 2 == 0);
        break;
      case TypedTextAction::paste:
        QGuiApplication::clipboard()->setText(step.text);
        shown->paste();
        break;
      case TypedTextAction::compose: {
        QInputMethodEvent composing(QStringLiteral("ka"), {});
        QCoreApplication::sendEvent(shown, &composing);
        QInputMethodEvent commit;
        commit.setCommitString(step.text);
        QCoreApplication::sendEvent(shown, &commit);
        break;
      }
      case TypedTextAction::replaceOne:
      case TypedTextAction::replaceAll: {
        const QString query = queryAt(step.a, step.b);
        if (query.isEmpty()) break;
        const MarkdownEditorProxy::FindResult found = proxy.find(query, 0);
        if (found.count == 0) break;
        if (step.action == TypedTextAction::replaceAll) {
          proxy.replaceAll(query, step.text);
        } else {
          proxy.replace(query, step.text, int(step.b % quint32(found.count)));
        }
        proxy.endFind(std::nullopt, true);
        break;
      }
      case TypedTextAction::transaction: {
        try {
          const std::shared_ptr<MarkdownSourceTransaction> transaction = proxy.captureSourceTransaction();
          const Range range = rangeIn(transaction->source().size(), step.a, step.b);
          transaction->apply({MarkdownSourceEdit{range, step.text}}, QStringLiteral("Transaction"));
        } catch (const MarkdownSourceTransactionError&) {
          // An editor that cannot take one now: nothing changes.
        }
        break;
      }
      case TypedTextAction::hostEdit:
        document_->setText(document_->text() + QStringLiteral("\nFrom the host.\n"));
        break;
      case TypedTextAction::flush:
        break;
    }
  }

  QTemporaryDir folder_;
  QString path_;
  std::unique_ptr<WorkspaceDocument> document_;
  DocumentIndex index_;
  EditorSide side_;
  std::unique_ptr<platform::UserDefaults> standard_ = platform::UserDefaults::inMemory();
  std::unique_ptr<platform::UserDefaults> look_ = platform::UserDefaults::inMemory();
  std::unique_ptr<WorkspaceDocumentPane> pane_;
};

struct TypedTextFailure {
  qsizetype step = -1;
  QString message;
};

// Runs `steps` in a fresh session; the first failing step, if any.
std::optional<TypedTextFailure> typedTextReplay(const std::vector<TypedTextStep>& steps) {
  TypedTextSession session;
  if (!session.isReady()) return TypedTextFailure{-1, QStringLiteral("the session did not start")};
  for (qsizetype i = 0; i < qsizetype(steps.size()); ++i) {
    if (std::optional<QString> failure = session.run(steps[size_t(i)])) return TypedTextFailure{i, *failure};
  }
  return std::nullopt;
}

// Drops chunks of steps, then single steps, while the replay still fails.
std::vector<TypedTextStep> typedTextShrink(std::vector<TypedTextStep> steps) {
  QElapsedTimer budget;
  budget.start();
  for (size_t chunk = std::max<size_t>(steps.size() / 2, 1); chunk >= 1 && budget.elapsed() < 120000; chunk /= 2) {
    for (size_t start = 0; start < steps.size() && budget.elapsed() < 120000;) {
      std::vector<TypedTextStep> fewer(steps.begin(), steps.begin() + qsizetype(start));
      fewer.insert(fewer.end(), steps.begin() + qsizetype(std::min(start + chunk, steps.size())), steps.end());
      if (const auto failure = typedTextReplay(fewer); failure && failure->step >= 0) {
        fewer.resize(size_t(failure->step + 1));
        steps = std::move(fewer);
      } else {
        start += chunk;
      }
    }
    if (chunk == 1) break;
  }
  return steps;
}

// Runs sessions of `length` steps from consecutive seeds until `total` steps
// ran or `seconds` passed; fails with the seed and a shrunk step list.
void typedTextCheck(quint64 firstSeed, int length, qint64 total, double seconds) {
  std::cout << "typed text: first seed " << firstSeed << " (NORVEL_SEED=" << firstSeed << " replays this run)\n"
            << std::flush;
  QElapsedTimer clock;
  clock.start();
  qint64 ran = 0;
  for (quint64 seed = firstSeed; ran < total && double(clock.elapsed()) < seconds * 1000; ++seed) {
    const std::vector<TypedTextStep> steps = typedTextSteps(seed, length);
    const std::optional<TypedTextFailure> failure = typedTextReplay(steps);
    if (!failure) {
      ran += length;
      continue;
    }
    ran += failure->step + 1;
    std::vector<TypedTextStep> failing(steps.begin(), steps.begin() + std::max<qsizetype>(failure->step + 1, 0));
    failing = typedTextShrink(failing);
    const std::optional<TypedTextFailure> shrunk = typedTextReplay(failing);
    QString list;
    for (const TypedTextStep& step : failing) list += QStringLiteral("  ") + typedTextDescription(step) + u'\n';
    ADD_FAILURE() << "seed " << seed << " fails at step " << failure->step << " after " << ran
                  << " steps in all; the shortest failing list (" << failing.size() << " steps):\n"
                  << list.toStdString() << (shrunk ? shrunk->message : failure->message).toStdString();
    return;
  }
  std::cout << "typed text: " << ran << " random steps, the saved text equal to the editor's after each\n";
}

TEST(TypedTextRandomized, TheSavedTextIsTheEditorsAfterEveryStep) {
  const QByteArray secondsValue = qgetenv("NORVEL_TYPING_FUZZ_SECONDS");
  const QByteArray seedValue =
      qEnvironmentVariableIsSet("NORVEL_SEED") ? qgetenv("NORVEL_SEED") : qgetenv("NORVEL_TYPING_FUZZ_SEED");
  const quint64 seed = seedValue.isEmpty() ? 1 : seedValue.toULongLong();
  if (!secondsValue.isEmpty()) {
    typedTextCheck(seedValue.isEmpty() ? quint64(QDateTime::currentMSecsSinceEpoch()) : seed, 400,
                   std::numeric_limits<qint64>::max(), secondsValue.toDouble());
    return;
  }
  typedTextCheck(seed, 250, 3000, std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace nv
