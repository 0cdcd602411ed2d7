// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/html/render/HTMLInlineRendering.h"

#include "MarkdownEngine/html/render/HTMLInlineLeaves.h"
#include "MarkdownEngine/html/render/HTMLSourceText.h"
#include "MarkdownEngine/syntax/directives/DirectiveArguments.h"
#include "MarkdownEngine/syntax/directives/DirectiveRegistry.h"
#include "MarkdownEngine/syntax/inline/InlineParser.h"
#include "MarkdownEngine/syntax/tree/LinkDestination.h"
#include "Platform/text/HTMLEscape.h"
#include "Platform/text/StringAppend.h"

namespace nv::htmlrendering {

namespace {

using htmlsource::slice;

constexpr QStringView directivePrefix = u"directive.";

// Renders a node list depth first. A frame is one list of siblings; nodes
// that only wrap their children (emphasis, links) write their opening tag,
// push their children and leave the closing tag to the frame. Extension
// spans and directives need their children's HTML as a whole, so their
// frame collects it in a buffer of its own.
class InlineWalk {
 public:
  InlineWalk(QStringView text, const Env& env) : text_(text), env_(env), frames_(std::move(spareFrames())) {}
  // The stack's room goes back to the thread for the next walk; a walk
  // started inside this one found none and made its own.
  ~InlineWalk() {
    constexpr size_t keptFrames = 64;
    if (frames_.capacity() > keptFrames) return;
    frames_.clear();
    spareFrames() = std::move(frames_);
  }
  InlineWalk(const InlineWalk&) = delete;
  InlineWalk& operator=(const InlineWalk&) = delete;

  // Appends to `into`, which the outermost frame holds meanwhile.
  void render(QString& into, const InlineNode* nodes, size_t count, bool autolinks) {
    frames_.push_back(Frame{nodes, count, 0, autolinks, QString(), nullptr, nullptr, nullptr, std::move(into), 0});
    for (;;) {
      const size_t top = frames_.size() - 1;
      if (frames_[top].next < frames_[top].count) {
        const InlineNode& node = frames_[top].nodes[frames_[top].next++];
        visit(node, top);
        continue;
      }
      Frame done = std::move(frames_[top]);
      frames_.pop_back();
      if (frames_.empty()) {
        into = std::move(done.out);
        return;
      }
      if (done.owner) {
        out(frames_.size() - 1) += finishOwner(done);
      } else {
        platform::appendUnits(out(frames_.size() - 1), done.closing);
      }
    }
  }

 private:
  struct Frame {
    const InlineNode* nodes;
    size_t count;
    size_t next;
    bool autolinks;
    // Written after the last child (frames without an owner).
    QString closing;
    // The span whose HTML is made from the children's, with its directive or
    // extension.
    const InlineNode* owner;
    const MarkdownDirective* directive;
    const MarkdownExtension* extension;
    // The children's HTML (frames with an owner, and the outermost frame).
    QString out;
    // The frame whose `out` this frame writes into.
    size_t outFrame;
  };

  QString& out(size_t frame) { return frames_[frames_[frame].outFrame].out; }

  // One walk per paragraph or list item: its stack is not allocated anew each
  // time. Never inlined, so that the thread's variable is found once per walk.
  [[gnu::noinline]] static std::vector<Frame>& spareFrames() {
    thread_local std::vector<Frame> spare;
    return spare;
  }

  void pushChildren(const InlineNode& node, size_t parent, bool autolinks, QString closing) {
    const size_t outFrame = frames_[parent].outFrame;
    frames_.push_back(Frame{node.children().data(), node.children().size(), 0, autolinks, std::move(closing), nullptr,
                            nullptr, nullptr, QString(), outFrame});
  }

  void pushOwner(const InlineNode& node, bool autolinks, const MarkdownDirective* directive,
                 const MarkdownExtension* extension) {
    frames_.push_back(Frame{node.children().data(), node.children().size(), 0, autolinks, QString(), &node, directive,
                            extension, QString(), frames_.size()});
  }

  QString finishOwner(const Frame& frame) {
    if (frame.directive) return directiveHTML(*frame.owner, *frame.directive, frame.out);
    return frame.extension->html(frame.out);
  }

  QString source(platform::Range range) const { return slice(text_, range).toString(); }

  void visit(const InlineNode& node, size_t frame) {
    const bool autolinks = frames_[frame].autolinks;
    const MarkdownHTMLHooks& hooks = env_.hooks;
    switch (node.tag()) {
      case InlineNode::Tag::text: {
        const QStringView text = slice(text_, node.range());
        if (autolinks) {
          appendAutolinkedHTML(out(frame), text);
        } else {
          appendHTMLEscaped(out(frame), text);
        }
        return;
      }
      case InlineNode::Tag::code:
        platform::appendUnits(out(frame), u"<code>");
        appendHTMLEscaped(out(frame), slice(text_, node.content()));
        platform::appendUnits(out(frame), u"</code>");
        return;
      case InlineNode::Tag::emphasis:
        switch (node.kind()) {
          case EmphasisKind::italic:
            platform::appendUnits(out(frame), u"<em>");
            pushChildren(node, frame, autolinks, QStringLiteral("</em>"));
            return;
          case EmphasisKind::bold:
            platform::appendUnits(out(frame), u"<strong>");
            pushChildren(node, frame, autolinks, QStringLiteral("</strong>"));
            return;
          case EmphasisKind::boldItalic:
            platform::appendUnits(out(frame), u"<strong><em>");
            pushChildren(node, frame, autolinks, QStringLiteral("</em></strong>"));
            return;
        }
        return;
      case InlineNode::Tag::link: {
        // No automatic links inside a link's text. A destination in angle
        // brackets is written, and checked by the hook, as its address.
        QString destination = linkdestination::address(slice(text_, node.url()));
        if (hooks.linkDestination) {
          std::optional<QString> replaced = hooks.linkDestination(destination);
          if (!replaced) {
            pushChildren(node, frame, false, QString());
            return;
          }
          destination = std::move(*replaced);
        }
        QString& into = out(frame);
        platform::appendUnits(into, u"<a href=\"");
        appendHTMLEscaped(into, destination);
        platform::appendUnits(into, u"\">");
        pushChildren(node, frame, false, QStringLiteral("</a>"));
        return;
      }
      case InlineNode::Tag::image:
        out(frame) += imageHTML(node, text_, hooks);
        return;
      case InlineNode::Tag::wikiLink:
        out(frame) += wikiLinkHTML(node, text_, hooks);
        return;
      case InlineNode::Tag::imageEmbed:
        out(frame) += imageEmbedHTML(node, text_, hooks);
        return;
      case InlineNode::Tag::inlineLatex:
        if (hooks.math) {
          if (std::optional<QString> html = hooks.math(source(node.content()), false)) {
            out(frame) += *html;
            return;
          }
        }
        out(frame) += htmlEscape(slice(text_, node.range()));
        return;
      case InlineNode::Tag::escape:
        appendHTMLEscaped(out(frame), slice(text_, node.character()));
        return;
      case InlineNode::Tag::ext:
        visitExtension(node, frame, autolinks);
        return;
    }
  }

  void visitExtension(const InlineNode& node, size_t frame, bool autolinks) {
    const QString& id = node.extensionID();
    if (id.startsWith(directivePrefix)) {
      const auto found = env_.directivesByID.constFind(id.sliced(directivePrefix.size()));
      if (found != env_.directivesByID.constEnd() && *found) {
        const MarkdownDirective& directive = **found;
        if (node.markers().empty()) {
          out(frame) += directiveHTML(node, directive, QString());
        } else if (node.children().empty()) {
          out(frame) += directiveHTML(node, directive, htmlEscape(slice(text_, node.contentRange())));
        } else {
          // A directive's body gets automatic links whatever surrounds it.
          pushOwner(node, true, &directive, nullptr);
        }
        return;
      }
    }
    const auto found = env_.byID.constFind(id);
    if (found != env_.byID.constEnd() && *found) {
      const MarkdownExtension& extension = **found;
      if (node.children().empty()) {
        out(frame) += extension.html(htmlEscape(slice(text_, node.contentRange())));
      } else {
        pushOwner(node, autolinks, nullptr, &extension);
      }
      return;
    }
    out(frame) += htmlEscape(slice(text_, node.range()));
  }

  // The arguments come from the opener, or from the whole span when it has
  // no body.
  QString directiveHTML(const InlineNode& node, const MarkdownDirective& directive, const QString& bodyHTML) const {
    const platform::Range scanned = node.markers().empty() ? node.range() : node.markers().front();
    const std::optional<platform::Range> argumentRange = DirectiveRegistry::scanNameAndArguments(scanned, text_);
    const DirectiveArguments arguments = DirectiveArguments::parse(argumentRange, text_, directive.syntax().parameters);
    return directive.html(arguments, bodyHTML);
  }

  QStringView text_;
  const Env& env_;
  std::vector<Frame> frames_;
};

}  // namespace

QString inlinesHTML(const InlineNode* nodes, size_t count, QStringView text, const Env& env, bool autolinks) {
  QString out;
  appendInlinesHTML(out, nodes, count, text, env, autolinks);
  return out;
}

void appendInlinesHTML(QString& out, const InlineNode* nodes, size_t count, QStringView text, const Env& env,
                       bool autolinks) {
  InlineWalk(text, env).render(out, nodes, count, autolinks);
}

QString parsedInlineHTML(QStringView markdown, const Env& env) {
  return inlinesHTML(InlineParser::parse(markdown, env.registry), markdown, env, true);
}

}  // namespace nv::htmlrendering
