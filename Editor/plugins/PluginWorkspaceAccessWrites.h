// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plugin writes to the workspace. A plugin never writes itself: its writes
// are checked and read as one set (`prepare`), shown to the user as reviews,
// and only after approval staged as hidden temporaries beside their targets
// (".norvel-plugin-write-" and an upper-case UUID, mode 0600, flushed) and
// published together: a replaced file is exchanged with its temporary, a new
// one moved into place by an exclusive rename. A failure on the way swaps
// back what was published; what cannot be restored stays on disk under its
// temporary name and the error is "workspace-partial-write". Failures are
// PluginKitError values with an empty path, except CancellationError, the
// image decoder's errors and MarkdownFileError::invalidUTF8.
//
// On Linux the exchange and the exclusive rename are renameat2's
// RENAME_EXCHANGE and RENAME_NOREPLACE; a file system without them
// ("EINVAL") is "workspace-unavailable". The permissions copied onto a
// temporary are its mode bits, its "user." extended attributes and its POSIX
// ACLs (copyExtendedAttributes).
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

#include "Editor/plugins/PluginWorkspaceAccess.h"

namespace nv {

// One file a plugin's result asks to create or replace.
struct PluginWorkspaceAccess::Write {
  enum class Kind { document, attachment };

  Kind kind = Kind::document;
  QString path;
  QString text;     // a document's complete new text
  QByteArray data;  // an attachment's complete new bytes (an image)

  static Write document(QString path, QString text) { return {Kind::document, std::move(path), std::move(text), {}}; }
  static Write attachment(QString path, QByteArray data) {
    return {Kind::attachment, std::move(path), {}, std::move(data)};
  }
  friend bool operator==(const Write&, const Write&) = default;
};

// What the user sees of one file that would change.
struct PluginWorkspaceAccess::Review {
  struct ImageSize {
    qint64 width = 0;
    qint64 height = 0;
    friend bool operator==(const ImageSize&, const ImageSize&) = default;
  };

  QString path;
  std::optional<QString> beforeText;  // documents replacing a file
  std::optional<QString> afterText;   // documents
  std::optional<qint64> beforeBytes;  // nothing for a new file
  qint64 afterBytes = 0;
  std::optional<QString> documentDiff;       // documents, new files included
  std::optional<QImage> beforeThumbnail;     // attachments replacing an image
  std::optional<QImage> afterThumbnail;      // attachments
  std::optional<ImageSize> beforeImageSize;  // of the full images
  std::optional<ImageSize> afterImageSize;
  // For a new file: an entry of its folder whose name differs from its own
  // only in letter case or Unicode normalisation, which the review warns of.
  std::optional<QString> lookalikeOf;
  // For a new file without such an entry: one whose name a reader could take
  // for its own (a Cyrillic "е" for a Latin "e", a full-width letter, "1" for
  // "l"), which the review warns of too.
  std::optional<QString> confusableWith;
};

// A line of a file without its line feed; `terminated` when one followed.
struct PluginWorkspaceAccess::Line {
  QByteArray bytes;
  bool terminated = false;
  friend bool operator==(const Line&, const Line&) = default;
};

// One file that will change, with what was read of it while preparing.
struct PluginWorkspaceAccess::Change {
  QString path;
  bool document = false;
  Identity parent;                 // of the folder that holds the target
  std::optional<Contents> before;  // nothing for a new file
  QByteArray after;
};

// Called at fixed points of staging and publishing, so tests can change the
// workspace exactly there.
struct PluginWriteProbe {
  std::function<void()> afterStaging;             // commit: between stage and publish
  std::function<void()> afterChecks;              // publish: after the checks, before the first rename
  std::function<void(qsizetype)> beforeRollback;  // publish: before stage i's rename is undone
};

// A checked batch: immutable, holding no descriptor; dropping it touches nothing.
class PluginWorkspaceAccess::Prepared {
 public:
  Prepared(QList<Review> reviews, PluginWorkspaceAccess workspace, QList<Change> changes)
      : reviews_(std::move(reviews)), workspace_(std::move(workspace)), changes_(std::move(changes)) {}

  const QList<Review>& reviews() const { return reviews_; }
  const PluginWorkspaceAccess& workspace() const { return workspace_; }
  const QList<Change>& changes() const { return changes_; }

  // Every change written to a temporary beside its target, after checking
  // that nothing changed since preparing. Targets are never touched.
  std::shared_ptr<Staged> stage(const QSet<QString>& excluding, std::stop_token stop = {}) const;
  // stage, then publish with the same open documents.
  void commit(const QSet<QString>& excluding, std::stop_token stop = {}, const PluginWriteProbe& probe = {}) const;

 private:
  QList<Review> reviews_;
  PluginWorkspaceAccess workspace_;
  QList<Change> changes_;
};

// One staged change: its temporary in the target's folder, whose descriptor
// stays open as long as the stage does.
struct PluginWorkspaceAccess::Stage {
  Change change;
  Location location;
  QString temporary;     // the temporary's name in the folder
  Metadata replacement;  // the temporary as written and flushed

  // Creates and fills the temporary; a failure removes it again (only a
  // failure to look at the new file leaves an empty hidden temporary).
  static Stage make(Change change, Location location, std::stop_token stop);
  bool replaces() const { return change.before.has_value(); }
  // One rename: the exchange for a replaced file, the exclusive one for a new file.
  void publish() const;
  // The target holds the new content and, for a replaced file, the previous
  // version is intact under the temporary name.
  void verifyPublished(std::stop_token stop) const;
  // The rename undone, as long as the published file is untouched.
  void rollback() const;
  // Removes the temporary when it holds exactly `expected`.
  void removeTemporary(const Metadata& expected) const noexcept;
};

// Staged changes, shared between the tasks of the application. Exactly one
// publish or discard takes the stages; dropping the last reference discards.
class PluginWorkspaceAccess::Staged {
 public:
  Staged(PluginWorkspaceAccess workspace, std::vector<Stage> stages);
  ~Staged();
  Staged(const Staged&) = delete;
  Staged& operator=(const Staged&) = delete;

  const PluginWorkspaceAccess& workspace() const { return workspace_; }

  // Checks every target and temporary once more, then moves the temporaries
  // into place one at a time; a failure rolls back in reverse order. A
  // second publish, or one after discard, is "workspace-stale".
  void publish(const QSet<QString>& excluding, std::stop_token stop = {}, const PluginWriteProbe& probe = {});
  // Removes the temporaries still holding staged content; never fails.
  void discard() noexcept;

 private:
  std::optional<std::vector<Stage>> take();

  PluginWorkspaceAccess workspace_;
  std::mutex mutex_;
  std::optional<std::vector<Stage>> stages_;
};

}  // namespace nv
