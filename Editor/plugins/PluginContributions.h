// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor contributions a plugin's manifest declares: a shortcut for its
// command, completions, fenced blocks in languages of its own and named
// inline styles. Every value is built through a checking constructor (make)
// or read from JSON through the same checks; every broken rule throws
// "invalid-contributions", "Invalid plugin editor contributions." at
// /contributions.
#include <QLatin1StringView>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "Editor/plugins/JSONDecoder.h"
#include "Editor/plugins/JSONValue.h"
#include "Editor/plugins/RawValues.h"

namespace nv {

class PluginContributions {
 public:
  class Shortcut {
   public:
    enum class Modifier { command, option, shift, control };

    // `key` one of a-z and 0-9; modifiers without repeats, with command and
    // with option or control (or both); shift may be added. Stored sorted by
    // raw value: command, control, option, shift.
    static Shortcut make(QString key, std::vector<Modifier> modifiers);

    const QString& key() const { return key_; }
    const std::vector<Modifier>& modifiers() const { return modifiers_; }

    JSONValue toJSON() const;
    static Shortcut decode(const JSONDecoder& decoder);
    // Key and sorted modifiers: the order a manifest lists them never matters.
    friend bool operator==(const Shortcut&, const Shortcut&) = default;

   private:
    Shortcut() = default;
    QString key_;
    std::vector<Modifier> modifiers_;
  };

  class Completion {
   public:
    // `trigger` ";" and then ^[a-z][a-z0-9_-]{0,31}\z; `insert` a shown text
    // of 4096 bytes with line breaks; `label` one line of 120 bytes.
    static Completion make(QString trigger, QString insert, QString label);

    const QString& trigger() const { return trigger_; }
    const QString& insert() const { return insert_; }
    const QString& label() const { return label_; }

    JSONValue toJSON() const;
    static Completion decode(const JSONDecoder& decoder);
    friend bool operator==(const Completion&, const Completion&) = default;

   private:
    Completion() = default;
    QString trigger_;
    QString insert_;
    QString label_;
  };

  class Block {
   public:
    enum class Renderer { text, table, barChart, script };

    // `language` "norvel-" and then ^[a-z][a-z0-9-]{0,31}\z.
    static Block make(QString language, Renderer renderer);

    const QString& language() const { return language_; }
    Renderer renderer() const { return renderer_; }

    JSONValue toJSON() const;
    static Block decode(const JSONDecoder& decoder);
    friend bool operator==(const Block&, const Block&) = default;

   private:
    Block() = default;
    QString language_;
    Renderer renderer_ = Renderer::text;
  };

  class Inline {
   public:
    enum class Style { accent, badge, muted, command };

    // `name` ^[a-z][a-z0-9-]{0,31}\z.
    static Inline make(QString name, Style style);

    const QString& name() const { return name_; }
    Style style() const { return style_; }

    JSONValue toJSON() const;
    static Inline decode(const JSONDecoder& decoder);
    friend bool operator==(const Inline&, const Inline&) = default;

   private:
    Inline() = default;
    QString name_;
    Style style_ = Style::accent;
  };

  // Checks the whole with validate(). An absent list and an empty one count
  // the same in every rule, but stay apart in equality and encoding.
  static PluginContributions make(std::optional<Shortcut> shortcut,
                                  std::optional<std::vector<Completion>> completions = std::nullopt,
                                  std::optional<std::vector<Block>> blocks = std::nullopt,
                                  std::optional<std::vector<Inline>> inline_ = std::nullopt);

  const std::optional<Shortcut>& shortcut() const { return shortcut_; }
  const std::optional<std::vector<Completion>>& completions() const { return completions_; }
  const std::optional<std::vector<Block>>& blocks() const { return blocks_; }
  const std::optional<std::vector<Inline>>& inline_() const { return inlineStyles_; }

  // Something is contributed; at most 16 completions, 8 blocks and 8 inline
  // styles; triggers, languages and names unique.
  void validate() const;

  // Absent members are left out; modifiers are written sorted.
  JSONValue toJSON() const;
  // Any of "shortcut", "completions", "blocks" and "inline", and no other.
  static PluginContributions decode(const JSONDecoder& decoder);

  friend bool operator==(const PluginContributions&, const PluginContributions&) = default;

 private:
  PluginContributions() = default;
  std::optional<Shortcut> shortcut_;
  std::optional<std::vector<Completion>> completions_;
  std::optional<std::vector<Block>> blocks_;
  std::optional<std::vector<Inline>> inlineStyles_;
};

// Over the key and the sorted modifiers.
size_t qHash(const PluginContributions::Shortcut& shortcut, size_t seed = 0);

template <>
struct RawValues<PluginContributions::Shortcut::Modifier> {
  using M = PluginContributions::Shortcut::Modifier;
  static constexpr std::pair<M, QLatin1StringView> cases[] = {
      {M::command, QLatin1StringView("command")},
      {M::option, QLatin1StringView("option")},
      {M::shift, QLatin1StringView("shift")},
      {M::control, QLatin1StringView("control")},
  };
};

template <>
struct RawValues<PluginContributions::Block::Renderer> {
  using R = PluginContributions::Block::Renderer;
  static constexpr std::pair<R, QLatin1StringView> cases[] = {
      {R::text, QLatin1StringView("text")},
      {R::table, QLatin1StringView("table")},
      {R::barChart, QLatin1StringView("barChart")},
      {R::script, QLatin1StringView("script")},
  };
};

template <>
struct RawValues<PluginContributions::Inline::Style> {
  using S = PluginContributions::Inline::Style;
  static constexpr std::pair<S, QLatin1StringView> cases[] = {
      {S::accent, QLatin1StringView("accent")},
      {S::badge, QLatin1StringView("badge")},
      {S::muted, QLatin1StringView("muted")},
      {S::command, QLatin1StringView("command")},
  };
};

}  // namespace nv
