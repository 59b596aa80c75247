// The 3-D libraries are heavy: the skin-pack page's own scripts must not carry them, only the
// chunk that the preview loads when it is first shown.
import { existsSync, readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";

const out = path.resolve(__dirname, "../../out");
const chunks = path.join(out, "_next/static/chunks");
// A message of three.js's renderer that minifying keeps.
const THREE_MARKER = "THREE.WebGLRenderer";

describe.skipIf(!existsSync(chunks))("the static export", () => {
  it("loads three.js apart from the pages, in a chunk of its own", () => {
    const scriptsOf = (route: string) => {
      const page = readFileSync(path.join(out, route, "index.html"), "utf8");
      return [...new Set(page.match(/\/_next\/static\/chunks\/[\w-]+\.js/g) ?? [])];
    };
    const carriesThree = (script: string) => readFileSync(path.join(out, script), "utf8").includes(THREE_MARKER);
    for (const route of ["project/skin-pack", "project/world", ""]) {
      const scripts = scriptsOf(route);
      expect(scripts.length, route).toBeGreaterThan(0);
      expect(scripts.filter(carriesThree), route).toEqual([]);
    }
    const all = readdirSync(chunks).filter((name) => name.endsWith(".js"));
    expect(all.filter((name) => carriesThree(`/_next/static/chunks/${name}`)).length).toBeGreaterThan(0);
  });
});
