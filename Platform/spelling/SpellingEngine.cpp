// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/spelling/SpellingEngine.h"

#include <hunspell.h>
#include <unicode/ucnv.h>

#include <QFile>
#include <QRegularExpression>

#include "Platform/spelling/SpellingWords.h"

namespace nv::platform {

namespace {

// ICU's name for the encodings that Hunspell files declare with SET.
QByteArray icuEncodingName(QByteArray name) {
  name = name.trimmed().toUpper();
  static const QRegularExpression iso(QStringLiteral("^ISO-?8859-?(\\d+)$"));
  const auto match = iso.match(QString::fromLatin1(name));
  // "ISO8859-1" and "ISO-8859-1" both come out as "ISO-8859-1".
  if (match.hasMatch()) return "ISO-8859-" + match.captured(1).toLatin1();
  // The prefix is 12 characters long, so "microsoft-cp1251", upper-cased above, becomes
  // "windows-1251".
  if (name.startsWith("MICROSOFT-CP")) return "windows-" + name.mid(12);
  // A dictionary that declares nothing is read as ISO-8859-1; other names go to ICU as they are.
  return name.isEmpty() ? QByteArray("ISO-8859-1") : name;
}

}  // namespace

// A Hunspell handle paired with the converter for its encoding. Both carry state that calls
// change, even from const methods, so once the dictionary is in dictionary_ it may be used only
// with mutex_ held.
struct SpellingEngine::Dictionary {
  struct ConverterDeleter {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
  };

  Hunhandle* handle = nullptr;
  std::unique_ptr<UConverter, ConverterDeleter> converter;

  // Also frees a half-built dictionary when load gives up after creating the handle; the converter
  // follows by its own deleter.
  ~Dictionary() {
    if (handle) Hunspell_destroy(handle);
  }

  // The word in the dictionary's encoding; empty when a character does not fit.
  QByteArray encode(QStringView word) const {
    // Room for four bytes per UTF-16 unit plus a margin for the terminator: a 5-unit word gets 28
    // bytes.
    QByteArray bytes(word.size() * 4 + 8, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(converter.get());
    const int32_t length = ucnv_fromUChars(converter.get(), bytes.data(), int32_t(bytes.size()),
                                           reinterpret_cast<const UChar*>(word.utf16()), int32_t(word.size()), &status);
    // Callers read an empty result as "cannot be written in this encoding", not as an error.
    if (U_FAILURE(status)) return {};
    bytes.truncate(length);
    return bytes;
  }

  QString decode(const char* bytes) const {
    const int32_t size = int32_t(qstrlen(bytes));
    // Two UTF-16 units per byte leaves room for characters that need a surrogate pair.
    QString text(size * 2 + 2, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(converter.get());
    const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()), int32_t(text.size()),
                                         bytes, size, &status);
    if (U_FAILURE(status)) return {};
    text.truncate(length);
    return text;
  }
};

SpellingEngine::SpellingEngine() = default;
SpellingEngine::~SpellingEngine() = default;

bool SpellingEngine::load(const QString& affixPath, const QString& dictionaryPath) {
  // Checked first because Hunspell_create can return a handle even when a file is missing.
  if (!QFile::exists(affixPath) || !QFile::exists(dictionaryPath)) return false;
  auto dictionary = std::make_unique<Dictionary>();
  dictionary->handle =
      Hunspell_create(QFile::encodeName(affixPath).constData(), QFile::encodeName(dictionaryPath).constData());
  if (!dictionary->handle) return false;
  const char* declared = Hunspell_get_dic_encoding(dictionary->handle);
  UErrorCode status = U_ZERO_ERROR;
  dictionary->converter.reset(ucnv_open(icuEncodingName(declared ? declared : "").constData(), &status));
  if (U_FAILURE(status) || !dictionary->converter) return false;
  // A character the encoding lacks fails the conversion instead of turning into a substitute.
  status = U_ZERO_ERROR;
  ucnv_setFromUCallBack(dictionary->converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  // Bytes that are invalid in the encoding fail too, so decode returns an empty string and
  // suggestions drops that entry.
  ucnv_setToUCallBack(dictionary->converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return false;
  // The files are parsed before the lock is taken, so checks go on with the old dictionary
  // meanwhile. Copying the accepted words and swapping happen under one lock, so a word accepted
  // from another thread cannot fall between the two and be missing from the new dictionary.
  std::lock_guard lock(mutex_);
  for (const QString& word : std::as_const(accepted_)) {
    const QByteArray bytes = dictionary->encode(word);
    if (!bytes.isEmpty()) Hunspell_add(dictionary->handle, bytes.constData());
  }
  dictionary_ = std::move(dictionary);
  return true;
}

bool SpellingEngine::isLoaded() const {
  std::lock_guard lock(mutex_);
  return dictionary_ != nullptr;
}

// The caller must hold mutex_. The mutex is not recursive, which is why misspelledRanges calls
// this for each word and not check. Without a dictionary every word passes.
bool SpellingEngine::checkLocked(QStringView word) const {
  if (!dictionary_ || word.isEmpty()) return true;
  QString composed = word.toString().normalized(QString::NormalizationForm_C);
  // Compared as composed UTF-16, the form accept stores, so it does not depend on the dictionary's
  // encoding.
  if (accepted_.contains(composed)) return true;
  const QByteArray bytes = dictionary_->encode(composed);
  // A word the encoding cannot hold cannot be judged, so it counts as correct.
  if (bytes.isEmpty()) return true;
  if (Hunspell_spell(dictionary_->handle, bytes.constData())) return true;
  // Dictionaries without a rule for the typographic apostrophe know the plain one.
  if (!composed.contains(u'\u2019')) return false;
  // A second try with the plain apostrophe: "don’t" rejected above is looked up again as "don't",
  // first among the accepted words and then in the dictionary.
  composed.replace(u'\u2019', u'\'');
  if (accepted_.contains(composed)) return true;
  const QByteArray plain = dictionary_->encode(composed);
  return plain.isEmpty() || Hunspell_spell(dictionary_->handle, plain.constData()) != 0;
}

bool SpellingEngine::check(QStringView word) const {
  std::lock_guard lock(mutex_);
  return checkLocked(word);
}

QStringList SpellingEngine::suggestions(QStringView word, int limit) const {
  std::lock_guard lock(mutex_);
  QStringList found;
  if (!dictionary_ || limit <= 0) return found;
  const QString composed = word.toString().normalized(QString::NormalizationForm_C);
  const QByteArray bytes = dictionary_->encode(composed);
  if (bytes.isEmpty()) return found;
  char** list = nullptr;
  const int count = Hunspell_suggest(dictionary_->handle, &list, bytes.constData());
  const bool curly = composed.contains(u'\u2019');
  // The limit counts suggestions kept, not entries read, so undecodable or repeated entries do not
  // use it up.
  for (int i = 0; i < count && found.size() < limit; ++i) {
    QString suggestion = dictionary_->decode(list[i]);
    if (suggestion.isEmpty()) continue;
    // Suggestions follow the apostrophe style of the word typed. This comes before the duplicate
    // test because "don't" and "don’t" become equal here.
    if (curly) suggestion.replace(u'\'', u'\u2019');
    if (!found.contains(suggestion)) found.append(suggestion);
  }
  // Frees all `count` entries even when the loop stopped early at the limit; `found` holds decoded
  // copies.
  if (list) Hunspell_free_list(dictionary_->handle, &list, count);
  return found;
}

QList<Range> SpellingEngine::misspelledRanges(QStringView text, const QList<Range>& excluded) const {
  QList<Range> misspelled;
  // Splitting the text uses no shared state, so it is done before taking the lock.
  const QList<Range> words = spellwords::wordsToCheck(text);
  std::lock_guard lock(mutex_);
  if (!dictionary_) return misspelled;
  // One cursor serves all words, which relies on both `words` and `excluded` being in ascending
  // order. Ranges ending at or before the current word's start are passed for good, since later
  // words start further on.
  auto skip = excluded.cbegin();
  for (const Range word : words) {
    while (skip != excluded.cend() && skip->end() <= word.location) ++skip;
    bool excludedWord = false;
    // Looks ahead without moving `skip`, as a long range can cover the next words too. With 5–7
    // excluded, a word at 0–4 is checked, while one at 5–9 is left out.
    for (auto it = skip; it != excluded.cend() && it->location < word.end(); ++it) {
      if (it->intersects(word)) excludedWord = true;
    }
    if (excludedWord) continue;
    if (!checkLocked(text.sliced(word.location, word.length))) misspelled.append(word);
  }
  return misspelled;
}

void SpellingEngine::accept(const QString& word) {
  const QString composed = word.normalized(QString::NormalizationForm_C);
  std::lock_guard lock(mutex_);
  // Remembered even when no dictionary is loaded; load adds the set to each dictionary it brings
  // in.
  accepted_.insert(composed);
  // Also offered among the suggestions from now on.
  if (!dictionary_) return;
  const QByteArray bytes = dictionary_->encode(composed);
  // A word that does not fit the encoding is never offered as a suggestion, but checkLocked still
  // finds it in accepted_.
  if (!bytes.isEmpty()) Hunspell_add(dictionary_->handle, bytes.constData());
}

}  // namespace nv::platform
