// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One page of the off-screen web engine (OffscreenWeb's profile), held in a
// web view that is never shown by itself: page scripts off, nothing but
// its own bytes and data URLs loaded, and no navigation after its own load.
// Each call's completion runs once, with the first outcome. Main thread only.
#include <QObject>
#include <QSize>
#include <memory>

#include "Platform/web/WebPage.h"

namespace nv::platform {

class OffscreenWebPage : public QObject, public WebPage {
  Q_OBJECT

 public:
  explicit OffscreenWebPage(QSize viewSize, QObject* parent = nullptr);
  ~OffscreenWebPage() override;

  void load(const QByteArray& html, std::function<void(const std::optional<LoadFailure>&)> done) override;
  void evaluate(const QString& script, std::function<void(const QVariant&)> done) override;
  void printToPdf(const QString& path, const QPageLayout& layout, std::function<void(bool)> done) override;
  QString title() const override;
  QWidget* view() const override;

 private:
  struct Data;
  std::unique_ptr<Data> d_;
};

}  // namespace nv::platform
