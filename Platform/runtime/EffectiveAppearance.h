// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The appearance (light or dark) views draw in. The application's setting
// either names one or follows the system; following the system reads the
// lightness of the application palette's window colour, and a palette change
// re-reads it. Every view of the application shares the answer.
//
// A change is signalled and posted on the default notification centre
// (DidChangeNotification, user info "appearance" = the new name); scroll
// views pass it on to their logical views. Main thread only.
#include <QObject>
#include <QString>
#include <QStringView>
#include <optional>

#include "Platform/graphics/Color.h"

class QPalette;
class QWidget;

namespace nv::platform {

enum class AppearanceSetting { system, light, dark };

class EffectiveAppearance : public QObject {
  Q_OBJECT

 public:
  static constexpr QStringView DidChangeNotification = u"EffectiveAppearanceDidChange";

  static EffectiveAppearance& instance();

  Appearance current() const { return override_.value_or(current_); }
  // The appearance `view` draws in.
  Appearance of(const QWidget* view) const;
  // "light" or "dark".
  static QString name(Appearance appearance);
  // Dark when the palette's window colour is darker than mid grey.
  static Appearance fromPalette(const QPalette& palette);

  AppearanceSetting setting() const { return setting_; }
  void setSetting(AppearanceSetting setting);

  // While one lives, current() and of() answer its appearance, for drawing
  // that must not follow the window's (an exported page). Nothing is
  // signalled or posted, at its start or its end. Nests; main thread only.
  class Override {
   public:
    explicit Override(Appearance appearance);
    ~Override();
    Override(const Override&) = delete;
    Override& operator=(const Override&) = delete;

   private:
    std::optional<Appearance> previous_;
  };

 signals:
  void changed(nv::platform::Appearance appearance);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  EffectiveAppearance();
  ~EffectiveAppearance() override;
  void update();

  AppearanceSetting setting_ = AppearanceSetting::system;
  Appearance current_ = Appearance::light;
  std::optional<Appearance> override_;
};

}  // namespace nv::platform
