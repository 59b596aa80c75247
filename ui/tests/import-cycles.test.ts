import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, describe, expect, it } from "vitest";
import { describeCycles, describeFolderCycles, folderGraph, folderOf, importCycles, importGraph } from "./import-cycles";

const UI_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");

const TSCONFIG = JSON.stringify({
  compilerOptions: { module: "esnext", moduleResolution: "bundler", allowJs: false, paths: { "@/*": ["./*"] } },
});

let folders: string[] = [];

/** A tree of files, with the tsconfig.json the page's tree has; relative names use "/". */
function tree(files: Record<string, string>): string {
  const root = mkdtempSync(path.join(tmpdir(), "import-cycles-"));
  folders.push(root);
  for (const [name, text] of Object.entries({ "tsconfig.json": TSCONFIG, ...files })) {
    mkdirSync(path.dirname(path.join(root, name)), { recursive: true });
    writeFileSync(path.join(root, name), text);
  }
  return root;
}

const cyclesOf = (files: Record<string, string>) => importCycles(importGraph(tree(files)));

afterEach(() => {
  for (const folder of folders) rmSync(folder, { recursive: true, force: true });
  folders = [];
});

describe("import cycles", () => {
  it("finds a loop of three files closed by a type-only import, through the alias and relative paths", () => {
    const cycles = cyclesOf({
      "a.ts": 'import { b } from "@/lib/b";\nexport const a = b + 1;\nexport type A = number;\n',
      "lib/b.ts": 'import type { C } from "../c";\nexport const b: C = 1;\n',
      "c.ts": 'export type { A as C } from "./a";\n',
    });
    expect(cycles).toEqual([["a.ts", "lib/b.ts", "c.ts"]]);
    expect(describeCycles(cycles)).toBe("a.ts\n  -> lib/b.ts\n  -> c.ts\n  -> a.ts");
  });

  it.each([
    ["import type", 'import type { B } from "./b";'],
    ["export type from", 'export type { B } from "./b";'],
    ["export star", 'export * from "./b";'],
    ["dynamic import", 'export const load = () => import("./b");'],
    ["require", 'const b = require("./b");'],
    ["import equals require", 'import b = require("./b");'],
    ["type of an import", 'export type B = typeof import("./b");'],
    ["module augmentation", 'declare module "./b" {\n  interface B {\n    a: 1;\n  }\n}\nexport {};'],
  ])("counts %s", (_, statement) => {
    expect(cyclesOf({ "a.ts": `${statement}\n`, "b.ts": 'import { a } from "./a";\nexport type B = 1;\n' })).toEqual([["a.ts", "b.ts"]]);
  });

  it("reads script and JSX files too, and leaves out packages, missing files and folders not searched", () => {
    expect(
      cyclesOf({
        "a.mjs": 'import "./b.tsx";\n',
        "b.tsx": 'import "./a.mjs";\nexport const B = () => <b />;\n',
        "c.ts": 'import "typescript";\nimport "./missing";\nimport "./node_modules/d";\n',
        "node_modules/d.ts": 'import "../c";\n',
      }),
    ).toEqual([["a.mjs", "b.tsx"]]);
  });

  it("follows an import of a script to the script, not to the declarations beside it", () => {
    expect(
      cyclesOf({
        "a.ts": 'import { b } from "./b.mjs";\nexport const a = b;\n',
        "b.mjs": 'export const b = 1;\nexport const load = () => import("./a");\n',
        "b.d.mts": "export const b: number;\n",
      }),
    ).toEqual([["a.ts", "b.mjs"]]);
  });

  it("shows every import of a loop, each in a shortest cycle", () => {
    const cycles = cyclesOf({
      "a.ts": 'import "./b";\n',
      "b.ts": 'import "./a";\nimport "./c";\n',
      "c.ts": 'import "./b";\nimport "./d";\n',
      "d.ts": "export {};\n",
    });
    expect(cycles).toEqual([
      ["a.ts", "b.ts"],
      ["b.ts", "c.ts"],
    ]);
  });

  it("finds none where imports run one way", () => {
    expect(cyclesOf({ "a.ts": 'import "./b";\nimport "@/c";\n', "b.ts": 'import type { C } from "./c";\n', "c.ts": "export type C = 1;\n" })).toEqual([]);
  });

  it("finds none between the files of the page", () => {
    const cycles = importCycles(importGraph(UI_ROOT));
    expect(cycles.length, `import cycles between files of ui/:\n\n${describeCycles(cycles)}\n`).toBe(0);
  });
});

const folderCyclesOf = (files: Record<string, string>) => {
  const folders = folderGraph(importGraph(tree(files)));
  const cycles = importCycles(folders.graph);
  return { cycles, text: describeFolderCycles(cycles, folders) };
};

describe("import cycles between folders", () => {
  it.each([
    ["next.config.ts", "."],
    ["store/paths.ts", "store"],
    ["store/model/types.ts", "store"],
    ["app/layout.tsx", "app"],
    ["app/_settings/general-settings.tsx", "app/_settings"],
    ["app/project/art/page.tsx", "app/project"],
  ])("counts %s towards %s", (file, folder) => {
    expect(folderOf(file)).toBe(folder);
  });

  it("finds a loop of folders that no loop of files makes, and names an import for each step", () => {
    const files = {
      "store/model.ts": 'import type { Analysis } from "@/import/analysis";\nexport type Model = Analysis;\n',
      "store/texts.ts": "export const english = 1;\n",
      "import/analysis.ts": "export type Analysis = 1;\n",
      "import/reader.ts": 'import { english } from "../store/texts";\nexport const read = english;\n',
      "kit/button.ts": 'import "@/store/texts";\n',
    };
    expect(cyclesOf(files)).toEqual([]);
    expect(folderCyclesOf(files)).toEqual({
      cycles: [["import", "store"]],
      text: "import\n  -> store (import/reader.ts imports store/texts.ts)\n  -> import (store/model.ts imports import/analysis.ts)",
    });
  });

  it("takes each folder of app, and the files directly in it, as a folder of its own", () => {
    const { cycles } = folderCyclesOf({
      "app/page.tsx": 'import "./_home/home";\n',
      "app/routes.ts": "export {};\n",
      "app/_home/home.tsx": 'import "../routes";\nimport "../_settings/card";\n',
      "app/_settings/card.tsx": "export {};\n",
    });
    expect(cycles).toEqual([["app", "app/_home"]]);
  });

  it("leaves out the tests and what only tests use, but not what the page uses too", () => {
    const files: Record<string, string> = {
      "store/slice.ts": 'import "@/import/state";\n',
      "import/state.ts": "export {};\n",
      "import/state.test.ts": 'import "./fixtures/layouts";\nimport "@/tests/support/server";\n',
      "import/fixtures/layouts.ts": 'import "./png";\n',
      "import/fixtures/png.ts": 'import "@/store/model";\n',
      "store/model.ts": "export {};\n",
      "store/slice.test.ts": 'import "@/import/state";\nimport "@/app-store/root";\n',
      "tests/support/server.ts": 'import "@/store/model";\n',
      "app-store/root.ts": 'import "@/store/slice";\n',
      "app/layout.tsx": 'import "@/app-store/root";\n',
    };
    expect(folderCyclesOf(files).cycles).toEqual([]);
    expect(folderCyclesOf({ ...files, "import/reader.ts": 'import "./fixtures/png";\n' }).cycles).toEqual([["import", "store"]]);
  });

  it("finds none between the folders of the page", () => {
    const folders = folderGraph(importGraph(UI_ROOT));
    const cycles = importCycles(folders.graph);
    expect(cycles.length, `import cycles between folders of ui/:\n\n${describeFolderCycles(cycles, folders)}\n`).toBe(0);
  });
});
