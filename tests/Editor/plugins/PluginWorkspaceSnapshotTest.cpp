// SPDX-License-Identifier: GPL-3.0-or-later
// The snapshot as a value: its rules, its strict JSON form and the path
// helpers capture is built on.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginWorkspaceSnapshot.h"
#include "tests/support/PluginFailure.h"

namespace nv {
using nv::testing::decodeFailure;
using nv::testing::failureOf;
using nv::testing::noFailure;
using nv::testing::PluginFailure;

namespace {

using Snapshot = PluginWorkspaceSnapshot;
using Status = Snapshot::Link::Status;
using LinkKind = Snapshot::Link::Kind;
using FileKind = Snapshot::File::Kind;

// A valid starting point whose order matters: the rule cases below edit entries by index, with
// files[0] the attachment, files[1] the document, links[0] resolved and links[1] missing.
// Reordering either list changes which rule a case breaks, and also the exact JSON expected
// further down.
Snapshot sample() {
  Snapshot snapshot;
  snapshot.document = "notes/today.md";
  snapshot.files = {{"images/photo.png", FileKind::attachment}, {"notes/today.md", FileKind::document}};
  // A resolved link names a listed file by its path from the root, while its target stays relative
  // to the document: "../images/photo.png" seen from notes/ is "images/photo.png". A missing link
  // has no path at all.
  snapshot.links = {{"../images/photo.png", LinkKind::image, Status::resolved, "images/photo.png"},
                    {"Plan", LinkKind::wiki, Status::missing, std::nullopt}};
  return snapshot;
}

}  // namespace

TEST(PluginWorkspaceSnapshot, ValidateRules) {
  // Both failures expect an empty location, so a broken rule is reported for the snapshot as a
  // whole and not for the entry that broke it.
  const PluginFailure invalid(QString(plugincode::invalidWorkspace), "", "Invalid workspace snapshot.");
  const PluginFailure limit(QString(plugincode::workspaceLimit), "", "The workspace snapshot exceeds its limits.");
  const struct {
    const char* name;
    std::function<void(Snapshot&)> change;
    PluginFailure failure;
  } cases[] = {
      {"as built (a resolved link to an attachment)", [](Snapshot&) {}, noFailure()},
      {"the same path twice", [](Snapshot& s) { s.files.push_back(s.files[0]); }, invalid},
      {"canonically equal paths",
       [](Snapshot& s) {
         // These two names differ as strings, one using the single character U+00E9 and the other
         // "e" followed by the combining accent U+0301. Only a comparison that applies Unicode
         // canonical equivalence sees the duplicate.
         s.files.push_back({QString::fromUtf16(u"caf\u00e9.md"), FileKind::document});
         s.files.push_back({QString::fromUtf16(u"cafe\u0301.md"), FileKind::document});
       },
       invalid},
      {"a doubled slash",
       [](Snapshot& s) {
         s.files.push_back({"a//b.md", FileKind::document});
       },
       invalid},
      {"a first piece of dot",
       [](Snapshot& s) {
         s.files.push_back({"./a.md", FileKind::document});
       },
       invalid},
      {"a trailing slash",
       [](Snapshot& s) {
         s.files.push_back({"a/", FileKind::attachment});
       },
       invalid},
      {"an empty path",
       [](Snapshot& s) {
         s.files.push_back({"", FileKind::attachment});
       },
       invalid},
      {"the document an attachment", [](Snapshot& s) { s.files[1].kind = FileKind::attachment; }, invalid},
      {"the document not listed", [](Snapshot& s) { s.document = "notes/other.md"; }, invalid},
      {"a resolved link to nothing", [](Snapshot& s) { s.links[0].path = "images/other.png"; }, invalid},
      {"a resolved link without path", [](Snapshot& s) { s.links[0].path.reset(); }, invalid},
      {"a missing link with a path", [](Snapshot& s) { s.links[1].path = "notes/today.md"; }, invalid},
      {"a target with NUL", [](Snapshot& s) { s.links[1].target = QString("a") + QChar(0); }, invalid},
      {"a target of 4097 bytes", [](Snapshot& s) { s.links[1].target = QString(4097, u'a'); }, invalid},
      {"a target of 4096 bytes", [](Snapshot& s) { s.links[1].target = QString(4096, u'a'); }, noFailure()},
      {"513 links", [](Snapshot& s) { s.links.resize(513, s.links[1]); }, limit},
      {"512 links", [](Snapshot& s) { s.links.resize(512, s.links[1]); }, noFailure()},
      {"4097 files",
       [](Snapshot& s) {
         // The two files of the sample plus 4095 more make 4097. Numbered names keep the paths
         // distinct, so the duplicate rule cannot be what fails here.
         for (int i = 0; i < 4095; ++i) s.files.push_back({QString("f%1").arg(i), FileKind::attachment});
       },
       limit},
  };
  for (const auto& c : cases) {
    // Each case edits its own copy, so one broken rule never leaks into the next case.
    Snapshot snapshot = sample();
    c.change(snapshot);
    EXPECT_EQ(failureOf([&] { snapshot.validate(); }), c.failure) << c.name;
  }
}

TEST(PluginWorkspaceSnapshot, JSONRoundTripLeavesOutAbsentPaths) {
  const Snapshot snapshot = sample();
  const QByteArray json = writeJSON(snapshot.toJSON());
  // Compared byte for byte, which fixes the member order, the escaped slashes and the absence of a
  // "path" member for the missing link, where a null would be wrong.
  EXPECT_EQ(json, R"({"document":"notes\/today.md","files":[{"path":"images\/photo.png","kind":"attachment"},)"
                  R"({"path":"notes\/today.md","kind":"document"}],"links":[{"target":"..\/images\/photo.png",)"
                  R"("kind":"image","status":"resolved","path":"images\/photo.png"},)"
                  R"({"target":"Plan","kind":"wiki","status":"missing"}]})");
  // Reading the text back has to turn the absent member into an empty optional again, or the
  // equality fails.
  EXPECT_EQ(strictDecode<Snapshot>(json, 1 << 20), snapshot);
}

TEST(PluginWorkspaceSnapshot, StrictReading) {
  // Two codes split the failures: this one is for a wrong set of members, including a link path
  // that contradicts the status, and the other is for a member whose value is absent, of the wrong
  // type or an unknown word.
  const QString fields(plugincode::invalidFields);
  const QString shape(plugincode::invalidJson);
  const struct {
    const char* json;
    // The second part locates the failure in the JSON. A wrong member set points at the object, as
    // in "/files/0", and a bad value points at the member, as in "/files/0/kind". The first case
    // decodes although its document is not among the files, so decoding does not enforce that
    // rule; validate() does.
    PluginFailure failure;
  } cases[] = {
      {R"({"document":"a.md","files":[],"links":[]})", noFailure()},
      {R"({"document":"a.md","files":[],"links":[],"more":1})", {fields, ""}},
      {R"({"document":"a.md","files":[{"path":"a.md","kind":"document","size":1}],"links":[]})", {fields, "/files/0"}},
      {R"({"document":"a.md","files":[{"path":"a.md","kind":"folder"}],"links":[]})", {shape, "/files/0/kind"}},
      {R"({"document":"a.md","files":[],"links":[{"target":"x","kind":"wiki","status":"missing","path":"a.md"}]})",
       {fields, "/links/0"}},
      {R"({"document":"a.md","files":[],"links":[{"target":"x","kind":"wiki","status":"resolved"}]})",
       {fields, "/links/0"}},
      // The status is read before the member set is looked at.
      {R"({"document":"a.md","files":[],"links":[{"target":"x","kind":"wiki","extra":1}]})",
       {shape, "/links/0/status"}},
      {R"({"document":"a.md","files":[],"links":[{"target":"x","kind":"wiki","status":"gone"}]})",
       {shape, "/links/0/status"}},
      {R"({"document":"a.md","files":[],"links":[{"target":"x","kind":"web","status":"missing"}]})",
       {shape, "/links/0/kind"}},
      {R"({"document":null,"files":[],"links":[]})", {shape, "/document"}},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeFailure<Snapshot>(c.json), c.failure) << c.json;
}

TEST(PluginWorkspaceSnapshot, PathHelpers) {
  EXPECT_TRUE(Snapshot::isSnapshotPath(u"notes/today.md"));
  // Refused are the empty path, an absolute one, and pieces that are empty or start with a dot.
  // The last entry shows that an ordinary hidden name such as ".b" is refused as well as "." and
  // "..".
  for (const QString path : {"", "/a.md", "a/", "a//b", "./a", "a/../b", "a/.b"}) {
    EXPECT_FALSE(Snapshot::isSnapshotPath(path)) << path.toStdString();
  }
  // A single plain piece, so nothing but its length can refuse it.
  EXPECT_FALSE(Snapshot::isSnapshotPath(QString(4097, u'a')));

  const auto relative = [](const char* url, const char* root) {
    return Snapshot::rootRelativePath(QUrl(url), QUrl(root));
  };
  EXPECT_EQ(relative("file:///ws/notes/a.md", "file:///ws"), "notes/a.md");
  // A slash at the end of the root makes no difference to the result. The next case has a root
  // that is nothing but a slash, where adding another before comparing would find no match.
  EXPECT_EQ(relative("file:///ws/notes/a.md", "file:///ws/"), "notes/a.md");
  EXPECT_EQ(relative("file:///ws/a.md", "file:///"), "ws/a.md");
  // The root itself yields no value, not an empty path.
  EXPECT_EQ(relative("file:///ws", "file:///ws"), std::nullopt);
  // "/wsx" begins with the characters of "/ws" but is a sibling, so a match has to end at a slash.
  EXPECT_EQ(relative("file:///wsx/a.md", "file:///ws"), std::nullopt);
  EXPECT_EQ(relative("https://host/ws/a.md", "file:///ws"), std::nullopt);

  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  // The temporary folder may itself be reached through a symbolic link. Without resolving it
  // first, the expected URLs could differ from the real paths for a reason unrelated to the test.
  const QString real = QDir(temp.path()).canonicalPath();
  ASSERT_TRUE(QDir(real).mkdir("folder"));
  ASSERT_TRUE(QFile::link(real + "/folder", real + "/link"));
  // The link is followed and the trailing slash kept; without one in the input, as in the next
  // check, none is added.
  EXPECT_EQ(Snapshot::realPathURL(QUrl::fromLocalFile(real + "/link/")), QUrl::fromLocalFile(real + "/folder/"));
  EXPECT_EQ(Snapshot::realPathURL(QUrl::fromLocalFile(real + "/link")), QUrl::fromLocalFile(real + "/folder"));
  // A path that does not exist has no real path, so the result is empty instead of the input
  // returned unchanged.
  EXPECT_EQ(Snapshot::realPathURL(QUrl::fromLocalFile(real + "/missing")), std::nullopt);
}

}  // namespace nv
