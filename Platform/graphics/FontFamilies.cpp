// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/graphics/FontFamilies.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>

namespace nv::platform::fontfamilies {

namespace {

QString familyOf(FcPattern* pattern, int index) {
  FcChar8* family = nullptr;
  if (FcPatternGetString(pattern, FC_FAMILY, index, &family) != FcResultMatch || !family) return {};
  return QString::fromUtf8(reinterpret_cast<const char*>(family));
}

bool fixedPitch(FcPattern* font) {
  int spacing = FC_PROPORTIONAL;
  return FcPatternGetInteger(font, FC_SPACING, 0, &spacing) == FcResultMatch && spacing >= FC_MONO;
}

}  // namespace

std::optional<QString> generic(Generic design) {
  const char* name = design == Generic::serif ? "serif" : "monospace";
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
  if (!pattern) return std::nullopt;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  // The families configured for the design come before the generic name.
  QStringList preferred;
  for (int i = 0;; ++i) {
    const QString family = familyOf(pattern, i);
    if (family.isEmpty() || family == QLatin1String(name)) break;
    preferred.append(family);
  }
  // The best match among the configured families; for monospace only a face
  // whose glyphs all share one width: a configuration may put a dual-width
  // family (a CJK "Mono") first, and text set in it does not line up. The
  // sorted list, dearer on a machine with many fonts, only when the match is
  // not such a face.
  auto accepted = [&](FcPattern* font) -> std::optional<QString> {
    const QString family = familyOf(font, 0);
    if (family.isEmpty() || !preferred.contains(family, Qt::CaseInsensitive)) return std::nullopt;
    if (design == Generic::monospace && !fixedPitch(font)) return std::nullopt;
    return family;
  };
  std::optional<QString> result;
  FcResult status = FcResultNoMatch;
  bool settled = false;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &status)) {
    result = accepted(match);
    settled = result.has_value() || design != Generic::monospace;
    FcPatternDestroy(match);
  }
  if (!settled) {
    if (FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &status)) {
      for (int i = 0; i < sorted->nfont && !result; ++i) result = accepted(sorted->fonts[i]);
      FcFontSetDestroy(sorted);
    }
  }
  FcPatternDestroy(pattern);
  return result;
}

std::optional<QString> rounded() {
  static const QRegularExpression pattern(QStringLiteral("\\bRounded\\b| Round$"));
  QStringList families = QFontDatabase::families();
  families.sort();
  for (const QString& family : families)
    if (pattern.match(family).hasMatch()) return family;
  return std::nullopt;
}

QStringList monospacedFamilies() {
  QStringList families;
  for (const QString& family : QFontDatabase::families()) {
    if (QFontDatabase::isFixedPitch(family) && !QFontDatabase::isPrivateFamily(family)) families.append(family);
  }
  families.sort(Qt::CaseInsensitive);
  return families;
}

bool hasFamily(QStringView name) {
  // Asked while styling every key: the font database's list of families is
  // made afresh on each request, so a copy is kept until the database changes.
  struct Known {
    QMutex lock;
    QPointer<QGuiApplication> watched;
    std::optional<QSet<QString>> families;
  };
  static Known known;
  auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  const QMutexLocker locked(&known.lock);
  if (application != known.watched) {
    known.families.reset();
    known.watched = application;
    if (application)
      QObject::connect(application, &QGuiApplication::fontDatabaseChanged, application, [] {
        const QMutexLocker relocked(&known.lock);
        known.families.reset();
      });
  }
  if (!known.families) {
    const QStringList families = QFontDatabase::families();
    known.families = QSet<QString>(families.begin(), families.end());
  }
  return known.families->contains(name.toString());
}

QString uncoveredCharacters(QStringView text) {
  // Every installed face's characters in one set, made on each call: a call
  // costs a few milliseconds, and fonts installed meanwhile count.
  FcCharSet* covered = FcCharSetCreate();
  FcPattern* any = FcPatternCreate();
  FcObjectSet* wanted = FcObjectSetBuild(FC_CHARSET, nullptr);
  if (FcFontSet* fonts = FcFontList(nullptr, any, wanted)) {
    for (int i = 0; i < fonts->nfont; ++i) {
      FcCharSet* characters = nullptr;
      if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &characters) == FcResultMatch)
        FcCharSetMerge(covered, characters, nullptr);
    }
    FcFontSetDestroy(fonts);
  }
  FcObjectSetDestroy(wanted);
  FcPatternDestroy(any);
  QString missing;
  QSet<char32_t> seen;
  for (const char32_t character : text.toUcs4()) {
    if (seen.contains(character)) continue;
    seen.insert(character);
    const QChar::Category category = QChar::category(character);
    const bool drawsNothing = QChar::isSpace(character) || category == QChar::Other_Control ||
                              category == QChar::Other_Format || category == QChar::Other_Surrogate ||
                              category == QChar::Other_NotAssigned || category == QChar::Mark_NonSpacing ||
                              category == QChar::Mark_Enclosing;
    if (!drawsNothing && !FcCharSetHasChar(covered, character)) missing += QString::fromUcs4(&character, 1);
  }
  FcCharSetDestroy(covered);
  return missing;
}

}  // namespace nv::platform::fontfamilies
