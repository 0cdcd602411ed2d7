// SPDX-License-Identifier: GPL-3.0-or-later
// Link resolution from a fixed listing: path links against both forms of the
// root, the URI rules, skipped entries, and wiki links with their ties.
#include <gtest/gtest.h>

#include "Editor/plugins/PluginWorkspaceLinkIndex.h"

namespace nv {

namespace {

using Snapshot = PluginWorkspaceSnapshot;
using Index = Snapshot::LinkIndex;
using Status = Snapshot::Link::Status;
using Kind = Snapshot::Link::Kind;
using FileKind = Snapshot::File::Kind;

// Marks every path as a document whatever its extension; attachments are added by hand afterwards.
std::vector<Snapshot::File> documents(std::initializer_list<const char16_t*> paths) {
  std::vector<Snapshot::File> files;
  for (const char16_t* path : paths) files.push_back({QString::fromUtf16(path), FileKind::document});
  return files;
}

// notes/today.md in a workspace whose real root is /real/ws and whose root as
// given was /given/ws.
Index notesIndex() {
  // "100%.md" and "notes[1].md" are in the listing on purpose: when a link to them is unsupported,
  // the cause is the URI rules and not a missing file.
  std::vector<Snapshot::File> files =
      documents({u"notes/100%.md", u"notes/my file.md", u"notes/notes[1].md", u"notes/tasks.md", u"notes/today.md"});
  files.push_back({"images/photo.png", FileKind::attachment});
  // Entries that exist but are not listed. A link that passes through one is unsupported, where an
  // unknown name would be missing.
  const QSet<QString> skipped = {".git", "notes/.hidden", "notes/link", "private"};
  // The real root comes first and the given root second; the flag after the document means that
  // letter case counts.
  return Index("/real/ws", "/given/ws", "notes/today.md", true, skipped, files);
}

// One row of the table below. The path stays null unless the status is resolved.
struct PathCase {
  const char16_t* target;
  Kind kind;
  Status status;
  const char16_t* path;  // when resolved
};

}  // namespace

TEST(PluginWorkspaceLinkIndex, ResolvesPathsFromTheDocumentsFolder) {
  const Index index = notesIndex();
  constexpr Kind md = Kind::markdown;
  // The kind matters only for a target without a path: "#intro" is the document itself as a
  // Markdown link but unsupported as an image. A photo resolves under either kind.
  constexpr Kind image = Kind::image;
  // Paths are followed step by step from notes/. "../notes/tasks.md" goes up to the root and down
  // again, so it resolves. "/real/ws/../ws/notes/tasks.md" leaves the root on the way and is
  // outside, although it would end inside. "../notes" names a folder, which is not a listed file,
  // so it is missing, while a trailing slash as in "sub/" is unsupported. A bare space is
  // accepted, but a stray "%" or bracket is not.
  const PathCase cases[] = {
      {u"tasks.md", md, Status::resolved, u"notes/tasks.md"},
      {u"./tasks.md", md, Status::resolved, u"notes/tasks.md"},
      {u"../notes/tasks.md", md, Status::resolved, u"notes/tasks.md"},
      {u" \t<tasks.md>\n", md, Status::resolved, u"notes/tasks.md"},
      {u"tasks.md?x=1#intro", md, Status::resolved, u"notes/tasks.md"},
      {u"../images/photo.png", image, Status::resolved, u"images/photo.png"},
      {u"../images/photo.png", md, Status::resolved, u"images/photo.png"},
      {u"today.md", image, Status::resolved, u"notes/today.md"},
      {u"../../x.md", md, Status::outsideWorkspace, nullptr},
      {u"../notes/../../x.md", md, Status::outsideWorkspace, nullptr},
      {u"sub/", md, Status::unsupported, nullptr},
      {u"../notes", md, Status::missing, nullptr},
      {u"Tasks.MD", md, Status::missing, nullptr},
      {u"nothing.md", md, Status::missing, nullptr},
      // Percent-encoding and the URI grammar.
      {u"<my file.md>", md, Status::resolved, u"notes/my file.md"},
      {u"my%20file.md", md, Status::resolved, u"notes/my file.md"},
      {u"my file.md", md, Status::resolved, u"notes/my file.md"},
      {u"100%.md", md, Status::unsupported, nullptr},
      {u"notes[1].md", md, Status::unsupported, nullptr},
      {u"a%00b.md", md, Status::unsupported, nullptr},
      {u"%FF.md", md, Status::unsupported, nullptr},
      {u"a#b#c", md, Status::unsupported, nullptr},
      {u":tasks.md", md, Status::unsupported, nullptr},
      // Fragments and queries alone.
      {u"#intro", md, Status::resolved, u"notes/today.md"},
      {u"?x#intro", md, Status::resolved, u"notes/today.md"},
      {u"#", md, Status::resolved, u"notes/today.md"},
      {u"#intro", image, Status::unsupported, nullptr},
      {u"?x", md, Status::unsupported, nullptr},
      // Schemes and hosts.
      {u"https://example.com/tasks.md", md, Status::unsupported, nullptr},
      {u"mailto:someone@example.com", md, Status::unsupported, nullptr},
      {u"C:/notes/tasks.md", md, Status::unsupported, nullptr},
      {u"notes:today.md", md, Status::unsupported, nullptr},
      {u"file:///real/ws/notes/tasks.md", md, Status::resolved, u"notes/tasks.md"},
      {u"FILE://LocalHost/given/ws/notes/tasks.md", md, Status::resolved, u"notes/tasks.md"},
      {u"file://server/real/ws/notes/tasks.md", md, Status::unsupported, nullptr},
      {u"file://[::1]/real/ws/notes/tasks.md", md, Status::unsupported, nullptr},
      {u"file:tasks.md", md, Status::unsupported, nullptr},
      {u"file:", md, Status::unsupported, nullptr},
      {u"file:#intro", md, Status::unsupported, nullptr},
      // Absolute paths under either root.
      {u"/real/ws/notes/tasks.md", md, Status::resolved, u"notes/tasks.md"},
      {u"/given/ws/images/photo.png", image, Status::resolved, u"images/photo.png"},
      {u"/real/ws/../ws/notes/tasks.md", md, Status::outsideWorkspace, nullptr},
      {u"/elsewhere/tasks.md", md, Status::outsideWorkspace, nullptr},
      {u"/real/ws", md, Status::missing, nullptr},
      {u"/real/ws/", md, Status::unsupported, nullptr},
      {u"~/notes.md", md, Status::unsupported, nullptr},
      {u"//server/notes.md", md, Status::unsupported, nullptr},
      {u"   ", md, Status::unsupported, nullptr},
      {u"<>", md, Status::unsupported, nullptr},
      // Skipped entries, even when a later ".." leads back out.
      {u"../.git/config", md, Status::unsupported, nullptr},
      {u".hidden/x.md", md, Status::unsupported, nullptr},
      {u"link/x.md", md, Status::unsupported, nullptr},
      {u"../private/../notes/tasks.md", md, Status::unsupported, nullptr},
      {u"/real/ws/private/../notes/tasks.md", md, Status::unsupported, nullptr},
  };
  for (const PathCase& c : cases) {
    const QString target = QString::fromUtf16(c.target);
    // Resolution carries a path only on success, so a null in the table becomes an empty optional.
    const Index::Resolution expected{c.status, c.path ? std::optional(QString::fromUtf16(c.path)) : std::nullopt};
    EXPECT_EQ(index.resolvePath(target, c.kind), expected) << target.toStdString();
    // For links that are not wiki links, resolve() must agree with resolvePath() and hand back the
    // target untouched, with its spaces, brackets and encoding.
    const Snapshot::Link link = index.resolve({target, c.kind});
    EXPECT_EQ(link, (Snapshot::Link{target, c.kind, expected.status, expected.path})) << target.toStdString();
  }
}

TEST(PluginWorkspaceLinkIndex, CaseInsensitiveNamesMatchTheListedSpelling) {
  std::vector<Snapshot::File> files = documents({u"tasks.md", u"today.md"});
  // With the flag false, case is ignored in three places: file names, the root in an absolute
  // path, and skipped entries. The resolved path is spelled as in the listing, so "Tasks.MD" gives
  // "tasks.md".
  const Index insensitive("/WS", "/WS", "today.md", false, {"Private"}, files);
  EXPECT_EQ(insensitive.resolvePath("Tasks.MD", Kind::markdown), (Index::Resolution{Status::resolved, "tasks.md"}));
  EXPECT_EQ(insensitive.resolvePath("/ws/TASKS.md", Kind::markdown), (Index::Resolution{Status::resolved, "tasks.md"}));
  // "private" matches the skipped "Private", and the ".." after it does not undo that.
  EXPECT_EQ(insensitive.resolvePath("private/../tasks.md", Kind::markdown).status, Status::unsupported);

  const Index sensitive("/WS", "/WS", "today.md", true, {}, files);
  EXPECT_EQ(sensitive.resolvePath("Tasks.MD", Kind::markdown).status, Status::missing);
  // Once case counts, "/ws" is no longer the root "/WS", so the path is outside the workspace and
  // not just missing.
  EXPECT_EQ(sensitive.resolvePath("/ws/tasks.md", Kind::markdown).status, Status::outsideWorkspace);
}

TEST(PluginWorkspaceLinkIndex, ResolvesWikiLinksByName) {
  std::vector<Snapshot::File> files =
      documents({u"Plan.md", u"Résumé.md", u"notes/Plan.md", u"notes/today.md", u"projects/Plan.md"});
  files.push_back({"photo.png", FileKind::attachment});
  const Index index("/ws", "/ws", "notes/today.md", true, {}, files);
  // Names are matched with letter case, accents and character width ignored, after any "|" alias
  // and "#" heading are cut off. A folder in the target is binding: "other/Plan" is missing and
  // does not fall back to another Plan.md. The photo is listed but is an attachment, and wiki
  // links find documents only. A heading alone means the current document, while an alias alone
  // names nothing.
  const struct {
    const char16_t* target;
    Status status;
    const char16_t* path;
  } cases[] = {
      // The document's own folder wins a tie.
      {u"Plan", Status::resolved, u"notes/Plan.md"},
      {u"Plan.md", Status::resolved, u"notes/Plan.md"},
      {u"plan|see the plan", Status::resolved, u"notes/Plan.md"},
      {u"Plan#Goals", Status::resolved, u"notes/Plan.md"},
      {u"ＰＬＡＮ", Status::resolved, u"notes/Plan.md"},
      {u"projects/Plan", Status::resolved, u"projects/Plan.md"},
      {u"projects/plan.md", Status::resolved, u"projects/Plan.md"},
      {u"other/Plan", Status::missing, nullptr},
      {u"Resume", Status::resolved, u"Résumé.md"},
      {u"#Goals", Status::resolved, u"notes/today.md"},
      {u"photo.png", Status::missing, nullptr},
      {u"Nothing", Status::missing, nullptr},
      {u"", Status::unsupported, nullptr},
      {u"   ", Status::unsupported, nullptr},
      {u"|alias", Status::unsupported, nullptr},
  };
  for (const auto& c : cases) {
    const QString target = QString::fromUtf16(c.target);
    const std::optional<QString> path = c.path ? std::optional(QString::fromUtf16(c.path)) : std::nullopt;
    // The resolved path is the listed spelling, not the one typed in the link.
    EXPECT_EQ(index.resolve({target, Kind::wiki}), (Snapshot::Link{target, Kind::wiki, c.status, path}))
        << target.toStdString();
  }
}

TEST(PluginWorkspaceLinkIndex, WikiTiesGoToTheFewestCharactersThenTheFirst) {
  // The document lies at the root, where there is no Plan.md, so the rule for its own folder
  // cannot decide. In the first case "a/Plan.md" has 9 characters against 10. In the second both
  // have 9 and the earlier one in the listing wins. In the third both have 10 UTF-16 units, so
  // counting units would wrongly pick "ab/Plan.md", the first.
  const struct {
    std::vector<Snapshot::File> files;
    const char16_t* winner;
  } cases[] = {
      {documents({u"a/Plan.md", u"bb/Plan.md", u"today.md"}), u"a/Plan.md"},
      {documents({u"a/Plan.md", u"b/Plan.md", u"today.md"}), u"a/Plan.md"},
      // "é" written as e and a combining accent is one character of two units.
      {documents({u"ab/Plan.md", u"e\u0301/Plan.md", u"today.md"}), u"e\u0301/Plan.md"},
  };
  for (const auto& c : cases) {
    const Index index("/ws", "/ws", "today.md", true, {}, c.files);
    EXPECT_EQ(index.resolve({"Plan", Kind::wiki}).path, QString::fromUtf16(c.winner));
  }
}

}  // namespace nv
