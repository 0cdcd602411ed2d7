// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the scripts and style sheets that Norvel reads at run time into a
// resource folder (the build tree's share/norvel), from the pinned packages
// installed by `npm ci`, and a list of the npm packages in each file with
// their versions and licences (--packages), which the copyright check reads.
//
// Every file is the same whatever the build folder: paths in a bundle are
// relative to the packages' folder. Every notice of a bundled package is
// kept: its legal comments at the end of the bundle, and every other comment
// of its files that names a copyright or licence at the top.
//
// usage: node build-bundles.mjs --modules <node_modules folder> --out <folder> --packages <file>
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
const packagesFile = option("--packages");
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
  legalComments: "eof",
  logLevel: "warning",
  nodePaths: [modules],
  absWorkingDir: path.dirname(modules),
  metafile: true,
};

// What each written file holds: its npm packages, by name.
const contents = {};

function packageOf(file) {
  const relative = path.relative(modules, file);
  if (relative.startsWith("..")) return undefined;
  const parts = relative.split(path.sep);
  return parts[0].startsWith("@") ? `${parts[0]}/${parts[1]}` : parts[0];
}

function describe(name) {
  const manifest = JSON.parse(fs.readFileSync(path.join(modules, name, "package.json"), "utf8"));
  return { name, version: manifest.version, license: manifest.license };
}

// The block comments of a file that name a copyright or licence, but for the
// legal comments, which esbuild keeps itself.
function notices(source) {
  return (source.match(/\/\*[\s\S]*?\*\//g) || []).filter(
    (comment) => /copyright|\(c\)|licen[cs]e/i.test(comment) && !/^\/\*!|@license|@preserve/.test(comment),
  );
}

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

// A style sheet's own licence where it names one, else the package's.
function styleLicense(text, packageLicense) {
  if (/Creative Commons Attribution-ShareAlike 4\.0|CC BY-SA 4\.0/.test(text)) return "CC-BY-SA-4.0";
  if (/License:\s*MIT|Permission is hereby granted, free of charge/.test(text)) return "MIT";
  return packageLicense;
}

function highlight() {
  const assets = path.join(modules, "@highlightjs", "cdn-assets");
  const folder = outFolder("MarkdownEngineCodeBlocks/highlight");
  const library = describe("@highlightjs/cdn-assets");
  const copy = (from, name) => {
    const bytes = fs.readFileSync(from);
    writeIfChanged(path.join(folder, name), bytes);
    const license = name.endsWith(".css") ? styleLicense(bytes.toString("utf8"), library.license) : library.license;
    contents[`MarkdownEngineCodeBlocks/highlight/${name}`] = [{ ...library, license }];
  };
  copy(path.join(assets, "highlight.min.js"), "highlight.min.js");
  const styles = path.join(assets, "styles");
  for (const name of fs.readdirSync(styles).sort()) {
    if (!name.endsWith(".css") || name.endsWith(".min.css")) continue;
    copy(path.join(styles, name), name);
  }
  // The package's default theme is its light one.
  copy(path.join(styles, "default.css"), "default-light.css");
}

async function bundle(entry, file, extra = {}) {
  const result = await esbuild.build({ ...common, ...extra, entryPoints: [path.join(here, "src", entry)], write: false });
  const root = path.dirname(modules);
  const inputs = Object.keys(result.metafile.inputs).map((input) => path.resolve(root, input.replace(/^[a-z-]+:/, "")));
  const names = [...new Set(inputs.map(packageOf).filter(Boolean))].sort();
  const kept = [];
  for (const input of inputs.sort()) {
    if (!packageOf(input) || !fs.existsSync(input)) continue;
    for (const comment of notices(fs.readFileSync(input, "utf8"))) {
      if (!kept.includes(comment)) kept.push(comment);
    }
  }
  const banner = kept.length
    ? `/* Notices of the bundled packages (${names.join(", ")}), as their files carry them: */\n${kept.join("\n")}\n`
    : "";
  writeIfChanged(file, Buffer.concat([Buffer.from(banner), Buffer.from(result.outputFiles[0].contents)]));
  contents[path.relative(out, file)] = names.map(describe);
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
const sorted = Object.fromEntries(Object.keys(contents).sort().map((key) => [key, contents[key]]));
writeIfChanged(packagesFile, JSON.stringify(sorted, null, 2) + "\n");
