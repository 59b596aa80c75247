// The import graph of a source tree and the cycles in it. Every kind of import counts, type-only ones too:
// a loop that only types close still ties the folders together. Specifiers resolve as the tree's
// tsconfig.json has them (its paths and module resolution), through the TypeScript compiler itself.
import { readdirSync } from "node:fs";
import path from "node:path";
import ts from "typescript";

const SOURCE_FILE = /\.(?:[cm]?[jt]s|[jt]sx)$/;
const SKIPPED_FOLDERS = new Set(["node_modules", "out", ".next", "test-results"]);

/** Each file of the tree, relative to its root with "/" between segments, and the tree's files it imports. */
export type ImportGraph = Map<string, Set<string>>;

export function sourceFiles(root: string): string[] {
  const files: string[] = [];
  const visit = (folder: string) => {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      const full = path.join(folder, entry.name);
      if (entry.isDirectory()) {
        if (!SKIPPED_FOLDERS.has(entry.name)) visit(full);
      } else if (entry.isFile() && SOURCE_FILE.test(entry.name)) {
        files.push(full);
      }
    }
  };
  visit(root);
  return files.sort();
}

/** The tree's own options; its scripts are files of it too, so JavaScript files resolve as well. */
function compilerOptions(root: string): ts.CompilerOptions {
  const configPath = path.join(root, "tsconfig.json");
  const read = ts.readConfigFile(configPath, ts.sys.readFile);
  if (read.error) throw new Error(ts.flattenDiagnosticMessageText(read.error.messageText, "\n"));
  return { ...ts.parseJsonConfigFileContent(read.config, ts.sys, root, undefined, configPath).options, allowJs: true };
}

const DECLARED_SCRIPT: [RegExp, string][] = [
  [/\.d\.mts$/, ".mjs"],
  [/\.d\.cts$/, ".cjs"],
  [/\.d\.ts$/, ".js"],
];

/** The file that runs for a resolved one: a script rather than the declarations beside it. */
function runningFile(resolved: string, known: Set<string>): string {
  for (const [declaration, extension] of DECLARED_SCRIPT) {
    const script = resolved.replace(declaration, extension);
    if (script !== resolved && known.has(script)) return script;
  }
  return resolved;
}

/**
 * The module specifiers a file names: static and type-only imports and re-exports, `import()`, `require`,
 * and the modules it augments (`declare module "…"`).
 */
export function importSpecifiers(file: string, text: string): string[] {
  const source = ts.createSourceFile(file, text, ts.ScriptTarget.Latest, true);
  const specifiers: string[] = [];
  const addLiteral = (node: ts.Node | undefined) => {
    if (node && ts.isStringLiteralLike(node)) specifiers.push(node.text);
  };
  const visit = (node: ts.Node) => {
    if (ts.isImportDeclaration(node) || ts.isExportDeclaration(node)) {
      addLiteral(node.moduleSpecifier);
    } else if (ts.isImportEqualsDeclaration(node) && ts.isExternalModuleReference(node.moduleReference)) {
      addLiteral(node.moduleReference.expression);
    } else if (ts.isModuleDeclaration(node) && ts.isStringLiteral(node.name)) {
      addLiteral(node.name);
    } else if (ts.isImportTypeNode(node) && ts.isLiteralTypeNode(node.argument)) {
      addLiteral(node.argument.literal);
    } else if (ts.isCallExpression(node)) {
      const callee = node.expression;
      const isImport = callee.kind === ts.SyntaxKind.ImportKeyword;
      const isRequire = ts.isIdentifier(callee) && callee.text === "require";
      if (isImport || isRequire) addLiteral(node.arguments[0]);
    }
    ts.forEachChild(node, visit);
  };
  visit(source);
  return specifiers;
}

export function importGraph(root: string): ImportGraph {
  const options = compilerOptions(root);
  const host = ts.createCompilerHost(options);
  const files = sourceFiles(root);
  const known = new Set(files);
  const name = (file: string) => path.relative(root, file).split(path.sep).join("/");
  const graph: ImportGraph = new Map();
  for (const file of files) {
    const imported = new Set<string>();
    for (const specifier of importSpecifiers(file, ts.sys.readFile(file) ?? "")) {
      const resolved = ts.resolveModuleName(specifier, file, options, host).resolvedModule;
      const target = resolved && runningFile(path.resolve(resolved.resolvedFileName), known);
      if (target && known.has(target) && target !== file) imported.add(name(target));
    }
    graph.set(name(file), imported);
  }
  return graph;
}

/** The strongly connected components of more than one file, each sorted, in order of their first file. */
function loopedComponents(graph: ImportGraph): string[][] {
  // Tarjan's algorithm, iterative so that a deep chain of imports cannot overflow the stack.
  const index = new Map<string, number>();
  const lowLink = new Map<string, number>();
  const onStack = new Set<string>();
  const stack: string[] = [];
  const components: string[][] = [];
  let counter = 0;
  for (const start of graph.keys()) {
    if (index.has(start)) continue;
    const work: { file: string; next: Iterator<string> }[] = [];
    const enter = (file: string) => {
      index.set(file, counter);
      lowLink.set(file, counter++);
      stack.push(file);
      onStack.add(file);
      work.push({ file, next: (graph.get(file) ?? new Set()).values() });
    };
    enter(start);
    while (work.length > 0) {
      const frame = work[work.length - 1];
      const step = frame.next.next();
      if (!step.done) {
        const target = step.value;
        if (!index.has(target)) enter(target);
        else if (onStack.has(target)) lowLink.set(frame.file, Math.min(lowLink.get(frame.file)!, index.get(target)!));
        continue;
      }
      work.pop();
      if (work.length > 0) {
        const parent = work[work.length - 1].file;
        lowLink.set(parent, Math.min(lowLink.get(parent)!, lowLink.get(frame.file)!));
      }
      if (lowLink.get(frame.file) === index.get(frame.file)) {
        const component: string[] = [];
        let member: string;
        do {
          member = stack.pop()!;
          onStack.delete(member);
          component.push(member);
        } while (member !== frame.file);
        if (component.length > 1) components.push(component.sort());
      }
    }
  }
  return components.sort((a, b) => a[0].localeCompare(b[0]));
}

/** The shortest path from `from` to `to` inside `members` (breadth first), both ends included. */
function shortestPath(graph: ImportGraph, members: Set<string>, from: string, to: string): string[] {
  const previous = new Map<string, string>([[from, from]]);
  const queue = [from];
  for (let head = 0; head < queue.length; head++) {
    const file = queue[head];
    if (file === to) break;
    for (const target of graph.get(file) ?? []) {
      if (members.has(target) && !previous.has(target)) {
        previous.set(target, file);
        queue.push(target);
      }
    }
  }
  const chain = [to];
  while (chain[0] !== from) chain.unshift(previous.get(chain[0])!);
  return chain;
}

/**
 * The import cycles of the graph, each a chain of files whose last imports its first. Listing every
 * elementary cycle of a large loop would run into thousands, so each loop is given as the shortest cycles
 * that together take in every import between its files: breaking each import shown breaks the loop.
 */
export function importCycles(graph: ImportGraph): string[][] {
  const cycles: string[][] = [];
  for (const component of loopedComponents(graph)) {
    const members = new Set(component);
    const shown = new Set<string>();
    for (const file of component) {
      for (const target of [...(graph.get(file) ?? [])].sort()) {
        if (!members.has(target) || shown.has(`${file}\0${target}`)) continue;
        const cycle = [file, ...shortestPath(graph, members, target, file).slice(0, -1)];
        cycle.forEach((member, at) => shown.add(`${member}\0${cycle[(at + 1) % cycle.length]}`));
        cycles.push(cycle);
      }
    }
  }
  return cycles;
}

export function describeCycles(cycles: string[][]): string {
  return cycles.map((cycle) => [...cycle, cycle[0]].join("\n  -> ")).join("\n\n");
}

const TEST_FILE = /(?:^|\/)[^/]+\.test\.[^/]+$|^tests\//;

/**
 * The files only tests use: the test files, everything under "tests/", and every other file that only
 * such files import (the fixtures and set-ups beside the tests). A file nothing imports is an entry of
 * its own, never support.
 */
export function testSupport(graph: ImportGraph): Set<string> {
  const importers = new Map<string, string[]>();
  for (const [file, targets] of graph) for (const target of targets) importers.set(target, [...(importers.get(target) ?? []), file]);
  const tests = new Set([...graph.keys()].filter((file) => TEST_FILE.test(file)));
  // Start from every imported file and drop those that a file outside the set imports, until none is left.
  const support = new Set([...graph.keys()].filter((file) => tests.has(file) || importers.has(file)));
  for (let dropped = true; dropped;) {
    dropped = false;
    for (const file of support) {
      if (tests.has(file) || importers.get(file)!.every((importer) => support.has(importer))) continue;
      support.delete(file);
      dropped = true;
    }
  }
  return support;
}

/**
 * The folder a file counts towards: its first folder, except that each folder directly under "app" is one
 * of its own ("app" holds the files directly in it); the files at the root are ".".
 */
export function folderOf(file: string): string {
  const segments = file.split("/");
  if (segments.length === 1) return ".";
  if (segments[0] === "app" && segments.length > 2) return `app/${segments[1]}`;
  return segments[0];
}

/** The imports between folders, leaving out test support, and for each step the first import that makes it. */
export interface FolderGraph {
  graph: ImportGraph;
  /** `from\0to` → [importing file, imported file]. */
  imports: Map<string, [string, string]>;
}

export function folderGraph(files: ImportGraph): FolderGraph {
  const support = testSupport(files);
  const graph: ImportGraph = new Map();
  const imports = new Map<string, [string, string]>();
  for (const [file, targets] of files) {
    if (support.has(file)) continue;
    const from = folderOf(file);
    if (!graph.has(from)) graph.set(from, new Set());
    for (const target of [...targets].sort()) {
      const to = folderOf(target);
      if (to === from || support.has(target)) continue;
      graph.get(from)!.add(to);
      if (!imports.has(`${from}\0${to}`)) imports.set(`${from}\0${to}`, [file, target]);
    }
  }
  return { graph, imports };
}

/** Each folder cycle as a chain of folders, each step with the import that makes it. */
export function describeFolderCycles(cycles: string[][], folders: FolderGraph): string {
  const step = (from: string, to: string) => {
    const [file, target] = folders.imports.get(`${from}\0${to}`)!;
    return `  -> ${to} (${file} imports ${target})`;
  };
  return cycles.map((cycle) => [cycle[0], ...cycle.map((from, at) => step(from, cycle[(at + 1) % cycle.length]))].join("\n")).join("\n\n");
}
