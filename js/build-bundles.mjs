// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the scripts and style sheets that Norvel reads at run time into a
// resource folder (the build tree's share/norvel), from the pinned packages
// installed by `npm ci`.
//
// usage: node build-bundles.mjs --modules <node_modules folder> --out <folder>
import { createRequire } from "node:module";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));

function option(name) {
  const index = process.argv.indexOf(name);
  if (index < 0 || index + 1 >= process.argv.length) {
    console.error(`build-bundles: ${name} <folder> is required`);
    process.exit(2);
  }
  return path.resolve(process.argv[index + 1]);
}

const modules = option("--modules");
const out = option("--out");
const esbuild = createRequire(path.join(modules, "noop.js"))("esbuild");

// Minified, identifiers kept: the hosts call the scripts' globals by name.
const common = {
  bundle: true,
  format: "iife",
  target: "es2020",
  platform: "neutral",
  mainFields: ["module", "main"],
  minifyWhitespace: true,
  minifySyntax: true,
  legalComments: "none",
  logLevel: "warning",
  nodePaths: [modules],
  absWorkingDir: here,
};

function outFolder(name) {
  const folder = path.join(out, name);
  fs.mkdirSync(folder, { recursive: true });
  return folder;
}

// Replaces the file only when its bytes change, so that what depends on it
// is not rebuilt for nothing.
function writeIfChanged(file, bytes) {
  if (fs.existsSync(file) && Buffer.compare(fs.readFileSync(file), Buffer.from(bytes)) === 0) return;
  fs.writeFileSync(file, bytes);
}

function highlight() {
  const assets = path.join(modules, "@highlightjs", "cdn-assets");
  const folder = outFolder("MarkdownEngineCodeBlocks/highlight");
  writeIfChanged(path.join(folder, "highlight.min.js"), fs.readFileSync(path.join(assets, "highlight.min.js")));
  const styles = path.join(assets, "styles");
  for (const name of fs.readdirSync(styles)) {
    if (!name.endsWith(".css") || name.endsWith(".min.css")) continue;
    writeIfChanged(path.join(folder, name), fs.readFileSync(path.join(styles, name)));
  }
  // The package's default theme is its light one.
  writeIfChanged(path.join(folder, "default-light.css"), fs.readFileSync(path.join(styles, "default.css")));
}

async function bundle(entry, file, extra = {}) {
  const result = await esbuild.build({ ...common, ...extra, entryPoints: [path.join(here, "src", entry)], write: false });
  writeIfChanged(file, result.outputFiles[0].contents);
}

// The diagram library is bundled from its TypeScript sources, with its text
// measurement rewritten to ask the host (src/dravo/measure.js). Each edit
// must apply exactly once: a library that changed under the pin fails here.
const measureModule = path.join(here, "src", "dravo", "measure.js");
const libraryEdits = {
  "text-metrics.ts": [
    [
      "export function measureTextWidth(text: string, fontSize: number, fontWeight: number): number {",
      "function libraryTextWidth(text: string, fontSize: number, fontWeight: number): number {",
    ],
    [
      "    const plain = line.replace(/<\\/?(?:b|strong|i|em|u|s|del)\\s*>/gi, '')\n" +
        "    const w = measureTextWidth(plain, fontSize, fontWeight)",
      "    const w = formattedLineWidth(line, fontSize, fontWeight, libraryTextWidth)",
    ],
  ],
  "styles.ts": [
    [
      "export function estimateMonoTextWidth(text: string, fontSize: number): number {",
      "function libraryMonoWidth(text: string, fontSize: number): number {",
    ],
  ],
  "theme.ts": [
    [
      "`  .mono { font-family: 'JetBrains Mono', 'SF Mono', 'Fira Code', ui-monospace, monospace; }`",
      "`  .mono { font-family: ${monospacedFamilies(\"'JetBrains Mono', 'SF Mono', 'Fira Code', ui-monospace, monospace\")}; }`",
    ],
  ],
};
const libraryAdditions = {
  "text-metrics.ts":
    "\nexport function measureTextWidth(text: string, fontSize: number, fontWeight: number): number {\n" +
    "  return proportionalWidth(text, fontSize, fontWeight, libraryTextWidth)\n}\n",
  "styles.ts":
    "\nexport function estimateMonoTextWidth(text: string, fontSize: number): number {\n" +
    "  return monospacedWidth(text, fontSize, libraryMonoWidth)\n}\n",
  "theme.ts": "",
};

const measuredLibrary = {
  name: "measured-library",
  setup(build) {
    const library = path.join(modules, "beautiful-mermaid", "src");
    build.onResolve({ filter: /^beautiful-mermaid$/ }, () => ({ path: path.join(library, "index.ts") }));
    build.onLoad({ filter: /\.ts$/ }, (args) => {
      const name = path.relative(library, args.path);
      const edits = libraryEdits[name];
      if (!edits) return undefined;
      let source = fs.readFileSync(args.path, "utf8");
      for (const [from, to] of edits) {
        const count = source.split(from).length - 1;
        if (count !== 1) throw new Error(`${name}: expected one "${from.split("\n")[0]}", found ${count}`);
        source = source.replace(from, () => to);
      }
      const imports =
        "import { proportionalWidth, formattedLineWidth, monospacedWidth, monospacedFamilies } from " +
        JSON.stringify(measureModule) +
        "\n";
      return { contents: imports + source + libraryAdditions[name], loader: "ts" };
    });
  },
};

highlight();
const latex = outFolder("MarkdownEngineLatex");
await bundle("mhchemParser.js", path.join(latex, "mhchemParser.js"));
await bundle("mathjax-tex-svg.js", path.join(latex, "mathjax-tex-svg.js"));
await bundle("dravo.js", path.join(outFolder("Editor/Dravo"), "dravo.global.js"), { plugins: [measuredLibrary] });
