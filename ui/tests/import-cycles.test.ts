import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, describe, expect, it } from "vitest";
import { describeCycles, importCycles, importGraph } from "./import-cycles";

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
