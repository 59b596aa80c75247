// The host serves the static export as it is: every route needs its page and a payload of the same build,
// or the router falls back to a full reload and the in-memory store is lost.
import { existsSync, readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";

const out = path.resolve(__dirname, "../out");
const routes = ["", "project/art", "project/skin-pack", "project/world", "project/dynamic", "project/texture-pack", "project/addon", "project/package"];

const buildIdOf = (text: string) => /\\?"b\\?":\\?"([A-Za-z0-9_-]+)/.exec(text)?.[1];

describe.skipIf(!existsSync(out))("static export", () => {
  const homeBuild = buildIdOf(readFileSync(path.join(out, "index.html"), "utf8"));

  it.each(routes)("route '/%s' has its page and a payload of this build", (route) => {
    const page = readFileSync(path.join(out, route, "index.html"), "utf8");
    const payload = readFileSync(path.join(out, route, "index.txt"), "utf8");
    expect(homeBuild).toBeTruthy();
    expect(buildIdOf(page)).toBe(homeBuild);
    expect(buildIdOf(payload)).toBe(homeBuild);
  });

  it.each(["favicon.ico", "images/icon.png", "images/BrisoletPartnerArt.jpg", "images/VeltranePartnerArt.jpg", "images/brisolet_fullcolour.png"])(
    "carries the public file %s",
    (file) => {
      expect(readFileSync(path.join(out, file)).length).toBeGreaterThan(100);
    },
  );

  it("carries one three.js, the revision skinview3d is made for", () => {
    const chunks = path.join(out, "_next/static/chunks");
    const revisions = readdirSync(chunks, { recursive: true, encoding: "utf8" })
      .filter((file) => file.endsWith(".js"))
      .flatMap((file) => [...readFileSync(path.join(chunks, file), "utf8").matchAll(/window\.__THREE__="(\d+)"/g)].map((found) => found[1]));
    const wanted = JSON.parse(readFileSync(path.resolve(__dirname, "../node_modules/skinview3d/package.json"), "utf8")).dependencies.three as string;
    expect(revisions).toEqual([/^\D*0\.(\d+)/.exec(wanted)![1]]);
  });

  it("names the document as the application does", () => {
    const page = readFileSync(path.join(out, "index.html"), "utf8");
    expect(page).toContain('<html lang="en"');
    expect(page).toContain("<title>Kestovar by Veltrane</title>");
    expect(page).toContain('content="Package management and tracking solution"');
  });
});
