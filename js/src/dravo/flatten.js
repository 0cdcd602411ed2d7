// SPDX-License-Identifier: GPL-3.0-or-later
// Rewrites the library's SVG into the form the host draws without CSS:
//   - every themed colour is a reference var(--_name) to a local variable that
//     the root's style defines as var(--dravo-ROLE, #rrggbb), ROLE being the
//     palette role the colour stands for and #rrggbb the library's own light
//     colour with any color-mix() computed;
//   - the <style> blocks are gone: the web-font @import dropped, every other
//     rule folded into the attributes of the elements it selects, and the
//     root's background drawn as a rectangle;
//   - multi-line labels are one <tspan x=".." y=".."> per line;
//   - markers (arrowheads, diamonds) are drawn as plain shapes at the ends of
//     the lines that named them, since not every SVG renderer draws markers.

// The palette role of each of the library's colour variables.
const ROLES = {
  bg: "bg",
  fg: "fg",
  _text: "fg",
  "_text-sec": "muted",
  "_text-muted": "muted",
  "_text-faint": "muted",
  _line: "line",
  _arrow: "accent",
  "_node-fill": "surface",
  "_node-stroke": "border",
  "_group-fill": "bg",
  "_group-hdr": "surface-alt",
  "_inner-stroke": "border",
  "_key-badge": "surface-alt",
};
const LIBRARY_ROLES = new Set(["bg", "fg", "line", "accent", "muted", "surface", "border"]);

function roleOf(name, definition) {
  if (ROLES[name]) return ROLES[name];
  const series = /^xychart-(?:color|bar-fill)-(\d+)$/.exec(name);
  if (series) return "series-" + ((Number(series[1]) % 8) + 1);
  const overridable = /^\s*var\(--([\w-]+)/.exec(definition || "");
  if (overridable && LIBRARY_ROLES.has(overridable[1])) return overridable[1];
  return "fg";
}

// ---- CSS values ----

// The end of the parenthesised group that opens at `open`.
function closingParen(text, open) {
  let depth = 0;
  for (let i = open; i < text.length; i++) {
    if (text[i] === "(") depth++;
    else if (text[i] === ")" && --depth === 0) return i;
  }
  return -1;
}

// Splits at commas outside parentheses.
function splitTopLevel(text) {
  const parts = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < text.length; i++) {
    if (text[i] === "(") depth++;
    else if (text[i] === ")") depth--;
    else if (text[i] === "," && depth === 0) {
      parts.push(text.slice(start, i));
      start = i + 1;
    }
  }
  parts.push(text.slice(start));
  return parts.map((part) => part.trim());
}

// Each var(--name, fallback) in `value` handed to `replace(name, fallback)`.
function mapVarReferences(value, replace) {
  let out = "";
  let at = 0;
  for (;;) {
    const start = value.indexOf("var(", at);
    if (start < 0) break;
    const end = closingParen(value, start + 3);
    if (end < 0) break;
    const [reference, ...rest] = splitTopLevel(value.slice(start + 4, end));
    const fallback = rest.length ? rest.join(", ") : null;
    out += value.slice(at, start) + replace(reference.replace(/^--/, ""), fallback);
    at = end + 1;
  }
  return out + value.slice(at);
}

const NAMED = { white: [255, 255, 255, 1], black: [0, 0, 0, 1], transparent: [0, 0, 0, 0] };

function parseColor(text) {
  const value = text.trim().toLowerCase();
  if (NAMED[value]) return NAMED[value].slice();
  let hex = /^#([0-9a-f]{3,8})$/.exec(value);
  if (hex) {
    let digits = hex[1];
    if (digits.length === 3 || digits.length === 4) digits = [...digits].map((d) => d + d).join("");
    if (digits.length !== 6 && digits.length !== 8) return null;
    const byte = (i) => parseInt(digits.slice(i, i + 2), 16);
    return [byte(0), byte(2), byte(4), digits.length === 8 ? byte(6) / 255 : 1];
  }
  const rgb = /^rgba?\(([^)]*)\)$/.exec(value);
  if (rgb) {
    const parts = rgb[1].split(/[\s,/]+/).filter(Boolean).map(Number);
    if (parts.length < 3 || parts.some((n) => !Number.isFinite(n))) return null;
    return [parts[0], parts[1], parts[2], parts.length > 3 ? parts[3] : 1];
  }
  return null;
}

function formatColor([r, g, b, a]) {
  const byte = (n) =>
    Math.round(Math.min(255, Math.max(0, n)))
      .toString(16)
      .padStart(2, "0");
  return "#" + byte(r) + byte(g) + byte(b) + (a < 1 ? byte(a * 255) : "");
}

// color-mix(in srgb, A [p%], B [q%]) of two resolved colours.
function mixColors(argumentsText) {
  const [space, first, second] = splitTopLevel(argumentsText);
  if (!/^in\s+srgb$/i.test(space || "") || !first || !second) return null;
  const stop = (text) => {
    const m = /^(.*?)(?:\s+(-?[\d.]+)%)?$/.exec(text);
    return { color: parseColor(computeColors(m[1])), share: m[2] === undefined ? null : Number(m[2]) / 100 };
  };
  const a = stop(first);
  const b = stop(second);
  if (!a.color || !b.color) return null;
  let p = a.share;
  let q = b.share;
  if (p === null && q === null) p = q = 0.5;
  else if (p === null) p = 1 - q;
  else if (q === null) q = 1 - p;
  const sum = p + q;
  if (sum <= 0) return null;
  const scale = Math.min(1, sum);
  p /= sum;
  q /= sum;
  const alpha = a.color[3] * p + b.color[3] * q;
  const channel = (i) => (alpha ? (a.color[i] * a.color[3] * p + b.color[i] * b.color[3] * q) / alpha : 0);
  return formatColor([channel(0), channel(1), channel(2), alpha * scale]);
}

// Every color-mix() in a text without variable references computed.
function computeColors(text) {
  let value = text;
  for (;;) {
    const start = value.lastIndexOf("color-mix(");
    if (start < 0) return value.trim();
    const end = closingParen(value, start + 9);
    if (end < 0) return value.trim();
    const mixed = mixColors(value.slice(start + 10, end));
    value = value.slice(0, start) + (mixed || "transparent") + value.slice(end + 1);
  }
}

// ---- the style sheet ----

function parseDeclarations(text) {
  const declarations = [];
  for (const piece of text.split(";")) {
    const colon = piece.indexOf(":");
    if (colon < 0) continue;
    const name = piece.slice(0, colon).trim();
    const value = piece.slice(colon + 1).trim();
    if (name && value) declarations.push([name, value]);
  }
  return declarations;
}

// A selector the folding understands: an optional element name and classes.
function parseSelector(text) {
  const m = /^([A-Za-z][\w-]*)?((?:\.[\w-]+)*)$/.exec(text.trim());
  if (!m || (!m[1] && !m[2])) return null;
  const classes = m[2] ? m[2].slice(1).split(".") : [];
  return { tag: m[1] || null, classes, specificity: (m[1] ? 1 : 0) + classes.length * 10 };
}

function parseStyleSheet(css, variables, rules) {
  const text = css
    .replace(/\/\*[\s\S]*?\*\//g, "")
    .replace(/@import\s+(?:url\((?:'[^']*'|"[^"]*"|[^)]*)\)|'[^']*'|"[^"]*")[^;]*;/g, "");
  for (const match of text.matchAll(/([^{}]+)\{([^{}]*)\}/g)) {
    const declarations = parseDeclarations(match[2]);
    for (const selectorText of match[1].split(",")) {
      const selector = selectorText.trim();
      if (selector === "svg" || selector === ":root") {
        for (const [name, value] of declarations) if (name.startsWith("--")) variables.set(name.slice(2), value);
        continue;
      }
      const parsed = parseSelector(selector);
      // Pseudo-classes and combinators select nothing in a still picture.
      if (parsed) rules.push({ ...parsed, order: rules.length, declarations });
    }
  }
}

// ---- elements ----

const TAG = /<([A-Za-z][\w:.-]*)((?:\s+[^\s=>/]+(?:\s*=\s*"[^"]*")?)*)\s*(\/?)>/g;
const ATTRIBUTE = /([^\s=>/]+)(?:\s*=\s*"([^"]*)")?/g;

function parseAttributes(text) {
  const attributes = [];
  for (const m of text.matchAll(ATTRIBUTE)) attributes.push([m[1], m[2] === undefined ? "" : m[2]]);
  return attributes;
}

function setAttribute(attributes, name, value) {
  const found = attributes.find((pair) => pair[0] === name);
  if (found) found[1] = value;
  else attributes.push([name, value]);
}

function escapeAttribute(value) {
  return value.replace(/&(?!(?:[a-z]+|#\d+|#x[0-9a-f]+);)/gi, "&amp;").replace(/"/g, "&quot;").replace(/</g, "&lt;");
}

function writeTag(name, attributes, selfClosing) {
  const text = attributes.map(([key, value]) => ` ${key}="${escapeAttribute(value)}"`).join("");
  return `<${name}${text}${selfClosing ? " /" : ""}>`;
}

// ---- multi-line labels ----

const LINES = /<text([^>]*)>((?:<tspan x="[^"]*" dy="[^"]*">(?:[^<]|<tspan[^>]*>[^<]*<\/tspan>)*<\/tspan>)+)<\/text>/g;
const LINE = /<tspan x="([^"]*)" dy="([^"]*)">((?:[^<]|<tspan[^>]*>[^<]*<\/tspan>)*)<\/tspan>/g;

function number(text) {
  if (text === undefined) return 0;
  return /^\s*-?(?:\d+\.?\d*|\.\d+)(?:e[-+]?\d+)?\s*$/i.test(text) ? Number(text) : NaN;
}

function placeLines(svg) {
  return svg.replace(LINES, (whole, attributeText, lines) => {
    const attributes = parseAttributes(attributeText);
    const get = (name) => (attributes.find((pair) => pair[0] === name) || [])[1];
    let y = number(get("y")) + number(get("dy"));
    if (!Number.isFinite(y)) return whole;
    const kept = attributes.filter(([name]) => name !== "dy");
    let out = "";
    for (const line of lines.matchAll(LINE)) {
      const dy = number(line[2]);
      if (!Number.isFinite(dy)) return whole;
      y += dy;
      out += `<tspan x="${line[1]}" y="${+y.toFixed(4)}">${line[3]}</tspan>`;
    }
    return writeTag("text", kept, false) + out + "</text>";
  });
}

// ---- markers ----

const MARKER = /<marker\b((?:\s+[^\s=>/]+(?:\s*=\s*"[^"]*")?)*)\s*>([\s\S]*?)<\/marker>\s*/g;
const MARKED = /<(polyline|polygon|line|path)\b((?:\s+[^\s=>/]+(?:\s*=\s*"[^"]*")?)*)\s*(?:\/>|>\s*<\/\1>)/g;
const MARKER_ENDS = ["marker-start", "marker-mid", "marker-end"];

function attributeOf(attributes, name) {
  return (attributes.find((pair) => pair[0] === name) || [])[1];
}

function pointList(text) {
  const numbers = (text || "").trim().split(/[\s,]+/).filter(Boolean).map(Number);
  if (numbers.some((n) => !Number.isFinite(n))) return null;
  const points = [];
  for (let i = 0; i + 1 < numbers.length; i += 2) points.push([numbers[i], numbers[i + 1]]);
  return points;
}

// The vertices of a line, polyline or polygon, or of a path made only of
// absolute moves and straight lines; nothing for any other shape.
function verticesOf(name, attributes) {
  if (name === "line") {
    const v = ["x1", "y1", "x2", "y2"].map((key) => number(attributeOf(attributes, key)));
    return v.every(Number.isFinite) ? [[v[0], v[1]], [v[2], v[3]]] : null;
  }
  if (name === "polyline" || name === "polygon") {
    const points = pointList(attributeOf(attributes, "points"));
    if (points && name === "polygon" && points.length) points.push(points[0]);
    return points;
  }
  const d = attributeOf(attributes, "d") || "";
  if (!/^\s*M[\s\d.,eE+-]*(?:[ML][\s\d.,eE+-]*)*$/.test(d)) return null;
  return pointList(d.replace(/[ML]/g, " "));
}

// The direction in degrees of the line through vertex `i`, as a marker there
// is turned: along the segment at an end, halfway between the two in between.
function directionAt(vertices, i) {
  const angle = (a, b) =>
    a[0] === b[0] && a[1] === b[1] ? null : (Math.atan2(b[1] - a[1], b[0] - a[0]) * 180) / Math.PI;
  let incoming = null;
  for (let j = i; j > 0 && incoming === null; j--) incoming = angle(vertices[j - 1], vertices[j]);
  let outgoing = null;
  for (let j = i; j + 1 < vertices.length && outgoing === null; j++) outgoing = angle(vertices[j], vertices[j + 1]);
  if (incoming === null) return outgoing || 0;
  if (outgoing === null) return incoming;
  let turn = outgoing - incoming;
  if (turn > 180) turn -= 360;
  if (turn < -180) turn += 360;
  return incoming + turn / 2;
}

function formatNumber(n) {
  return String(+n.toFixed(3));
}

// The marker's content placed at `vertex`, turned by `degrees`: polygons,
// polylines and lines with their points moved, anything else in a group with
// the same transform.
function placeMarker(marker, vertex, degrees, strokeWidth) {
  const radians = (degrees * Math.PI) / 180;
  const scale = marker.scale * (marker.strokeUnits ? strokeWidth : 1);
  const cos = Math.cos(radians) * scale;
  const sin = Math.sin(radians) * scale;
  const move = ([x, y]) => {
    const u = x - marker.refX;
    const v = y - marker.refY;
    return [vertex[0] + u * cos - v * sin, vertex[1] + u * sin + v * cos];
  };
  let out = "";
  for (const shape of marker.shapes) {
    const attributes = shape.attributes.map((pair) => pair.slice());
    const width = number(attributeOf(attributes, "stroke-width"));
    if (attributeOf(attributes, "stroke-width") !== undefined && Number.isFinite(width)) {
      setAttribute(attributes, "stroke-width", formatNumber(width * scale));
    }
    const pointed = shape.name === "polygon" || shape.name === "polyline";
    const points = pointed ? pointList(attributeOf(attributes, "points")) : null;
    if (points) {
      setAttribute(attributes, "points", points.map((p) => move(p).map(formatNumber).join(",")).join(" "));
      out += "\n" + writeTag(shape.name, attributes, true);
    } else if (shape.name === "line") {
      const coordinate = (key) => number(attributeOf(attributes, key));
      const ends = [1, 2].map((n) => move([coordinate(`x${n}`), coordinate(`y${n}`)]));
      ends.forEach(([x, y], i) => {
        setAttribute(attributes, `x${i + 1}`, formatNumber(x));
        setAttribute(attributes, `y${i + 1}`, formatNumber(y));
      });
      out += "\n" + writeTag(shape.name, attributes, true);
    } else {
      const [e, f] = move([0, 0]);
      const matrix = [cos, sin, -sin, cos, e, f].map(formatNumber).join(" ");
      out += `\n<g transform="matrix(${matrix})">${shape.text}</g>`;
    }
  }
  return out;
}

function readMarker(attributeText, content) {
  const attributes = parseAttributes(attributeText);
  const value = (name, fallback) => {
    const text = attributeOf(attributes, name);
    const n = text === undefined ? NaN : number(text);
    return Number.isFinite(n) ? n : fallback;
  };
  let scale = 1;
  let refX = value("refX", 0);
  let refY = value("refY", 0);
  const box = pointList(attributeOf(attributes, "viewBox"));
  if (box && box.length === 2 && box[1][0] > 0 && box[1][1] > 0) {
    scale = Math.min(value("markerWidth", 3) / box[1][0], value("markerHeight", 3) / box[1][1]);
    refX -= box[0][0];
    refY -= box[0][1];
  }
  const shapes = [];
  const element = /<([A-Za-z][\w:.-]*)((?:\s+[^\s=>/]+(?:\s*=\s*"[^"]*")?)*)\s*(?:\/>|>[\s\S]*?<\/\1>)/g;
  for (const m of content.matchAll(element)) {
    shapes.push({ name: m[1], attributes: parseAttributes(m[2]), text: m[0] });
  }
  return {
    id: attributeOf(attributes, "id"),
    refX,
    refY,
    scale,
    orient: attributeOf(attributes, "orient") || "0",
    strokeUnits: attributeOf(attributes, "markerUnits") !== "userSpaceOnUse",
    shapes,
  };
}

// Every marker a line names is drawn after the line and the name dropped; a
// marker still named by a shape whose vertices are not known stays defined.
function expandMarkers(svg) {
  const markers = new Map();
  for (const m of svg.matchAll(MARKER)) {
    const marker = readMarker(m[1], m[2]);
    if (marker.id) markers.set(marker.id, marker);
  }
  if (!markers.size) return svg;
  const kept = new Set();
  const body = svg.replace(MARKED, (whole, name, attributeText) => {
    const attributes = parseAttributes(attributeText);
    if (!attributes.some(([key]) => MARKER_ENDS.includes(key))) return whole;
    const vertices = verticesOf(name, attributes);
    const width = number(attributeOf(attributes, "stroke-width") ?? "1");
    const strokeWidth = Number.isFinite(width) ? width : 1;
    let drawn = "";
    const remaining = attributes.filter(([key, value]) => {
      if (!MARKER_ENDS.includes(key)) return true;
      const id = /^\s*url\(\s*#([^)\s]+)\s*\)\s*$/.exec(value);
      const marker = id && markers.get(id[1]);
      if (!marker) return true;
      if (!vertices || vertices.length < 2) {
        kept.add(marker.id);
        return true;
      }
      const last = vertices.length - 1;
      const at = key === "marker-start" ? [0] : key === "marker-end" ? [last] : vertices.map((v, i) => i).slice(1, -1);
      for (const i of at) {
        let degrees = Number(marker.orient);
        if (!Number.isFinite(degrees)) {
          degrees = directionAt(vertices, i);
          if (marker.orient === "auto-start-reverse" && key === "marker-start") degrees += 180;
        }
        drawn += placeMarker(marker, vertices[i], degrees, strokeWidth);
      }
      return false;
    });
    return writeTag(name, remaining, true) + drawn;
  });
  return body
    .replace(MARKER, (whole, attributeText, content) => (kept.has(readMarker(attributeText, content).id) ? whole : ""))
    .replace(/<defs>\s*<\/defs>\s*/g, "");
}

// ---- the whole picture ----

export function flattenSvg(svg) {
  const variables = new Map();
  const rules = [];
  let body = svg.replace(/<style[^>]*>([\s\S]*?)<\/style>\s*/g, (whole, css) => {
    parseStyleSheet(css, variables, rules);
    return "";
  });

  const rootMatch = /<svg\b[^>]*>/.exec(body);
  if (!rootMatch) return svg;
  TAG.lastIndex = 0;
  const rootTag = TAG.exec(rootMatch[0]);
  const rootAttributes = parseAttributes(rootTag[2]);
  let background = null;
  for (const [name, value] of rootAttributes.filter(([key]) => key === "style")) {
    for (const [property, text] of parseDeclarations(value)) {
      if (property.startsWith("--")) variables.set(property.slice(2), text);
      else if (property === "background" || property === "background-color") background = text;
    }
  }

  // Resolution of a variable to its light colour, once each.
  const resolved = new Map();
  const resolveVariable = (name, seen = new Set()) => {
    if (resolved.has(name)) return resolved.get(name);
    if (!variables.has(name) || seen.has(name)) return null;
    seen.add(name);
    const value = computeColors(
      mapVarReferences(variables.get(name), (inner, fallback) => {
        const found = resolveVariable(inner, seen);
        return found !== null ? found : fallback !== null ? resolveValue(fallback, seen) : "transparent";
      })
    );
    resolved.set(name, value);
    return value;
  };
  const resolveValue = (value, seen = new Set()) =>
    computeColors(
      mapVarReferences(value, (inner, fallback) => {
        const found = resolveVariable(inner, new Set(seen));
        return found !== null ? found : fallback !== null ? resolveValue(fallback, seen) : "transparent";
      })
    );

  // The local variables the picture uses, in order of first use.
  const locals = new Map();
  const reference = (name, fallback) => {
    const colour = resolveVariable(name);
    if (colour === null) return fallback !== null ? themed(fallback) : "currentColor";
    const parsed = parseColor(colour);
    if (!parsed) return colour;
    const local = name.startsWith("_") ? name : "_" + name;
    if (!locals.has(local)) locals.set(local, { role: roleOf(name, variables.get(name)), colour: formatColor(parsed) });
    return `var(--${local})`;
  };
  // A value whose whole text is one reference keeps it as a reference; any
  // other text with references is resolved to its colour.
  const themed = (value) => {
    if (!value.includes("var(") && !value.includes("color-mix(")) return value;
    const single = /^\s*var\(\s*--([\w-]+)\s*(?:,([\s\S]*))?\)\s*$/.exec(value);
    if (single && closingParen(value, value.indexOf("(")) === value.lastIndexOf(")")) {
      return reference(single[1], single[2] === undefined ? null : single[2].trim());
    }
    return resolveValue(value);
  };

  const ordered = rules.slice().sort((a, b) => a.specificity - b.specificity || a.order - b.order);
  let first = true;
  body = body.replace(TAG, (whole, name, attributeText, selfClosing) => {
    if (first && name === "svg") {
      first = false;
      const attributes = rootAttributes.filter(([key]) => key !== "style");
      let tag = writeTag(name, attributes, selfClosing);
      if (background) {
        const width = (attributes.find(([key]) => key === "width") || [])[1] || "100%";
        const height = (attributes.find(([key]) => key === "height") || [])[1] || "100%";
        tag += `\n<rect x="0" y="0" width="${width}" height="${height}" fill="${escapeAttribute(themed(background))}" />`;
      }
      return tag;
    }
    const attributes = parseAttributes(attributeText);
    const classes = ((attributes.find(([key]) => key === "class") || [])[1] || "").split(/\s+/).filter(Boolean);
    for (const rule of ordered) {
      if (rule.tag && rule.tag !== name) continue;
      if (!rule.classes.every((c) => classes.includes(c))) continue;
      for (const [property, value] of rule.declarations) setAttribute(attributes, property, value);
    }
    // Data attributes carry the diagram's own text, never a colour.
    for (const pair of attributes) if (!pair[0].startsWith("data-")) pair[1] = themed(pair[1]);
    return writeTag(name, attributes, selfClosing);
  });

  const definitions = [...locals].map(([local, { role, colour }]) => `--${local}:var(--dravo-${role}, ${colour})`);
  if (definitions.length) {
    body = body.replace(/(<svg\b[^>]*?)(\s*\/?>)/, (whole, head, end) => `${head} style="${definitions.join(";")}"${end}`);
  }
  return placeLines(expandMarkers(body));
}
