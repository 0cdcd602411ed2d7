// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/WelcomeDocuments.h"

#include <QFile>
#include <QHash>

#include "Editor/documents/MarkdownFile.h"
#include "Platform/files/FileManager.h"
#include "Platform/files/FileWriting.h"
#include "Platform/files/Paths.h"
#include "Platform/script/Resources.h"

namespace nv::WelcomeDocuments {

namespace {

using platform::FileError;
using platform::FileErrorCode;
using platform::FileManager;

// Puts starter Markdown documents into a folder in the user's language, and later updates the app
// name in them. seed reduces the language code to a supported one and copies that language's
// templates, with the name filled in, where no such file exists. rename rewrites a copy only while
// it still equals its template filled with the old name, so edited documents stay as they are.
// Both build their text with readText and filled; a change to either affects which copies rename
// recognises.
QString welcomeName(const QString& language) {
  static const QHash<QString, QString> names{{QStringLiteral("en"), QStringLiteral("Welcome.md")},
                                             {QStringLiteral("zh-Hans"), QStringLiteral("欢迎使用.md")},
                                             {QStringLiteral("ja"), QStringLiteral("ようこそ.md")}};
  return names.value(language);
}

// The template files of a language, in listing order; none when the
// folder is missing or cannot be listed.
QStringList templates(const QString& language) {
  const QString folder = templatesFolder();
  if (folder.isEmpty()) return {};
  const auto entries = FileManager::defaultManager().contentsOfDirectory(folder + u'/' + language);
  if (!entries) return {};
  QStringList files;
  for (const auto& entry : entries.value()) {
    if (platform::paths::pathExtension(entry.name) == u"md") files.append(entry.path);
  }
  return files;
}

platform::FileResult<QString> readText(const QString& path) {
  const auto bytes = platform::readWholeFile(path, true);
  if (!bytes) return bytes.error();
  auto text = MarkdownFile::decode(bytes.value());
  if (!text) return FileError::file(FileErrorCode::fileReadInapplicableStringEncoding, path);
  return text.value();
}

QString filled(QString text, const QString& appName) { return text.replace(QStringLiteral("{{app}}"), appName); }

// A plain write over the file.
void writeText(const QString& path, const QString& text) {
  const QByteArray bytes = MarkdownFile::encode(text);
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

}  // namespace

const QStringList& languages() {
  static const QStringList codes{QStringLiteral("en"), QStringLiteral("zh-Hans"), QStringLiteral("ja")};
  return codes;
}

QString language(const std::optional<QString>& code) {
  if (!code) return QStringLiteral("en");
  if (languages().contains(*code)) return *code;
  // Regional forms fall back to the supported language: zh-Hans-CN gives zh-Hans and ja_JP gives
  // ja, while zh-Hant matches nothing here and ends as en.
  if (code->startsWith(u"zh-Hans") || *code == u"zh_CN" || *code == u"zh") return QStringLiteral("zh-Hans");
  if (code->startsWith(u"ja")) return QStringLiteral("ja");
  return QStringLiteral("en");
}

// Returns a reference, so a caller can point it at another folder for all later calls. An absent
// resource leaves it empty, and templates then yields nothing.
QString& templatesFolder() {
  static QString folder = platform::Resources::folder(QStringLiteral("Editor/Welcome")).value_or(QString());
  return folder;
}

platform::FileResult<std::optional<QString>> seed(const QString& folder, const QString& appName,
                                                  const std::optional<QString>& code) {
  const QString chosen = language(code);
  FileManager& manager = FileManager::defaultManager();
  if (auto created = manager.createDirectory(folder, true); !created) return created.error();
  std::optional<QString> welcome;
  for (const QString& source : templates(chosen)) {
    const QString name = platform::paths::lastComponent(source);
    const QString target = folder + u'/' + name;
    // Noted before the test for an existing file, so a repeated seed still returns the welcome
    // document's path.
    if (name == welcomeName(chosen)) welcome = target;
    if (manager.itemExists(target)) continue;
    const auto text = readText(source);
    // Stops at the first failure but leaves the files already written; another call skips those
    // and carries on with the rest.
    if (!text) return text.error();
    // Never over anything: an item that appeared since the test is skipped too.
    const auto written = platform::writeExclusively(target, MarkdownFile::encode(filled(text.value(), appName)));
    if (!written && !written.error().is(FileErrorCode::fileWriteFileExists)) return written.error();
  }
  return welcome;
}

void rename(const QString& folder, const QString& oldName, const QString& newName) {
  // Tries every language, because the folder does not record which one it was seeded with.
  for (const QString& language : languages()) {
    for (const QString& source : templates(language)) {
      const auto text = readText(source);
      if (!text) continue;
      const QString target = folder + u'/' + platform::paths::lastComponent(source);
      const auto current = readText(target);
      // A missing or undecodable copy is skipped, and so is one that differs at all. With the
      // template "Hello {{app}}" and the old name A, "Hello A" is rewritten but "Hello A!" is
      // kept.
      if (!current || current.value() != filled(text.value(), oldName)) continue;
      writeText(target, filled(text.value(), newName));
    }
  }
}

}  // namespace nv::WelcomeDocuments
