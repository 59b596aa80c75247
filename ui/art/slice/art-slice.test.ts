// The art slice's removal, order and export steps on the host stand-in. Uploads, conversions and the
// written images need a canvas: those run in Chromium (tests/pages/art-*.test.mjs).
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "@/host/fake-bridge";
import { STEVE_SKIN } from "@/art/skins/default-skins";
import { createAppStore, loadStoreCode } from "@/app-store/app-store";
import { finalPlaces, interimName } from "./art-export";
import { SIZE_RULES, convertsToJpeg, exportOrder, extensionOf, isListImageName } from "./art-rules";
import { project, text } from "@/tests/store/fixtures";
import { newSkinPack, newWorldPack } from "@/store/model/templates";
import type { Art, Project } from "@/store/model/types";
import { APP_DATA } from "@/tests/store/test-support";

const UUID = "3f2c6d2e-8a41-4c55-9d0e-7b1a2c3d4e5f";
const OUT = `${APP_DATA}/Projects/${UUID}/out`;
const INTERIM = `${APP_DATA}/Projects/${UUID}/art-export`;
const JPEG = new Uint8Array([0xff, 0xd8, 0xff, 0xe0, 1, 2, 3]);

let bridge: FakeBridge;
let store: ReturnType<typeof createAppStore>;
let revoked: string[];

beforeEach(async () => {
  bridge = installFakeBridge();
  store = createAppStore();
  // The page loads the art code on first use; here it is there from the start.
  await loadStoreCode(store);
  revoked = [];
  vi.spyOn(URL, "revokeObjectURL").mockImplementation((url) => void revoked.push(url));
});
afterEach(() => {
  bridge.uninstall();
  vi.restoreAllMocks();
});

/** An art whose file lies at `path` inside the work tree (and on the fake disk when `onDisk`). */
function artAt(path: string, extra: Partial<Art> = {}, onDisk = true): Art {
  if (path && onDisk) bridge.fs.writeFile(`${OUT}/${path}`, JPEG);
  const name = path.split("/").pop() || "upload.jpg";
  return { path, virtual_path: "", url_blob_path: `blob:art/${name}`, file: new File([JPEG], name, { type: "image/jpeg" }), ...extra };
}

function open(parts: Partial<Project> = {}, arts: Partial<Project["arts"]> = {}): Project {
  const base = project({ uuid: UUID, packType: "world", worldPack: newWorldPack(), ...parts });
  const opened = { ...base, arts: { ...base.arts, ...arts } };
  store.setState({ project: opened });
  return opened;
}

const arts = () => store.getState().project!.arts;

describe("the slot rules", () => {
  it.each([
    ["keyArt", 1920, 1080, true],
    ["keyArt", 1921, 1080, false],
    ["partnerArt", 1280, 720, false],
    ["marketingArts", 1920, 1080, true],
    ["storeArts", 800, 450, true],
    ["storeArts", 1920, 1080, false],
    ["worldIcon", 800, 450, true],
    ["packIcon", 256, 256, true],
    ["packIcon", 64, 64, true],
    ["packIcon", 128, 128, false],
    ["textureIcon", 256, 64, false],
    ["panorama", 999, 450, false],
    ["panorama", 1000, 450, true],
    ["panorama", 4000, 450, true],
    ["panorama", 4001, 450, false],
    ["panorama", 2053, 451, false],
  ] as const)("%s at %i x %i: %s", (kind, width, height, fits) => {
    expect(SIZE_RULES[kind].fits(width, height)).toBe(fits);
  });

  it("names the accepted sizes in its refusals, both icon sizes for every icon", () => {
    expect(SIZE_RULES.packIcon.correctSize).toBe("64 x 64 or 256 x 256px");
    expect(SIZE_RULES.behaviorPackIcon.correctSize).toBe("64 x 64 or 256 x 256px");
    expect(SIZE_RULES.panorama.correctSize).toBe("[1000-4000] x 450px");
    expect(SIZE_RULES.keyArt.correctSize).toBe("1920 x 1080px");
    expect(SIZE_RULES.worldIcon.correctSize).toBe("800 x 450px");
  });

  it("converts PNG and .jpeg uploads, compared as written", () => {
    expect(extensionOf("a.b.PNG")).toBe("PNG");
    expect(extensionOf("noextension")).toBe("");
    expect([convertsToJpeg("a.png", "keyArt"), convertsToJpeg("a.PNG", "keyArt"), convertsToJpeg("a.jpg", "keyArt")]).toEqual([true, false, false]);
    expect([convertsToJpeg("a.jpeg", "keyArt"), convertsToJpeg("a.jpeg", "worldIcon"), convertsToJpeg("a.png", "worldIcon")]).toEqual([true, false, true]);
    expect(["a.jpg", "a.png", "a.jpeg", "a.gif", "a.PNG"].map(isListImageName)).toEqual([true, true, true, false, false]);
  });
});

describe("deleteArt", () => {
  it("removes the key art with the thumbnail and the world icon, files and display addresses", async () => {
    open({}, { keyArt: artAt("k.jpg"), thumbnail: artAt("t.jpg"), worldIcon: artAt("w.jpg"), customKeyArt: true, partnerArt: artAt("p.jpg") });
    await store.getState().deleteArt("keyArt");
    expect(arts()).toMatchObject({ keyArt: null, thumbnail: null, worldIcon: null, customKeyArt: false });
    expect(arts().partnerArt).not.toBeNull();
    expect(bridge.fs.list(OUT)).toEqual(["p.jpg"]);
    expect(revoked.sort()).toEqual(["blob:art/k.jpg", "blob:art/t.jpg", "blob:art/w.jpg"]);
  });

  it("finds the file at local_path first, else at path inside the work tree, else nowhere", async () => {
    const local = `${OUT}/Content/world_template/world_icon.jpeg`;
    bridge.fs.writeFile(local, JPEG);
    open(
      {},
      {
        worldIcon: artAt("", { local_path: local }),
        packIcon: artAt("Store Art/x_packicon_0.jpg"),
        textureIcon: artAt("", {}, false),
      },
    );
    for (const slot of ["worldIcon", "packIcon", "textureIcon"] as const) await store.getState().deleteArt(slot);
    expect(bridge.fs.exists(local)).toBe(false);
    expect(bridge.fs.exists(`${OUT}/Store Art/x_packicon_0.jpg`)).toBe(false);
    expect(arts()).toMatchObject({ worldIcon: null, packIcon: null, textureIcon: null });
  });

  it("reaches an exported file through its absolute path", async () => {
    const exported = `${OUT}/Store Art/MoonBase_panorama.jpg`;
    bridge.fs.writeFile(exported, JPEG);
    open({}, { panorama: artAt("", { path: exported }, false), customPanorama: true });
    await store.getState().deleteArt("panorama");
    expect(bridge.fs.exists(exported)).toBe(false);
    expect(arts()).toMatchObject({ panorama: null, customPanorama: false });
  });

  it("keeps the default partner art's file and address when the project lets it go", async () => {
    const assets = `${APP_DATA}/Assets/defaultPartnerArt.jpg`;
    bridge.fs.writeFile(assets, JPEG);
    const partnerArt = { path: assets, virtual_path: "", url_blob_path: "blob:default", file: new File([JPEG], "defaultPartnerArt.jpg") };
    open({}, { partnerArt });
    await store.getState().deleteArt("partnerArt");
    expect(arts().partnerArt).toBeNull();
    expect(bridge.fs.exists(assets)).toBe(true);
    expect(revoked).toEqual([]);
  });

  it("removes a marketing art with the store art of its index, and only that", async () => {
    const marketing = [0, 1, 2, 3, 4].map((i) => artAt(`Marketing Art/m${i}.jpg`));
    const store3 = [0, 1, 2].map((i) => artAt(`Store Art/s${i}.jpg`));
    open({}, { marketingArts: marketing, storeArts: store3 });
    await store.getState().deleteArt("marketingArts", 2);
    expect(arts().marketingArts).toEqual([marketing[0], marketing[1], marketing[3], marketing[4]]);
    expect(arts().storeArts).toEqual([store3[0], store3[1]]);
    await store.getState().deleteArt("marketingArts", 3);
    expect(arts().marketingArts).toEqual([marketing[0], marketing[1], marketing[3]]);
    expect(arts().storeArts).toHaveLength(2);
    await store.getState().deleteArt("marketingArts");
    expect(arts().marketingArts).toHaveLength(3);
    await store.getState().deleteArt("storeArts", 0);
    expect(arts().storeArts).toEqual([store3[1]]);
    expect(bridge.fs.list(`${OUT}/Marketing Art`)).toEqual(["m0.jpg", "m1.jpg", "m3.jpg"]);
  });

  it("lets removals running together keep each other's changes", async () => {
    const marketing = [0, 1, 2, 3].map((i) => artAt(`m${i}.jpg`));
    open({}, { marketingArts: marketing, keyArt: artAt("k.jpg") });
    await Promise.all([store.getState().deleteArt("marketingArts", 0), store.getState().deleteArt("marketingArts", 3), store.getState().deleteArt("keyArt")]);
    expect(arts().marketingArts).toEqual([marketing[1], marketing[2]]);
    expect(arts().keyArt).toBeNull();
  });

  it("empties the slot when the file cannot be removed, with a warning", async () => {
    open({}, { behaviorPackIcon: artAt("Content/bp.png") });
    bridge.fail("plugin:fs|remove", "busy");
    await store.getState().deleteArt("behaviorPackIcon");
    expect(arts().behaviorPackIcon).toBeNull();
    expect(
      store
        .getState()
        .outputLogs.map((log) => log.message)
        .join("\n"),
    ).toContain("[delete] [deleteArtFile] → Error deleting file");
  });

  it("logs and changes nothing without a project", async () => {
    await store.getState().deleteArt("keyArt");
    store.getState().toggleFavouriteMarketingArt(0);
    store.getState().moveArt("marketingArts", 0, 1);
    await expect(store.getState().resetArtFiles()).resolves.toBe(false);
    await expect(store.getState().resetWorldFiles()).resolves.toBe(false);
    await store.getState().applyDefaultPartnerArt();
    await store.getState().renameArts("x");
    const messages = store
      .getState()
      .outputLogs.filter((log) => log.type === "ERROR")
      .map((log) => log.message);
    expect(messages).toEqual([
      "[ERROR] [deleteArt] → No project found to delete art from.",
      "[ERROR] [favourite] [toggleFavouriteMarketingArt] → No project found to toggle favourite marketing art.",
      "[ERROR] [move] [moveArt] → No project found to move art.",
      "[ERROR] [get] [resetArtFiles] → No project found to reset art files.",
      "[ERROR] [resetWorld] [resetWorldFiles] → No project found to reset world files.",
      "[ERROR] [defaultPartner] [applyDefaultPartnerArt] → No project found to apply default partner art.",
      "[ERROR] [rename] [renameArts] → No project found to rename arts",
    ]);
  });
});

describe("deletePackPropsByType", () => {
  const everyArt = () => ({
    keyArt: artAt("k.jpg"),
    partnerArt: artAt("p.jpg"),
    packIcon: artAt("i.jpg"),
    thumbnail: artAt("t.jpg"),
    panorama: artAt("pa.jpg"),
    worldIcon: artAt("w.jpg"),
    behaviorPackIcon: artAt("b.png"),
    resourcePackIcon: artAt("r.png"),
    marketingArts: [artAt("m.jpg")],
    storeArts: [artAt("s.jpg")],
  });

  it("removes all art of a world project's world", async () => {
    open({ packType: "world" }, everyArt());
    await store.getState().deletePackPropsByType("world");
    const left = arts();
    for (const slot of ["keyArt", "partnerArt", "packIcon", "thumbnail", "panorama", "worldIcon", "behaviorPackIcon", "resourcePackIcon"] as const) {
      expect(left[slot], slot).toBeNull();
    }
    expect([left.marketingArts, left.storeArts]).toEqual([[], []]);
    expect(bridge.fs.list(OUT)).toEqual([]);
  });

  it("keeps the shared art when the world leaves a world-and-skin project", async () => {
    const held = everyArt();
    open({ packType: "world_skin", skinPack: newSkinPack() }, held);
    await store.getState().deletePackPropsByType("world");
    expect(arts()).toMatchObject({ keyArt: held.keyArt, partnerArt: held.partnerArt, packIcon: held.packIcon, thumbnail: held.thumbnail });
    expect(arts()).toMatchObject({ panorama: null, worldIcon: null, marketingArts: [], storeArts: [] });
  });

  it("resets the skin editor when the skins go, and the shared art only on a skin project", async () => {
    const held = everyArt();
    open({ packType: "world_skin", skinPack: newSkinPack() }, held);
    store.setState({ skin: { ...STEVE_SKIN, name: "Mine" }, editingSkin: { ...STEVE_SKIN }, options: { model: "default", pixelRatio: 2, background: "#fff" } });
    await store.getState().deletePackPropsByType("skin");
    expect(arts().keyArt).toBe(held.keyArt);
    expect(store.getState()).toMatchObject({ skin: { ...STEVE_SKIN }, editingSkin: null, options: { model: "slim", pixelRatio: "match-device", background: "#17181C" } });

    open({ packType: "skin", skinPack: newSkinPack(), worldPack: null }, everyArt());
    await store.getState().deletePackPropsByType("skin");
    expect(arts()).toMatchObject({ keyArt: null, partnerArt: null, packIcon: null, thumbnail: null });
    expect(arts().panorama).not.toBeNull();
  });
});

describe("resets and the default partner art", () => {
  it("resetArtFiles releases and removes every art but the default partner art and empties all slots", async () => {
    const assets = `${APP_DATA}/Assets/defaultPartnerArt.jpg`;
    bridge.fs.writeFile(assets, JPEG);
    open(
      {},
      {
        keyArt: artAt("k.jpg"),
        partnerArt: { path: assets, virtual_path: "", url_blob_path: "blob:default", file: new File([JPEG], "defaultPartnerArt.jpg") },
        textureIcon: artAt("Content/t.png"),
        marketingArts: [artAt("m.jpg")],
        customKeyArt: false,
      },
    );
    await expect(store.getState().resetArtFiles()).resolves.toBe(true);
    expect(arts()).toMatchObject({ keyArt: null, partnerArt: null, textureIcon: null, marketingArts: [], storeArts: [], customKeyArt: true, customPanorama: true });
    expect(bridge.fs.exists(assets)).toBe(true);
    expect(bridge.fs.exists(`${OUT}/k.jpg`)).toBe(false);
    expect(revoked).not.toContain("blob:default");
  });

  it("resetWorldFiles empties only the world and pack icons", async () => {
    open({}, { worldIcon: artAt("w.jpg"), behaviorPackIcon: artAt("b.png"), resourcePackIcon: artAt("r.png"), packIcon: artAt("i.jpg") });
    await expect(store.getState().resetWorldFiles()).resolves.toBe(true);
    expect(arts()).toMatchObject({ worldIcon: null, behaviorPackIcon: null, resourcePackIcon: null });
    expect(arts().packIcon).not.toBeNull();
  });

  it("applyDefaultPartnerArt replaces the partner art with a copy of the setting's", async () => {
    const stored = { path: `${APP_DATA}/Assets/defaultPartnerArt.jpg`, virtual_path: "v", url_blob_path: "blob:default", file: null };
    store.setState({ defaultPartnerArt: stored });
    open({}, { partnerArt: artAt("Marketing Art/x_PartnerArt.jpg") });
    await store.getState().applyDefaultPartnerArt();
    expect(arts().partnerArt).toEqual(stored);
    expect(arts().partnerArt).not.toBe(stored);
    expect(bridge.fs.exists(`${OUT}/Marketing Art/x_PartnerArt.jpg`)).toBe(false);
    store.setState({ defaultPartnerArt: null });
    await store.getState().applyDefaultPartnerArt();
    expect(arts().partnerArt).toBeNull();
  });

  it("deleteArtFile answers true and leaves the default partner art's file alone", async () => {
    const assets = `${APP_DATA}/Assets/defaultPartnerArt.jpg`;
    bridge.fs.writeFile(assets, JPEG);
    open();
    for (const path of ["", assets, "Projects/none.jpg"]) await expect(store.getState().deleteArtFile(path)).resolves.toBe(true);
    expect(bridge.fs.exists(assets)).toBe(true);
  });
});

describe("favourites and order", () => {
  const four = () => [0, 1, 2, 3].map((i) => artAt(`m${i}.jpg`, { favorite: i % 2 === 0 }, false));

  it("flips one favourite and ignores an index outside the list", () => {
    const list = four();
    open({}, { marketingArts: list });
    store.getState().toggleFavouriteMarketingArt(1);
    store.getState().toggleFavouriteMarketingArt(9);
    expect(arts().marketingArts.map((art) => art.favorite)).toEqual([true, true, true, false]);
    expect(list[1].favorite).toBe(false);
  });

  it("moves within the named list only", () => {
    const list = four();
    const storeList = four();
    open({}, { marketingArts: list, storeArts: storeList });
    store.getState().moveArt("marketingArts", 2, 0);
    expect(arts().marketingArts).toEqual([list[2], list[0], list[1], list[3]]);
    expect(arts().storeArts).toEqual(storeList);
    store.getState().moveArt("marketingArts", 7, 0);
    expect(arts().marketingArts).toEqual([list[2], list[0], list[1], list[3]]);
  });

  it("exports favourites first, each group in list order", () => {
    const list = four();
    expect(exportOrder(list)).toEqual([list[0], list[2], list[1], list[3]]);
  });
});

describe("saveAllArts and renameArts", () => {
  const favourites = (count: number, total = count) => Array.from({ length: total }, (_, i) => artAt("", { favorite: i < count, url_blob_path: "" }, false));
  const named = (packType: Project["packType"]) => {
    const worldPack = newWorldPack();
    worldPack.world!.texts = [text("en_US.lang", "Moon Base", "A base")];
    const skinPack = newSkinPack();
    skinPack.texts = [text("en_US.lang", "Moon Skins", "Skins")];
    return { packType, worldPack: packType === "skin" ? null : worldPack, skinPack: packType === "skin" ? skinPack : null };
  };

  it("refuses without a project, with fewer than five favourites, outside the host and without a name", async () => {
    await expect(store.getState().saveAllArts()).resolves.toEqual({ success: false, message: "pack.errors.noPack" });
    open(named("world"), { marketingArts: favourites(4, 6) });
    await expect(store.getState().saveAllArts()).resolves.toEqual({ success: false, message: "pack.errors.notEnoughFavoriteMarketing" });
    open(named("skin"), { marketingArts: favourites(4) });
    await expect(store.getState().saveAllArts()).resolves.toEqual({ success: true });
    const unnamed = newWorldPack();
    unnamed.world!.texts = [];
    open({ packType: "world", worldPack: unnamed }, { marketingArts: favourites(5) });
    await expect(store.getState().saveAllArts()).resolves.toEqual({ success: false, message: "pack.errors.packNeedName" });
    expect(bridge.fs.isDirectory(`${OUT}/Marketing Art`) && bridge.fs.isDirectory(`${OUT}/Store Art`)).toBe(true);
    bridge.uninstall();
    await expect(store.getState().saveAllArts()).resolves.toEqual({ success: false, message: "bw.unknownError" });
  });

  it("fails the export with its error when a file cannot be written", async () => {
    open(named("world"), { marketingArts: favourites(5), partnerArt: artAt("", {}, false), packIcon: artAt("", {}, false) });
    bridge.fail("plugin:fs|write_file", "No space left on device (os error 28)", 1);
    await expect(store.getState().saveAllArts()).resolves.toEqual({ success: false, message: "pack.errors.saveArtsError" });
    const errors = store
      .getState()
      .outputLogs.filter((log) => log.type === "ERROR")
      .map((log) => log.message);
    expect(errors.join("\n")).toContain("No space left on device");
    // The other file was written and points at its interim place.
    const paths = [arts().partnerArt!.path, arts().packIcon!.path];
    expect(paths.filter((path) => path.startsWith(INTERIM))).toHaveLength(1);
  });

  it("writes beside the work tree and moves the files to their submission names", async () => {
    open(named("skin"), { partnerArt: artAt("", {}, false), packIcon: artAt("", {}, false), marketingArts: favourites(0) });
    await expect(store.getState().saveAllArts()).resolves.toEqual({ success: true });
    expect(bridge.fs.list(INTERIM)).toEqual(["MoonSkins_PartnerArt.jpg", "MoonSkins_packicon_0.jpg"]);
    expect(bridge.fs.list(OUT)).toEqual(["Marketing Art", "Store Art"]);
    await store.getState().renameArts("MoonSkins");
    expect(bridge.fs.list(`${OUT}/Marketing Art`)).toEqual(["MoonSkins_PartnerArt.jpg"]);
    expect(bridge.fs.list(`${OUT}/Store Art`)).toEqual(["MoonSkins_packicon_0.jpg"]);
    expect(bridge.fs.list(INTERIM)).toEqual([]);
    expect(arts().partnerArt!.path).toBe(`${OUT}/Marketing Art/MoonSkins_PartnerArt.jpg`);
    expect(bridge.fs.readBytes(arts().packIcon!.path)).toEqual(JPEG);
  });

  it("leaves what a failed move did not reach outside the work tree, and clears it at the next export", async () => {
    open(named("skin"), { partnerArt: artAt("", {}, false), packIcon: artAt("", {}, false) });
    await store.getState().saveAllArts();
    bridge.fail("plugin:fs|rename", "Permission denied (os error 13)", 1);
    await expect(store.getState().renameArts("MoonSkins")).rejects.toBe("Permission denied (os error 13)");
    expect(bridge.fs.paths().filter((path) => path.startsWith(OUT) && path.endsWith(".jpg"))).toEqual([]);
    expect(bridge.fs.list(INTERIM)).toHaveLength(2);
    // A second export starts afresh; the default name is "DEFAULT".
    await store.getState().saveAllArts();
    await store.getState().renameArts();
    expect(bridge.fs.list(`${OUT}/Marketing Art`)).toEqual(["DEFAULT_PartnerArt.jpg"]);
    expect(bridge.fs.list(INTERIM)).toEqual([]);
  });

  it("names every art as the submission wants", () => {
    const slot = (name: string) => artAt("", { url_blob_path: name }, false);
    const places = finalPlaces(
      {
        ...project().arts,
        keyArt: slot("key"),
        thumbnail: slot("thumb"),
        partnerArt: slot("partner"),
        packIcon: slot("icon"),
        panorama: slot("pano"),
        marketingArts: [slot("m0"), slot("m1")],
        storeArts: [slot("s0")],
        worldIcon: slot("world"),
      },
      "N",
    );
    expect(places.map(({ art, folder, fileName }) => [art.url_blob_path, `${folder}/${fileName}`])).toEqual([
      ["key", "Marketing Art/N_MarketingKeyArt.jpg"],
      ["thumb", "Store Art/N_Thumbnail_0.jpg"],
      ["partner", "Marketing Art/N_PartnerArt.jpg"],
      ["icon", "Store Art/N_packicon_0.jpg"],
      ["pano", "Store Art/N_panorama.jpg"],
      ["m0", "Marketing Art/N_MarketingScreenshot_0.jpg"],
      ["m1", "Marketing Art/N_MarketingScreenshot_1.jpg"],
      ["s0", "Store Art/N_screenshot_0.jpg"],
    ]);
    expect(["keyArt", "thumbnail", "partnerArt", "packIcon", "panorama"].map((s) => interimName("A", s as "keyArt"))).toEqual([
      "A_MarketingKeyArt.jpg",
      "A_Thumbnail_0.jpg",
      "A_PartnerArt.jpg",
      "A_packicon_0.jpg",
      "A_panorama_0.jpg",
    ]);
  });
});
