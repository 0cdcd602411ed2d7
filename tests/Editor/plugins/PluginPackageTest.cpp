// SPDX-License-Identifier: GPL-3.0-or-later
// Package folders written into a temporary folder, loaded, hashed and packed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "Editor/plugins/PluginDirectory.h"
#include "Editor/plugins/PluginPackage.h"
#include "tests/support/PluginFailure.h"

namespace nv {
using nv::testing::failureOf;
using nv::testing::noFailure;
using nv::testing::PluginFailure;

namespace {

// The exact bytes matter, since they enter the content hash. A later test replaces the text
// "api":1, which must therefore stay free of spaces.
const QByteArray scriptManifest =
    R"({"format":1,"api":1,"id":"com.example.upper","version":"1.0.0","name":"Upper case","scope":"selection"})";
// The runtime field is what makes this a WASM package; the script manifest has no such field.
const QByteArray wasmManifest =
    R"({"format":2,"api":2,"id":"app.norvel.markdown-check","version":"1.2.3","name":)"
    R"("Markdown Check","scope":"document","ui":{"schema":1,"fields":[]},"runtime":"wasm"})";
// The length is given because the first byte is NUL: without it the array would end there and be
// empty. The first four bytes are the WebAssembly magic, the next four the version in
// little-endian order.
const QByteArray wasmHeader("\x00\x61\x73\x6D\x01\x00\x00\x00", 8);
const QString headerMessage = "command.wasm must have a WebAssembly version 1 header.";

class PluginPackageTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(root_.isValid()); }

  QString path(const QString& name) const { return root_.filePath(name); }
  // symlink() takes a path in the file system's own encoding, not a QString.
  QByteArray native(const QString& name) const { return QFile::encodeName(path(name)); }
  QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }

  // A package folder `name` holding the given files.
  void writePackage(const QString& name, const QList<std::pair<QString, QByteArray>>& files) const {
    // mkpath also succeeds when the folder exists, so a second call with the same name overwrites
    // the listed files and leaves the others in place. Some tests rely on this. An assertion that
    // fails here ends just this helper, not the test that called it.
    ASSERT_TRUE(QDir(root_.path()).mkpath(name));
    for (const auto& [file, bytes] : files) {
      QFile out(path(name + "/" + file));
      ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      ASSERT_EQ(out.write(bytes), bytes.size());
    }
  }
  // A load that succeeds yields noFailure(), so accepted and refused packages can share one table
  // of cases.
  PluginFailure loadFailure(const QString& name) const {
    return failureOf([&] { PluginPackage::load(url(name)); });
  }
  // Hidden entries are listed so that a leftover staging folder would show even with a leading
  // dot, and system entries so that a dangling symbolic link shows. Sorting by name allows
  // comparison with a fixed list.
  QStringList entries(const QString& folder = {}) const {
    return QDir(path(folder))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  }

 private:
  QTemporaryDir root_;
};

TEST(PluginPackageHash, FramesEachFileByNameAndLength) {
  const QByteArray input = PluginPackage::contentHashInput("{}", "command.js", "x");
  // Each file adds its name, a NUL, its length in eight big-endian bytes and its content. For the
  // manifest that is 13 + 1 + 8 + 2 = 24, for the script 10 + 1 + 8 + 1 = 20, together 44.
  EXPECT_EQ(input.size(), 44);
  EXPECT_EQ(input.left(24), QByteArray("manifest.json\0\0\0\0\0\0\0\0\x02{}", 24));
  // A fixed digest catches a change of the format that comparing two computed hashes would not
  // show.
  EXPECT_EQ(PluginPackage::contentHashOf("{}", "command.js", "x"),
            "a74a8972146f2da4f783f82451341d53c326d0995393a2b2c238bd2a1f3233f8");
  // Moving a byte across the boundary between the files changes the hash.
  EXPECT_NE(PluginPackage::contentHashOf("{}x", "command.js", ""),
            PluginPackage::contentHashOf("{}", "command.js", "x"));
}

TEST_F(PluginPackageTest, LoadsAScriptPackageAndPacksItIdentically) {
  // The manifest selects command.js, so the other two files must not matter, even though
  // command.wasm is no valid module.
  writePackage("upper.norvelplug", {{"manifest.json", scriptManifest},
                                    {"command.js", "export default () => \"é\";\n"},
                                    {"command.wasm", "not a module"},
                                    {"README.md", "# Upper"}});
  const PluginPackage package = PluginPackage::load(url("upper.norvelplug"));
  EXPECT_EQ(package.manifest().id(), "com.example.upper");
  EXPECT_EQ(package.manifestData(), scriptManifest);
  EXPECT_EQ(package.payload(), PluginPackage::Payload::javascript("export default () => \"é\";\n"));
  EXPECT_EQ(package.script(), "export default () => \"é\";\n");
  EXPECT_EQ(package.scriptData(), package.payloadData());
  EXPECT_EQ(package.payloadFilename(), "command.js");
  EXPECT_EQ(package.source(), url("upper.norvelplug"));
  EXPECT_EQ(package.contentHash(),
            PluginPackage::contentHashOf(scriptManifest, "command.js", "export default () => \"é\";\n"));

  package.pack(url("copy.norvelplug"));
  // pack writes just the manifest and the payload; the stray module and the README stay behind.
  EXPECT_EQ(entries("copy.norvelplug"), (QStringList{"command.js", "manifest.json"}));
  const PluginPackage copy = PluginPackage::load(url("copy.norvelplug"));
  EXPECT_EQ(copy.manifestData(), package.manifestData());
  EXPECT_EQ(copy.payloadData(), package.payloadData());
  EXPECT_EQ(copy.contentHash(), package.contentHash());

  // The hash covers the manifest's exact bytes.
  QByteArray respaced = scriptManifest;
  respaced.replace(R"("api":1)", R"("api": 1)");
  // This replaces the manifest alone and keeps command.js from the first call, so the one added
  // space is the whole difference. The package loaded earlier still holds the old bytes.
  writePackage("upper.norvelplug", {{"manifest.json", respaced}});
  EXPECT_NE(PluginPackage::load(url("upper.norvelplug")).contentHash(), package.contentHash());
}

TEST_F(PluginPackageTest, PackNeverReplacesAndLeavesNoStagingFolder) {
  writePackage("p.norvelplug", {{"manifest.json", scriptManifest}, {"command.js", "x"}});
  const PluginPackage package = PluginPackage::load(url("p.norvelplug"));
  // The target does not exist, so a check that follows links would take this name for free. pack
  // has to see the link itself.
  ASSERT_EQ(::symlink(native("nowhere").constData(), native("dangling.norvelplug").constData()), 0);
  package.pack(url("out.norvelplug"));

  const PluginFailure exists("output-exists", "", "Output already exists.");
  const PluginFailure badPath("invalid-path", "", "Pack output must be a new .norvelplug directory.");
  struct Case {
    QUrl to;
    PluginFailure expected;
  };
  // The cases cover an earlier output, a dangling link and the package's own source folder. The
  // suffix is compared with regard to case, and a missing parent folder is an error, not something
  // pack creates.
  const Case cases[] = {
      {url("out.norvelplug"), exists},
      {url("dangling.norvelplug"), exists},
      {url("p.norvelplug"), exists},
      {url("x.NorvelPlug"), badPath},
      {url(".NorvelPlug"), badPath},
      {url("x.norvelplug.zip"), badPath},
      {QUrl("https://example.com/x.norvelplug"), badPath},
      {url("missing/x.norvelplug"),
       PluginFailure("io-failure", "", "Cannot open directory without following a symbolic link.")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failureOf([&] { package.pack(c.to); }), c.expected) << c.to.toString().toStdString();
  }
  // None of the refused calls may leave anything behind, so the folder holds just what was there
  // before the loop. The next check shows that nothing was written through the dangling link.
  EXPECT_EQ(entries(), (QStringList{"dangling.norvelplug", "out.norvelplug", "p.norvelplug"}));
  EXPECT_FALSE(QFile::exists(path("nowhere")));
}

TEST_F(PluginPackageTest, LoadsTheMarkdownCheckModule) {
  writePackage("check.norvelplug", {{"manifest.json", wasmManifest}, {"command.wasm", wasmHeader}});
  const PluginPackage package = PluginPackage::load(url("check.norvelplug"));
  EXPECT_EQ(package.payload(), PluginPackage::Payload::markdownCheckWasm(wasmHeader));
  EXPECT_EQ(package.payloadFilename(), "command.wasm");
  // A WASM package has no script text, so script() is empty here and the module is reached through
  // the payload.
  EXPECT_EQ(package.script(), "");
  EXPECT_EQ(package.contentHash(), PluginPackage::contentHashOf(wasmManifest, "command.wasm", wasmHeader));

  package.pack(url("packed.norvelplug"));
  EXPECT_EQ(entries("packed.norvelplug"), (QStringList{"command.wasm", "manifest.json"}));
  EXPECT_EQ(PluginPackage::load(url("packed.norvelplug")).contentHash(), package.contentHash());
}

TEST_F(PluginPackageTest, RefusesBadModulesAndAnyCommandJsBesideThem) {
  const PluginFailure header("invalid-wasm", "", headerMessage);
  const PluginFailure beside("invalid-wasm", "", "A WASM package cannot contain command.js.");
  struct Case {
    const char* name;
    QByteArray module;
    PluginFailure expected;
  };
  // Each of the bad modules breaks one thing: the length, the version or the first magic byte. The
  // last case shows that bytes after a good header are accepted.
  const Case modules[] = {
      {"seven bytes", wasmHeader.left(7), header},
      {"version 2", QByteArray("\x00\x61\x73\x6D\x02\x00\x00\x00", 8), header},
      {"no magic", QByteArray("\x01\x61\x73\x6D\x01\x00\x00\x00", 8), header},
      {"empty", QByteArray(), header},
      {"header and a section", wasmHeader + QByteArray("\x00\x01\x00", 3), noFailure()},
  };
  for (const Case& c : modules) {
    // The same folder serves each case. Truncation in writePackage matters here: the empty module
    // follows one of eight bytes, which would otherwise remain.
    writePackage("w", {{"manifest.json", wasmManifest}, {"command.wasm", c.module}});
    EXPECT_EQ(loadFailure("w"), c.expected) << c.name;
  }

  writePackage("file", {{"manifest.json", wasmManifest}, {"command.wasm", wasmHeader}, {"command.js", "x"}});
  // With no files to write, this creates a folder that is itself named command.js. The next call
  // then adds the manifest and the module beside it.
  writePackage("folder/command.js", {});
  writePackage("folder", {{"manifest.json", wasmManifest}, {"command.wasm", wasmHeader}});
  writePackage("link", {{"manifest.json", wasmManifest}, {"command.wasm", wasmHeader}});
  // The link points to nothing. Together with the file and the folder it shows that the mere
  // presence of the name is refused, whether or not it can be read.
  ASSERT_EQ(::symlink("gone", native("link/command.js").constData()), 0);
  for (const QString name : {"file", "folder", "link"}) EXPECT_EQ(loadFailure(name), beside) << name.toStdString();
}

TEST_F(PluginPackageTest, RefusesScriptsThatAreNotPlainBoundedText) {
  const PluginFailure invalid("invalid-script", "",
                              "command.js must be nonempty UTF-8 source of at most 256 KiB, without NUL bytes.");
  struct Case {
    const char* name;
    QByteArray script;
    PluginFailure expected;
  };
  // The limit is inclusive: 256 × 1024 = 262144 bytes pass. One byte more fails with the code
  // invalid-file instead of invalid-script. The NUL case needs its explicit length, or the array
  // would end after "a".
  const Case cases[] = {
      {"empty", "", invalid},
      {"a NUL byte", QByteArray("a\0b", 3), invalid},
      {"not UTF-8", "caf\xE9", invalid},
      {"a cut-off sequence", "caf\xC3", invalid},
      {"exactly 256 KiB", QByteArray(262144, 'a'), noFailure()},
      {"one byte more", QByteArray(262145, 'a'), PluginFailure("invalid-file")},
  };
  for (const Case& c : cases) {
    writePackage("s", {{"manifest.json", scriptManifest}, {"command.js", c.script}});
    EXPECT_EQ(loadFailure("s"), c.expected) << c.name;
  }
}

TEST_F(PluginPackageTest, ManifestAndFolderFailuresPassThrough) {
  writePackage("no-script", {{"manifest.json", scriptManifest}});
  writePackage("no-manifest", {{"command.js", "x"}});
  writePackage("bad-manifest", {{"manifest.json", "{}"}, {"command.js", "x"}});
  // This is one byte over 16 KiB. Spaces alone are no manifest either, so the code invalid-file
  // expected below shows that the size is checked before decoding.
  writePackage("big-manifest", {{"manifest.json", QByteArray(16385, ' ')}, {"command.js", "x"}});
  writePackage("real", {{"manifest.json", scriptManifest}, {"command.js", "x"}});
  // The target is a package that loads under its own name, so the failure of "alias" comes from
  // the link and not from the content.
  ASSERT_EQ(::symlink(native("real").constData(), native("alias").constData()), 0);

  EXPECT_EQ(loadFailure("no-script"), PluginFailure("io-failure", "", "Cannot open required file command.js."));
  EXPECT_EQ(loadFailure("no-manifest"), PluginFailure("io-failure", "", "Cannot open required file manifest.json."));
  // Comparing with a direct decode shows that load hands on the manifest's own error unchanged,
  // without fixing its text here.
  EXPECT_EQ(loadFailure("bad-manifest"), failureOf([] { PluginManifest::decode("{}"); }));
  EXPECT_EQ(loadFailure("big-manifest").code, "invalid-file");
  EXPECT_EQ(loadFailure("alias").code, "io-failure");
  EXPECT_EQ(failureOf([] { PluginPackage::load(QUrl("https://example.com/a.norvelplug")); }).code, "invalid-path");

  // Reading through a handle keeps the caller's URL as the source.
  const QUrl source("file:///anywhere/else.norvelplug");
  // The handle decides what is read and the URL is just recorded: the content comes from "real",
  // although the URL names another place.
  EXPECT_EQ(PluginPackage::read(PluginDirectory::open(url("real")), source).source(), source);
}

}  // namespace

}  // namespace nv
