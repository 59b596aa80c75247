// The layer rules of `npm run lint` on small trees laid out as the page is: the lint script's own
// dependency-cruiser command, with the page's rules and tsconfig.json, run where the trees are.
import { execFile } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { afterEach, describe, expect, it } from "vitest";

const UI_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const BIN = path.join(UI_ROOT, "node_modules", ".bin");

/** The dependency-cruiser part of the lint script, as the lint step runs it. */
function layerCommand(): string {
  const lint: string = JSON.parse(readFileSync(path.join(UI_ROOT, "package.json"), "utf8")).scripts.lint;
  const command = lint.split("&&").find((step) => step.trim().startsWith("depcruise "));
  if (!command) throw new Error(`the lint script runs no dependency-cruiser: ${lint}`);
  return command.trim();
}

let trees: string[] = [];

/** A tree of files beside the page's rules and tsconfig.json; names use "/". */
function tree(files: Record<string, string>): string {
  const root = mkdtempSync(path.join(tmpdir(), "kestovar-layers-"));
  trees.push(root);
  for (const name of [".dependency-cruiser.mjs", "tsconfig.json"]) copyFileSync(path.join(UI_ROOT, name), path.join(root, name));
  for (const [name, text] of Object.entries(files)) {
    mkdirSync(path.dirname(path.join(root, name)), { recursive: true });
    writeFileSync(path.join(root, name), text);
  }
  return root;
}

interface Run {
  failed: boolean;
  /** Each violation the lint step prints, as "rule: from → to"; a cycle's as the chain of its modules. */
  violations: string[];
}

async function lintLayers(root: string): Promise<Run> {
  const env = { ...process.env, PATH: `${BIN}${path.delimiter}${process.env.PATH}` };
  const { failed, stdout } = await promisify(execFile)("sh", ["-c", layerCommand()], { cwd: root, env }).then(
    ({ stdout }) => ({ failed: false, stdout }),
    (error: { code?: number; stdout?: string }) => {
      if (typeof error.code !== "number" || error.stdout === undefined) throw error;
      return { failed: true, stdout: error.stdout };
    },
  );
  // "  error <rule>: <from> → <to>", a cycle's further modules each on a line of its own below.
  const violations: string[] = [];
  for (const line of stdout.split("\n")) {
    const start = /^ {2}error (.*)$/.exec(line);
    const more = /^ {6}(\S.*)$/.exec(line);
    if (start) violations.push(start[1].trim());
    else if (more && violations.length > 0) violations.push(`${violations.pop()} ${more[1].trim()}`);
  }
  return { failed, violations: violations.sort() };
}

afterEach(() => {
  for (const root of trees) rmSync(root, { recursive: true, force: true });
  trees = [];
});

// The allowed imports of every layer, type-only, dynamic and package imports among them.
const allowed: Record<string, string> = {
  "node_modules/clsx/package.json": '{ "name": "clsx", "main": "index.js" }\n',
  "node_modules/clsx/index.js": "module.exports = () => '';\n",
  "kit/cn.ts": 'import clsx from "clsx";\nexport const cn = clsx;\n',
  "kit/badge.tsx": 'import { cn } from "./cn";\nexport const Badge = () => <b className={cn()} />;\n',
  "host/bridge.ts": "export const invoke = () => undefined;\n",
  "i18n/index.ts": 'import { invoke } from "@/host/bridge";\nexport const t = invoke;\n',
  "store/model/types.ts": "export type Project = { uuid: string };\n",
  "store/use-app-store.ts": 'import type { Project } from "./model/types";\nimport { t } from "@/i18n";\nexport const useAppStore = (p: Project) => t;\n',
  "art/rules.ts": 'import { useAppStore } from "@/store/use-app-store";\nexport const rules = useAppStore;\n',
  "packaging/writer.ts": 'import { rules } from "@/art/rules";\nexport const write = rules;\n',
  "editors/page.tsx": 'import { write } from "@/packaging/writer";\nexport const Page = () => write;\n',
  "import/slice/state.ts": 'import type { Project } from "@/store/model/types";\nexport const load = () => import("@/editors/page");\nexport type State = Project;\n',
  "app-store/index.ts": 'import { load } from "@/import/slice/state";\nexport const store = load;\n',
  "app/project/page.tsx": 'import { store } from "@/app-store";\nimport { Badge } from "@/kit/badge";\nexport default () => [store, Badge];\n',
  // Tests, fixtures and test support may reach across the layers.
  "kit/badge.test.tsx": 'import "@/store/use-app-store";\nimport "@/tests/dom/render";\n',
  "tests/dom/render.tsx": 'import "@/app-store";\n',
  "import/fixtures/png.ts": 'import "@/app/project/page";\n',
  "import/slice/import-test-support.ts": 'import "@/app-store";\n',
};

// Each case runs the command once, which on a busy machine takes seconds.
describe("the layers of the page", { timeout: 120_000 }, () => {
  it("lets every layer import what lies below it, and tests anything", async () => {
    expect(await lintLayers(tree(allowed))).toMatchObject({ failed: false, violations: [] });
  });

  it("fails on each import across a layer, naming its rule", async () => {
    const run = await lintLayers(
      tree({
        ...allowed,
        "kit/badge.tsx": 'import { useAppStore } from "@/store/use-app-store";\nexport const Badge = useAppStore;\n',
        "kit/icon.tsx": 'import type { Project } from "../store/model/types";\nexport type Icon = Project;\n',
        "host/bridge.ts": 'export const invoke = () => import("@/i18n");\n',
        "store/model/types.ts": 'export type { State as Project } from "@/import/slice/state";\n',
        "editors/page.tsx": 'import { store } from "@/app-store";\nexport const Page = () => store;\n',
        "art/rules.ts": 'export const rules = () => import("@/app/project/page");\n',
        "packaging/writer.ts": 'import { Page } from "@/editors/page";\nexport const write = Page;\n',
      }),
    );
    expect(run.failed).toBe(true);
    // The forbidden imports close loops too; those have rules of their own.
    expect(run.violations.filter((violation) => !/^no-(folder-)?cycles:/.test(violation))).toEqual([
      "features-import-no-app: art/rules.ts → app/project/page.tsx",
      "features-import-no-app: editors/page.tsx → app-store/index.ts",
      "features-one-way: packaging/writer.ts → editors/page.tsx",
      "host-imports-no-app: host/bridge.ts → i18n/index.ts",
      "kit-imports-no-app: kit/badge.tsx → store/use-app-store.ts",
      "kit-imports-no-app: kit/icon.tsx → store/model/types.ts",
      "store-imports-no-feature: store/model/types.ts → import/slice/state.ts",
    ]);
  });

  it("fails on a loop of files, one that only a type-only import closes too", async () => {
    const run = await lintLayers(
      tree({
        "a.ts": 'import { b } from "@/lib/b";\nexport const a = b + 1;\nexport type A = number;\n',
        "lib/b.ts": 'import type { C } from "../c";\nexport const b: C = 1;\n',
        "c.ts": 'export type { A as C } from "./a";\n',
      }),
    );
    expect(run.failed).toBe(true);
    expect(run.violations.filter((violation) => violation.startsWith("no-cycles:"))).toEqual(["no-cycles: a.ts → lib/b.ts → c.ts → a.ts"]);
  });

  it("fails on a loop of folders that no loop of files makes", async () => {
    const run = await lintLayers(
      tree({
        "app/_home/home.tsx": 'import { Card } from "../_settings/card";\nexport const Home = Card;\n',
        "app/_home/tiles.ts": "export const tiles = 1;\n",
        "app/_settings/card.tsx": "export const Card = 1;\n",
        "app/_settings/general.tsx": 'import { tiles } from "../_home/tiles";\nexport const General = tiles;\n',
      }),
    );
    expect(run.failed).toBe(true);
    expect(run.violations).toEqual(["no-folder-cycles: app/_home → app/_settings → app/_home", "no-folder-cycles: app/_settings → app/_home → app/_settings"]);
  });
});
