// SPDX-License-Identifier: GPL-3.0-or-later
// Text measurement for the diagram library: while `dravo.render` runs, every
// width the layout asks for comes from the caller's measurer,
// `measurer.width(text, size, style)` with style bits 1 (bold) and 4
// (monospaced). Without a measurer the library's own estimate stands.
export const BOLD = 1;
export const MONOSPACED = 4;

const current = { measurer: null, monoFamily: null };

export function withMeasurement(measurer, monoFamily, body) {
  const saved = { ...current };
  current.measurer = measurer && typeof measurer.width === "function" ? measurer : null;
  current.monoFamily = monoFamily || null;
  try {
    return body();
  } finally {
    Object.assign(current, saved);
  }
}

function measured(text, size, style) {
  const width = Number(current.measurer.width(String(text), size, style));
  return Number.isFinite(width) && width > 0 ? width : 0;
}

// A width of the proportional face: bold from weight 600 up. The library's
// small end padding is kept so labels do not touch.
export function proportionalWidth(text, fontSize, fontWeight, estimate) {
  if (!current.measurer) return estimate(text, fontSize, fontWeight);
  return measured(text, fontSize, fontWeight >= 600 ? BOLD : 0) + fontSize * 0.15;
}

// A line whose <b>/<strong> spans are drawn bold: each run measured in its
// own weight.
const FORMAT_TAG = /<(\/)?(?:(b|strong)|(i|em)|(u)|(s|del))\s*>/gi;

export function formattedLineWidth(line, fontSize, fontWeight, estimate) {
  if (!current.measurer) return estimate(line.replace(FORMAT_TAG, ""), fontSize, fontWeight);
  let width = 0;
  let bold = false;
  let last = 0;
  const add = (text) => {
    if (text) width += measured(text, fontSize, bold || fontWeight >= 600 ? BOLD : 0);
  };
  for (const match of line.matchAll(FORMAT_TAG)) {
    add(line.slice(last, match.index));
    last = match.index + match[0].length;
    if (match[2]) bold = !match[1];
  }
  add(line.slice(last));
  return width + fontSize * 0.15;
}

// A width of the monospaced face (class members, attribute types).
export function monospacedWidth(text, fontSize, estimate) {
  if (!current.measurer) return estimate(text, fontSize);
  return measured(text, fontSize, MONOSPACED);
}

// The font-family list of monospaced text.
export function monospacedFamilies(libraryFamilies) {
  return current.monoFamily ? `'${current.monoFamily}', ui-monospace, monospace` : libraryFamilies;
}
