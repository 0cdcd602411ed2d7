// SPDX-License-Identifier: GPL-3.0-or-later
// Dravo, the diagram library: Mermaid-style diagram text to SVG, drawn by
// beautiful-mermaid.
//
//   dravo.render(source, options) -> { svg }
//
// options.measurer.width(text, size, style) measures every text of the
// layout (style bits: 1 bold, 4 monospaced); options.fontFamily and
// options.fontFamilyMono name the faces; options.links and options.images
// are accepted and ignored. The SVG's colours are references var(--_name) to
// local variables that its root defines as var(--dravo-ROLE, #rrggbb). Text
// the library cannot read throws.
import "./dravo/prelude.js";
import { renderMermaidSVG } from "beautiful-mermaid";
import { withMeasurement } from "./dravo/measure.js";
import { normalizeSource } from "./dravo/normalize.js";
import { flattenSvg } from "./dravo/flatten.js";

function render(source, options) {
  const settings = options || {};
  const text = normalizeSource(String(source));
  const svg = withMeasurement(settings.measurer, settings.fontFamilyMono, () =>
    renderMermaidSVG(text, settings.fontFamily ? { font: String(settings.fontFamily) } : {})
  );
  return { svg: flattenSvg(svg) };
}

globalThis.dravo = { render };
