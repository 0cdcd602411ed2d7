// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>
#include <memory>
#include <vector>

#include "Editor/documents/MarkdownDrop.h"
#include "Platform/runtime/DocumentController.h"
#include "Platform/runtime/Scheduler.h"
#include "tests/support/EventLoopWait.h"

namespace nv {
namespace {

using platform::DocumentController;

// Documents by file; opening reports on the next turn, failing for the
// paths in `failing`.
class FakeController final : public DocumentController {
 public:
  // An open window as the controller sees it. Closing only clears isOpen and the object stays
  // alive, so a test can still read its pointer afterwards.
  struct FakeDocument final : Document {
    FakeDocument(FakeController& owner, std::optional<QString> file, bool changed)
        : owner(owner), file(std::move(file)), changed(changed) {}
    std::optional<QString> fileURL() const override { return file; }
    bool hasUnsavedChanges() const override { return changed; }
    // The comma joins both steps into one statement: log the path, or "untitled" when there is
    // none, then mark the document closed.
    void close() override { owner.closed.append(file.value_or(QStringLiteral("untitled"))), isOpen = false; }
    FakeController& owner;
    std::optional<QString> file;
    bool changed;
    bool isOpen = true;
  };

  // The pointer stays valid as more documents are added, because a growing vector moves the
  // unique_ptrs and not the documents they own.
  FakeDocument* add(std::optional<QString> file, bool changed = false) {
    documents_.push_back(std::make_unique<FakeDocument>(*this, std::move(file), changed));
    return documents_.back().get();
  }

  // Logs the request at once but reports the outcome a turn later, so a test can see whether the
  // caller waits for one file before it asks for the next.
  void openDocument(const QString& path, bool, OpenCompletion completion) override {
    requested.append(path);
    // Taken before this request adds anything, so the entry shows what earlier completions opened
    // or closed.
    openAtRequest.append(documents().size());
    // The path and the completion are captured by value, since the caller's references may be gone
    // by the next turn.
    platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [this, path, completion] {
      if (failing.contains(path)) return completion(nullptr);
      // A file that is already open is handed back as it is. A closed document with the same path
      // is passed over, and a new one is added instead.
      for (const auto& document : documents_) {
        if (document->isOpen && document->file == path) return completion(document.get());
      }
      completion(add(path));
    });
  }

  QList<Document*> documents() const override {
    QList<Document*> open;
    for (const auto& document : documents_) {
      if (document->isOpen) open.append(document.get());
    }
    return open;
  }

  QStringList requested;
  // Runs parallel to requested: entry n is the number of open documents when request n was made.
  QList<qsizetype> openAtRequest;
  QStringList closed;
  // Read when the completion runs, not when the request is made.
  QStringList failing;

 private:
  // Keeps closed documents too; documents() filters them out.
  std::vector<std::unique_ptr<FakeDocument>> documents_;
};

class MarkdownDropTest : public ::testing::Test {
 protected:
  void SetUp() override { DocumentController::setShared(&controller); }
  // The controller dies with the fixture, so the shared pointer must be cleared before that.
  void TearDown() override { DocumentController::setShared(nullptr); }
  // Waits for the total number of requests since the test began, not for those of the latest call.
  // The last request still has its completion to come a turn later, so the loop runs on for a
  // while to let that and any closing happen. The comma expression makes the result true after
  // that run.
  bool settled(int expectedRequests) {
    return testwait::until([&] { return controller.requested.size() == expectedRequests; }) &&
           (testwait::run(30), true);
  }
  FakeController controller;
};

TEST_F(MarkdownDropTest, OpensInOrderAndClosesUntouchedUntitledWindows) {
  // Of the three windows, only this one is both untitled and unchanged, so it is the only one that
  // may close.
  controller.add(std::nullopt);
  controller.add(QStringLiteral("/saved.md"));
  auto* typedIn = controller.add(std::nullopt, true);
  MarkdownDrop::openFiles()({QStringLiteral("/a.md"), QStringLiteral("/b.md"), QStringLiteral("/c.md")});
  // The first request goes out within the call itself; no turn has run yet, so a second one would
  // show here.
  EXPECT_EQ(controller.requested, QStringList{QStringLiteral("/a.md")}) << "one at a time";
  ASSERT_TRUE(settled(3));
  EXPECT_EQ(controller.requested,
            (QStringList{QStringLiteral("/a.md"), QStringLiteral("/b.md"), QStringLiteral("/c.md")}));
  // Comparing the whole list also shows that /saved.md and the newly opened files were left alone.
  EXPECT_EQ(controller.closed, QStringList{QStringLiteral("untitled")});
  EXPECT_TRUE(typedIn->isOpen);
}

TEST_F(MarkdownDropTest, FailuresCloseNothingAndTheRestStillOpens) {
  auto* untitled = controller.add(std::nullopt);
  controller.failing = {QStringLiteral("/broken.md")};
  MarkdownDrop::openDocuments({QStringLiteral("/broken.md"), QStringLiteral("/b.md")});
  ASSERT_TRUE(settled(2));
  // The failed open adds no document, so the count of 1 is the untitled window still being open; 0
  // would mean it had been closed.
  EXPECT_EQ(controller.openAtRequest.at(1), 1) << "the failure closed nothing";
  EXPECT_FALSE(untitled->isOpen) << "closed once the second file opened";

  // A file already open still counts as opened.
  auto* another = controller.add(std::nullopt);
  // The file is open from the call before, so the fake returns that document and adds none.
  MarkdownDrop::openDocuments({QStringLiteral("/b.md")});
  ASSERT_TRUE(settled(3));
  EXPECT_FALSE(another->isOpen);

  MarkdownDrop::openDocuments({});
  // Gives a request made on a later turn the chance to appear before the count is checked.
  testwait::run(20);
  EXPECT_EQ(controller.requested.size(), 3);
}

TEST(MarkdownDrop, FilesOnADrop) {
  QMimeData mime;
  // The photo drops out by its extension. The web address ends in .md and drops out because it is
  // not a local file.
  mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/n/notes.md")), QUrl::fromLocalFile(QStringLiteral("/n/photo.png")),
                QUrl(QStringLiteral("https://example.org/x.md"))});
  EXPECT_EQ(MarkdownDrop::urls(mime), QStringList{QStringLiteral("/n/notes.md")});
  EXPECT_TRUE(MarkdownDrop::urls(QMimeData()).isEmpty());

  for (const char* name : {"Notes.MD", "a.txt", "a.text", "a.markdown", "a.mdown"}) {
    EXPECT_TRUE(MarkdownDrop::isMarkdownFile(QString::fromLatin1(name))) << name;
  }
  // The whole extension must match, so "mdx" fails. ".md" has no name before the dot, and in
  // "dir.md/file" only the last path part counts.
  for (const char* name : {"a.mdx", "README", ".md", "dir.md/file"}) {
    EXPECT_FALSE(MarkdownDrop::isMarkdownFile(QString::fromLatin1(name))) << name;
  }
}

}  // namespace
}  // namespace nv
