import { describe, expect, it, vi } from "vitest";
import { newAddonPack, newWorldPack, type Manifest, type WorldPack } from "@/store";
import { dedupeManifestDependencies, fixPackManifests, worldPackList } from "./manifests";
import { UuidPool } from "./uuids";

const U = (n: number) => `00000000-0000-1000-8000-${String(n).padStart(12, "0")}`;
const V1 = /^[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

function serviceOf(...uuids: string[]) {
  const queue = [...uuids];
  return vi.fn(async (count: number) => queue.splice(0, count));
}

const offline = vi.fn(async (_count: number) => ["", ""]);

function worldWithPacks(): WorldPack {
  const pack = newWorldPack();
  const addon = newAddonPack();
  pack.behaviorPack = addon.behaviorPack;
  pack.resourcePack = addon.resourcePack;
  pack.behaviorPack!.manifest.header.version = "2.1.0" as never;
  pack.resourcePack!.manifest.header.version = [1, 0, 3];
  return pack;
}

describe("fixPackManifests on a world", () => {
  it.each([
    ["equal uuids", U(1), U(1)],
    ["an empty header uuid", "", U(2)],
    ["an empty module uuid", U(1), ""],
  ])("%s: two fresh uuids", async (_, header, module) => {
    const pack = newWorldPack();
    pack.world!.manifest.header.uuid = header;
    pack.world!.manifest.modules[0].uuid = module;
    const service = serviceOf(U(7), U(8));
    await fixPackManifests(pack, new UuidPool(service));
    expect(pack.world!.manifest.header.uuid).toBe(U(7));
    expect(pack.world!.manifest.modules[0].uuid).toBe(U(8));
  });

  it("keeps two different valid uuids and asks the service nothing", async () => {
    const pack = newWorldPack();
    pack.world!.manifest.header.uuid = U(1);
    pack.world!.manifest.modules[0].uuid = U(2);
    pack.world!.manifest.header.base_game_version = "1.21.50" as never;
    const service = serviceOf();
    await fixPackManifests(pack, new UuidPool(service));
    expect(service).not.toHaveBeenCalled();
    expect(pack.world!.manifest.header).toMatchObject({ uuid: U(1), base_game_version: [1, 21, 50], version: [1, 0, 0] });
  });

  it("makes local version-1 uuids when the service is down, so no manifest or pack list is left empty", async () => {
    const pack = worldWithPacks();
    await fixPackManifests(pack, new UuidPool(offline));
    const uuids = [pack.world, pack.behaviorPack, pack.resourcePack].flatMap((part) => [part!.manifest.header.uuid!, ...part!.manifest.modules.map((module) => module.uuid)]);
    expect(uuids).toHaveLength(6);
    expect(new Set(uuids).size).toBe(6);
    for (const uuid of uuids) expect(uuid).toMatch(V1);
    expect(worldPackList(pack.behaviorPack!)[0].pack_id).toBe(pack.behaviorPack!.manifest.header.uuid);
  });
});

describe("fixPackManifests dependencies", () => {
  it("asks for two uuids per pack and links the packs both ways at the versions they are written with", async () => {
    const pack = worldWithPacks();
    pack.world!.manifest.header.uuid = U(1);
    pack.world!.manifest.modules[0].uuid = U(2);
    const service = serviceOf(U(3), U(4), U(5), U(6));
    await fixPackManifests(pack, new UuidPool(service));
    expect(service.mock.calls).toEqual([[2], [2]]);
    const bp = pack.behaviorPack!.manifest;
    const rp = pack.resourcePack!.manifest;
    expect([bp.header.uuid, bp.modules[0].uuid, rp.header.uuid, rp.modules[0].uuid]).toEqual([U(3), U(4), U(5), U(6)]);
    expect(bp.header.version).toBe("2.1.0");
    expect(bp.dependencies).toEqual([{ uuid: U(5), version: [1, 0, 3] }]);
    expect(rp.dependencies).toEqual([{ uuid: U(3), version: "2.1.0" }]);
  });

  it("adds the partner beside a script module and other packs instead of replacing the first entry", async () => {
    const addon = newAddonPack();
    const bp = addon.behaviorPack!.manifest;
    const rp = addon.resourcePack!.manifest;
    Object.assign(bp.header, { uuid: U(1), version: [1, 0, 0] });
    Object.assign(rp.header, { uuid: U(3), version: [1, 0, 0] });
    bp.modules[0].uuid = U(2);
    rp.modules[0].uuid = U(4);
    bp.dependencies = [
      { module_name: "@minecraft/server", version: "1.8.0-beta" },
      { uuid: U(9), version: "1.0.0" },
      { uuid: U(3), version: [0, 9, 0] },
      { uuid: U(9), version: [2, 0, 0] },
    ];
    await fixPackManifests(addon, new UuidPool(serviceOf()));
    expect(bp.dependencies).toEqual([
      { module_name: "@minecraft/server", version: "1.8.0-beta" },
      { uuid: U(9), version: "1.0.0" },
      { uuid: U(3), version: [1, 0, 0] },
    ]);
    expect(rp.dependencies).toEqual([{ uuid: U(1), version: [1, 0, 0] }]);
  });

  it("adds no dependency to an add-on with only a behaviour pack", async () => {
    const addon = { behaviorPack: newAddonPack().behaviorPack };
    await fixPackManifests(addon, new UuidPool(offline));
    expect(addon.behaviorPack!.manifest.dependencies).toEqual([]);
  });

  it("rejects a manifest without modules", async () => {
    const addon = newAddonPack();
    delete (addon.resourcePack!.manifest as Partial<Manifest>).modules;
    await expect(fixPackManifests(addon, new UuidPool(offline))).rejects.toThrow();
  });
});

describe("dedupeManifestDependencies", () => {
  it.each([
    ["empty", [], []],
    [
      "same uuid, text and list versions: the first, as it came",
      [
        { uuid: U(1), version: "1.0.0" },
        { uuid: U(1), version: [2, 0, 0] },
      ],
      [{ uuid: U(1), version: "1.0.0" }],
    ],
    [
      "same module name: the last, in the first one's place",
      [
        { module_name: "m", version: "1.8.0-beta" },
        { uuid: U(2), version: [1] },
        { module_name: "m", version: "1.9.0" },
      ],
      [
        { module_name: "m", version: "1.9.0" },
        { uuid: U(2), version: [1] },
      ],
    ],
    [
      "a module's beta version is kept whole",
      [
        { module_name: "@minecraft/server", version: "2.0.0-beta" },
        { module_name: "@minecraft/server-ui", version: "2.2.0-beta" },
      ],
      [
        { module_name: "@minecraft/server", version: "2.0.0-beta" },
        { module_name: "@minecraft/server-ui", version: "2.2.0-beta" },
      ],
    ],
    ["an empty uuid points at nothing", [{ uuid: "", version: [1, 0, 0] }], []],
  ])("%s", (_, input, expected) => {
    expect(dedupeManifestDependencies(input as never)).toEqual(expected);
  });
});
