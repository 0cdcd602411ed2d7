// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "Platform/pdf/PdfFile.h"
#include "Platform/print/SharedPageSetup.h"
#include "Platform/web/OffscreenWeb.h"
#include "Platform/web/OffscreenWebPage.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/ScopedEnvironment.h"

namespace nv::platform {
namespace {

TEST(OffscreenWebSandboxTest, IsOffOnlyForRootOrInsideASeccompSandbox) {
  struct Case {
    bool root;
    const char* status;
    bool off;
  };
  const Case cases[] = {
      {true, "Name:\tnorvel\nSeccomp:\t0\nNoNewPrivs:\t0\n", true},
      {false, "Name:\tnorvel\nNoNewPrivs:\t1\nSeccomp:\t2\nSeccomp_filters:\t1\n", true},
      {false, "NoNewPrivs:\t0\nSeccomp:\t2\n", false},
      {false, "NoNewPrivs:\t1\nSeccomp:\t0\n", false},
      {false, "NoNewPrivs:\t1\nSeccomp:\t1\n", false},
      {false, "", false},
  };
  // Root alone is enough. Otherwise both NoNewPrivs 1 and Seccomp 2 are needed, in either order,
  // and the line Seccomp_filters must not be taken for Seccomp. An empty status counts as no outer
  // sandbox.
  for (const Case& c : cases) EXPECT_EQ(OffscreenWeb::sandboxMustBeOff(c.root, c.status), c.off) << c.status;

  nv::testing::ScopedEnvironment environment;
  environment.set("QTWEBENGINE_DISABLE_SANDBOX", "0");
  // A value that is already in the environment wins, whatever the process's own state would call
  // for.
  OffscreenWeb::prepareProcess();
  EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), "0");
  environment.restore();
}

class OffscreenWebPageTest : public ::testing::Test {
 protected:
  // Loads `html`; the failure, if any.
  std::optional<OffscreenWebPage::LoadFailure> load(OffscreenWebPage& page, const QByteArray& html) {
    // Turns the callback into a plain return value by running the event loop until it is called.
    // The callback writes to these locals, so it must come before this returns; a wait over 60 s
    // fails the test.
    bool done = false;
    std::optional<OffscreenWebPage::LoadFailure> failure;
    page.load(html, [&](const std::optional<OffscreenWebPage::LoadFailure>& outcome) {
      EXPECT_FALSE(done) << "a second outcome";
      done = true;
      failure = outcome;
    });
    EXPECT_TRUE(testwait::until([&] { return done; }, 60000));
    return failure;
  }
  QVariant evaluate(OffscreenWebPage& page, const QString& script) {
    // The optional tells a script that has not answered yet from one that answered with an invalid
    // QVariant.
    std::optional<QVariant> value;
    page.evaluate(script, [&](const QVariant& result) { value = result; });
    EXPECT_TRUE(testwait::until([&] { return value.has_value(); }, 30000));
    return value.value_or(QVariant());
  }
};

TEST_F(OffscreenWebPageTest, RunsNoPageScriptAndLoadsNothingFromOutside) {
  OffscreenWebPage page(QSize(480, 800));
  const auto failure = load(page,
                            "<!DOCTYPE html><html><head><title>Own title</title></head><body><p>Hello</p>"
                            "<script>document.title='ran'</script><img src=x onerror=\"document.title='ran'\">"
                            "<img src=\"https://example.invalid/r.png\"><img src=\"file:///etc/hostname\">"
                            "<iframe src=\"https://example.invalid/\"></iframe></body></html>");
  ASSERT_FALSE(failure);
  // Gives late work, such as the error handler of the broken image, time to run and change the
  // title if it could.
  testwait::run(200);
  EXPECT_EQ(page.title(), "Own title");
  // Scripts passed in through evaluate do run, although those of the page do not. The checks below
  // depend on that difference.
  EXPECT_EQ(evaluate(page, "document.body.innerText.trim()"), QVariant("Hello"));
  EXPECT_EQ(evaluate(page, "document.title"), QVariant("Own title"));
  // No image loaded: the remote and file sources are stopped before they
  // reach the profile's gate (a page of the local scheme may not reach them),
  // and the gate blocks whatever gets past.
  EXPECT_EQ(evaluate(page, "Array.from(document.images).map(i => i.naturalWidth).join()"), QVariant("0,0,0"));
}

TEST_F(OffscreenWebPageTest, LoadsALargePageAndWritesItAsAPdf) {
  QByteArray html = "<!DOCTYPE html><html><body>";
  // One paragraph is 1008 bytes, so the loop below stops after 2235 of them, just past 2200 KiB.
  const QByteArray paragraph = "<p>" + QByteArray(1000, 'x') + "</p>\n";
  while (html.size() < 2200 * 1024) html += paragraph;
  html += "<h1 id=last>The end</h1></body></html>";
  OffscreenWebPage page(QSize(480, 800));
  ASSERT_FALSE(load(page, html));
  // The heading is the last element, so finding it shows that the page was not cut short on the
  // way.
  EXPECT_EQ(evaluate(page, "document.getElementById('last').textContent"), QVariant("The end"));

  QTemporaryDir folder;
  const QString pdf = folder.filePath("page.pdf");
  // Empty until the callback reports, so a failed write (false) is not mistaken for one still
  // under way.
  std::optional<bool> written;
  page.printToPdf(pdf, SharedPageSetup::current(), [&](bool success) { written = success; });
  // A loaded machine takes minutes over this page; the entry's own time
  // limit is 600 s.
  ASSERT_TRUE(testwait::until([&] { return written.has_value(); }, 450000));
  EXPECT_TRUE(*written);
  // Opening the result checks the file itself and not just the reported success. A text this long
  // has to spread over more than one page.
  const auto file = PdfFile::open(pdf);
  ASSERT_NE(file, nullptr);
  EXPECT_GT(file->pageCount(), 1);
}

}  // namespace
}  // namespace nv::platform
