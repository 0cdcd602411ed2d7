// SPDX-License-Identifier: GPL-3.0-or-later
// TeX to SVG for the formula typesetter: MathJax's TeX input and SVG output
// over the lite DOM adaptor, with the glyph paths kept in each picture.
//
// Globals:
//   norvelTexToSvg(tex, display)  the <svg> element of the formula as text,
//                                 with the formula's width, height and depth
//                                 in ems in its attribute data-norvel-box;
//                                 a formula that does not parse throws.
//   norvelDefineMacro(name, body) a definition that later formulas see.
//   norvelKnowsCommand(name)      whether "\name" is a command of the input.
//   norvelHasGlyph(codePoint)     whether the TeX font draws that character.
//   norvelCommandAtom(name)       what "\name" alone makes: { texClass (MathJax's
//                                 TEXCLASS number), text (a lone token's
//                                 characters, else empty), limits }, or null
//                                 when it does not parse by itself.
import { mathjax } from "mathjax-full/js/mathjax.js";
import { TeX } from "mathjax-full/js/input/tex.js";
import { SVG } from "mathjax-full/js/output/svg.js";
import { liteAdaptor } from "mathjax-full/js/adaptors/liteAdaptor.js";
import { RegisterHTMLHandler } from "mathjax-full/js/handlers/html.js";
import { STATE } from "mathjax-full/js/core/MathItem.js";
import "mathjax-full/js/input/tex/base/BaseConfiguration.js";
import "mathjax-full/js/input/tex/ams/AmsConfiguration.js";
import "mathjax-full/js/input/tex/newcommand/NewcommandConfiguration.js";
import "mathjax-full/js/input/tex/boldsymbol/BoldsymbolConfiguration.js";

const adaptor = liteAdaptor();
RegisterHTMLHandler(adaptor);

const tex = new TeX({
  packages: ["base", "ams", "newcommand", "boldsymbol"],
  // A formula that does not parse is an error for the caller, never a
  // picture of the error.
  formatError(jax, error) {
    throw error;
  },
});
const svg = new SVG({ fontCache: "local" });
const page = mathjax.document("", { InputJax: tex, OutputJax: svg });

// The formula's own box in ems: the viewBox is never less than 16 thousandths
// of an em wide or high, so an empty formula would look like a small one.
let formulaBox = null;
const createRoot = svg.createRoot;
svg.createRoot = function (wrapper) {
  const { w, h, d } = wrapper.getOuterBBox();
  formulaBox = [w, h, d];
  return createRoot.call(this, wrapper);
};

function texError(error) {
  // MathJax's TexError carries its text in `message`; make it a plain Error
  // so the host reads one message format.
  return error instanceof Error ? error : new Error(String(error && error.message ? error.message : error));
}

globalThis.norvelTexToSvg = function (source, display) {
  let node;
  formulaBox = null;
  try {
    node = page.convert(String(source), { display: !!display });
  } catch (error) {
    throw texError(error);
  } finally {
    page.clear();
  }
  const picture = adaptor.firstChild(node);
  if (!picture || adaptor.kind(picture) !== "svg") throw new Error("no picture for the formula");
  if (formulaBox) adaptor.setAttribute(picture, "data-norvel-box", formulaBox.join(" "));
  return adaptor.outerHTML(picture);
};

globalThis.norvelDefineMacro = function (name, body) {
  name = String(name);
  if (!/^[A-Za-z]+$/.test(name)) throw new Error("a command name is one or more ASCII letters: " + name);
  // \def keeps the definition in the input's tables for every later formula.
  globalThis.norvelTexToSvg("\\def\\" + name + "{" + String(body) + "}", false);
};

globalThis.norvelKnowsCommand = function (name) {
  const handlers = tex.parseOptions.handlers;
  name = String(name);
  return !!(handlers.get("macro").contains(name) || handlers.get("delimiter").contains("\\" + name));
};

globalThis.norvelHasGlyph = function (codePoint) {
  const font = svg.font;
  const n = Number(codePoint);
  return Object.keys(font.variant).some((variant) => !!font.getChar(variant, n));
};

globalThis.norvelCommandAtom = function (name) {
  let root;
  try {
    root = page.convert("\\" + String(name), { display: false, end: STATE.COMPILED });
  } catch (error) {
    return null;
  } finally {
    page.clear();
  }
  root.setTeXclass(null);
  // math > inferred row > the one node the command made
  let node = root;
  while (node && !node.isToken && node.childNodes.length === 1) node = node.childNodes[0];
  if (!node || (!node.isToken && node.childNodes.length !== 0)) return null;
  return {
    texClass: node.texClass,
    text: node.isToken ? node.getText() : "",
    limits: !!node.getProperty("movesupsub"),
  };
};
