import { describe, expect, it } from "vitest";
import { named, project } from "@/tests/store/fixtures";
import { fixProjectMetadata, resolveAuthors } from "./metadata";

describe("resolveAuthors", () => {
  it.each<[string, string[] | undefined, string[], string[] | undefined]>([
    ["OVERRIDE", ["Alice"], [], ["Alice"]],
    ["OVERRIDE", undefined, [], undefined],
    ["MERGE", ["Alice", "alice"], [], ["Alice", "alice"]],
    ["OVERRIDE", ["Alice"], ["Bob"], ["Bob"]],
    ["MERGE", ["Alice"], ["alice", "Bob"], ["Alice", "Bob"]],
    ["MERGE", ["", "Alice"], ["Bob", ""], ["Alice", "Bob"]],
    ["KEEP", [], ["Bob"], ["Bob"]],
    ["KEEP", ["Alice"], ["Bob"], ["Alice"]],
    ["KEEP", [], [], []],
    ["MERGE", undefined, ["Bob"], ["Bob"]],
  ])("%s of %j with %j → %j", (mode, existing, settings, expected) => {
    expect(resolveAuthors(existing, settings, mode)).toEqual(expected);
  });
});

describe("fixProjectMetadata", () => {
  const settings = { projectMetadataAuthors: ["Bob"], projectMetadataAuthorsSelectedType: "OVERRIDE", projectMetadataUrl: undefined };

  it("fills every manifest of the project, keeping former keys in place", () => {
    const parts = named("M");
    const record = project({ ...parts });
    record.worldPack!.world!.manifest.metadata = { license: "MIT", url: "https://old.example" };
    delete record.texturePack!.manifest.metadata;
    delete record.skinPack!.manifest.metadata;
    fixProjectMetadata(record, settings);
    const world = record.worldPack!.world!.manifest.metadata!;
    expect(Object.keys(world)).toEqual(["license", "url", "authors"]);
    expect(JSON.parse(JSON.stringify(world))).toEqual({ license: "MIT", authors: ["Bob"] });
    expect(record.texturePack!.manifest.metadata).toMatchObject({ authors: ["Bob"] });
    expect(record.skinPack!.manifest.metadata).toBeUndefined();
    expect(record.addonPack!.resourcePack!.manifest.metadata).toMatchObject({ authors: ["Bob"], product_type: "addon" });
  });

  it("keeps the creator's authors with the default settings, also where they are not a list", () => {
    const record = project({ ...named("M") });
    const addon = record.addonPack!;
    addon.behaviorPack!.manifest.metadata = { authors: ["Ana", "Ben"], product_type: "addon" };
    addon.resourcePack!.manifest.metadata = { authors: "Ana" as never };
    record.worldPack!.world!.manifest.metadata = {};
    fixProjectMetadata(record, { projectMetadataAuthors: [], projectMetadataAuthorsSelectedType: "OVERRIDE", projectMetadataUrl: undefined });
    expect(addon.behaviorPack!.manifest.metadata).toEqual({ authors: ["Ana", "Ben"], product_type: "addon" });
    expect(addon.resourcePack!.manifest.metadata).toMatchObject({ authors: "Ana", product_type: "addon" });
    expect(JSON.parse(JSON.stringify(record.worldPack!.world!.manifest.metadata))).toEqual({});
  });

  it("writes the URL setting", () => {
    const record = project({ ...named("M") });
    fixProjectMetadata(record, { ...settings, projectMetadataUrl: "https://example.com" });
    expect(record.dynamicWorldPack!.world!.manifest.metadata).toEqual({ authors: ["Bob"], url: "https://example.com" });
  });
});
