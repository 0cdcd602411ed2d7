// SPDX-License-Identifier: GPL-3.0-or-later
// The norvel program killed while it saves a large note: typing reaches the
// end of a 2 MB note in bursts, each followed by Ctrl+S and a pause longer
// than the autosave delay, and SIGKILL lands at a random moment, often in
// the middle of a write; every other round waits for a first save of the
// typing before it kills. Whatever the moment, the note holds the original
// text followed by some prefix of what was typed, and opens again.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "App/documents/DocumentFile.h"
#include "Editor/documents/MarkdownFile.h"
#include "tests/App/RunningNorvel.h"

namespace nv {
namespace {

using testing::RunningNorvel;

QByteArray killedNoteBytes(const QString& file) {
  QFile in(file);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// A long note of plain paragraphs, about 2 MB.
QByteArray killedNoteOriginal() {
  QByteArray text = "# Long note\n\n";
  for (int line = 1; text.size() < 2 * 1024 * 1024; ++line) {
    text += "Paragraph " + QByteArray::number(line) + " of the long note, plain words only.\n\n";
  }
  return text;
}

// Bursts of letters and digits that no typing rule of the editor rewrites.
QStringList killedNoteBursts() {
  QStringList bursts;
  for (int i = 0; i < 6; ++i) bursts << QStringLiteral("burst%1abcdefgh ").arg(i);
  return bursts;
}

// A shell script typing the bursts into the focused window, each followed by
// Ctrl+S and a pause longer than the one-second autosave delay. It stops
// between two commands once `stop` exists: an xdotool killed in the middle
// of a key would leave the key held down for the next round.
QString killedNoteTypingScript(const QStringList& bursts, const QString& stop) {
  const QString stopped = QStringLiteral("test -e '%1' && exit 0; ").arg(stop);
  QString script;
  for (const QString& burst : bursts) {
    script += stopped + QStringLiteral("xdotool type --delay 15 -- '%1'; ").arg(burst) + stopped +
              QStringLiteral("xdotool key ctrl+s; ") + stopped + QStringLiteral("sleep 1.3; ");
  }
  return script + QStringLiteral("true");
}

TEST(NorvelKilledDuringSaves, TheNoteIsAlwaysTheOriginalAndAPrefixOfTheTyping) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  const std::optional<QString> program = RunningNorvel::program();
  if (!program) GTEST_SKIP() << "the norvel program is not built in this tree";
  if (!RunningNorvel::hasXdotool()) GTEST_SKIP() << "needs xdotool";

  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString note = home.filePath(QStringLiteral("Note.md"));
  const QString stop = home.filePath(QStringLiteral("stop-typing"));
  const QByteArray original = killedNoteOriginal();
  {
    QFile out(note);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(original);
  }
  const QStringList bursts = killedNoteBursts();
  const QByteArray typed = bursts.join(QString()).toUtf8();
  auto* random = QRandomGenerator::global();

  QByteArray expectedPrefix;  // what earlier rounds left after the original
  int roundsThatKeptTyping = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    RunningNorvel norvel(*program, home.path());
    ASSERT_TRUE(norvel.start({note}));
    ASSERT_TRUE(norvel.waitForWindow(QStringLiteral("Note.md"))) << "the note opens again";
    ASSERT_TRUE(norvel.clickInWindow(200, 200));
    ASSERT_TRUE(norvel.key(QStringLiteral("ctrl+End")));

    QFile::remove(stop);
    QProcess typing;
    typing.start(QStringLiteral("sh"), {QStringLiteral("-c"), killedNoteTypingScript(bursts, stop)});
    ASSERT_TRUE(typing.waitForStarted());
    if (round % 2 == 1) {
      // Every other round waits for a save of some typing first, however
      // slow the machine, then kills during the saves that follow.
      ASSERT_TRUE(testwait::until(
          [&] { return QFileInfo(note).size() > qint64(original.size() + expectedPrefix.size()); }, 180000))
          << "no save of the typing";
      testwait::run(int(random->bounded(0, 3000)));
    } else {
      testwait::run(int(random->bounded(500, 9000)));
    }
    norvel.kill();
    // The typing ends its command first: what it still types goes to no
    // window, never into the next round's.
    QFile stopping(stop);
    ASSERT_TRUE(stopping.open(QIODevice::WriteOnly));
    ASSERT_TRUE(typing.state() == QProcess::NotRunning || typing.waitForFinished(60000)) << "the typing did not stop";

    // The original, then what this and earlier rounds typed: each round
    // types the same bursts again at the end of what the last one left.
    const QByteArray bytes = killedNoteBytes(note);
    ASSERT_TRUE(bytes.startsWith(original + expectedPrefix)) << bytes.size() << " bytes";
    const QByteArray added = bytes.mid(original.size() + expectedPrefix.size());
    ASSERT_TRUE(typed.startsWith(added)) << added.toStdString();
    if (!added.isEmpty()) ++roundsThatKeptTyping;
    expectedPrefix += added;
  }
  EXPECT_GT(roundsThatKeptTyping, 0) << "no round saved any typing";

  std::unique_ptr<DocumentFile> reopened;
  bool done = false;
  DocumentFile::open(note, nullptr, [&](std::unique_ptr<DocumentFile> file, auto) {
    reopened = std::move(file);
    done = true;
  });
  ASSERT_TRUE(testwait::until([&] { return done; }));
  ASSERT_TRUE(reopened);
  EXPECT_EQ(MarkdownFile::encode(reopened->text()), original + expectedPrefix);
}

}  // namespace
}  // namespace nv
