// Fuzzes the page's archive reader (ui/import/zip-reader.ts through openArchive): mutated seeds are read as
// the import reads an archive; anything but the reader's own refusals and read errors is a finding, kept in
// the findings folder. The seeds are the reader's own fixtures and, when given, a corpus folder (the host's
// fuzz corpus serves: KESTOVAR_FUZZ_CORPUS of the host tests).
//
//   node tests/fuzz/page_archive_reader_fuzz.mjs [seconds] [corpus folder] [findings folder]
import { mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { tempFolder } from "../../ui/tests/support/temp-folder.mjs";

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const uiDir = path.join(repo, "ui");
const { rolldown } = createRequire(path.join(uiDir, "package.json"))("rolldown");

const seconds = Number(process.argv[2] ?? 60);
const corpus = process.argv[3];
const findingsFolder = process.argv[4] ?? path.join(repo, "build-fuzz", "page-findings");

const build = await rolldown({ input: path.join(uiDir, "import/fixtures/archive-fuzz.ts"), platform: "node", resolve: { alias: { "@": uiDir } } });
const { output } = await build.generate({ format: "esm" });
await build.close();
const bundled = path.join(tempFolder("fuzz"), "archive-fuzz.mjs");
writeFileSync(bundled, output[0].code);
const { FuzzFinding, fuzzSeeds, mutate, randomOf, readAsTheImportDoes } = await import(pathToFileURL(bundled).href);

const seeds = await fuzzSeeds();
if (corpus) {
  for (const name of readdirSync(corpus)) {
    const file = path.join(corpus, name);
    if (statSync(file).isFile() && statSync(file).size <= 1 << 20) seeds.push(new Uint8Array(readFileSync(file)));
  }
}

const random = randomOf(Date.now());
const until = Date.now() + seconds * 1000;
let inputs = 0;
let findings = 0;
while (Date.now() < until) {
  const input = mutate(random, seeds);
  inputs++;
  try {
    await readAsTheImportDoes(input);
  } catch (error) {
    if (!(error instanceof FuzzFinding)) throw error;
    findings++;
    mkdirSync(findingsFolder, { recursive: true });
    const file = path.join(findingsFolder, `finding-${inputs}.zip`);
    writeFileSync(file, input);
    console.log(`${error.message} (kept as ${file})`);
  }
}
console.log(`${inputs} inputs from ${seeds.length} seeds in ${seconds} s: ${findings} findings`);
process.exit(findings > 0 ? 1 : 0);
