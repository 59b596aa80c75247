import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { convertToJpg, loadImage } from "@/art/images";
import { installFakeBridge, type FakeBridge, type FakeBridgeOptions } from "@/host/fake-bridge";
import { productApiClient } from "@/diagnostics";
import { createAppStore } from "@/app-store/app-store";
import { normalizeGameVersions } from "./game-versions";
import { startLocalService, type LocalService } from "@/tests/local-service";
import { project } from "@/tests/store/fixtures";
import { APP_DATA, memoryStorage } from "@/tests/store/test-support";

// The canvas work is tested in Chromium; here the image functions answer as told.
vi.mock("@/art/images", () => ({ loadImage: vi.fn(), convertToJpg: vi.fn() }));

const SETTINGS = `${APP_DATA}/settings.json`;
const PROJECTS = `${APP_DATA}/Projects`;
const DAY = 86_400_000;

let bridge: FakeBridge;
let service: LocalService;
let store: ReturnType<typeof createAppStore>;

function setUp(options: FakeBridgeOptions = {}) {
  bridge = installFakeBridge(options);
  store = createAppStore();
}

beforeEach(async () => {
  vi.stubGlobal("localStorage", memoryStorage());
  service = await startLocalService();
});
afterEach(async () => {
  bridge?.uninstall();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.mocked(loadImage).mockReset();
  vi.mocked(convertToJpg).mockReset();
  await service.close();
});

const settingsWrites = () => bridge.callsTo("plugin:fs|write_text_file").filter((call) => decodeURIComponent(call.headers.path) === SETTINGS);

const FRESH_FILE =
  '{"debug":false,"minecraftVersions":[{"value":"1.21.50","label":"1.21.50"},{"value":"1.21.40","label":"1.21.40"},' +
  '{"value":"1.20.80","label":"1.20.80"}],"defaultPartnerArt":null,"defaultPartnerArtEnabled":false,' +
  '"autoImportFile":false,"autoImportPackIcon":true,"deleteProjectEveryTime":5,"language":"en",' +
  '"animatedLayout":true,"projectMetadataAuthors":[],"projectMetadataAuthorsSelectedType":"OVERRIDE"}';

describe("loadSettings", () => {
  it("creates the file with every key but the URL on a first launch", async () => {
    setUp();
    await store.getState().loadSettings();
    expect(bridge.fs.readText(SETTINGS)).toBe(FRESH_FILE);
    expect(store.getState().loaded).toBe(true);
    expect(store.getState().isLanguageLoaded).toBe(true);
    expect(store.getState().language).toBe("en");
  });

  it("fills missing keys with their defaults", async () => {
    setUp();
    bridge.fs.writeFile(SETTINGS, '{"language":"fr"}');
    await store.getState().loadSettings();
    const state = store.getState();
    expect(state).toMatchObject({
      language: "fr",
      deleteProjectEveryTime: 5,
      autoImportPackIcon: true,
      autoImportFile: false,
      animatedLayout: true,
      debug: false,
      projectMetadataAuthorsSelectedType: "OVERRIDE",
      projectMetadataAuthors: [],
      loaded: true,
    });
    expect(state.projectMetadataUrl).toBeUndefined();
  });

  it("loads the stored values", async () => {
    setUp({ gameVersions: null });
    bridge.fs.writeFile(
      SETTINGS,
      JSON.stringify({
        debug: true,
        defaultPartnerArtEnabled: true,
        deleteProjectEveryTime: 30,
        language: "es",
        minecraftVersions: [{ value: "1.20.1", label: "1.20.1" }, "1.21.0.3"],
        projectMetadataAuthors: ["Ana"],
        projectMetadataAuthorsSelectedType: "MERGE",
        projectMetadataUrl: "https://example.org",
      }),
    );
    await store.getState().loadSettings();
    expect(store.getState()).toMatchObject({
      debug: true,
      defaultPartnerArtEnabled: true,
      deleteProjectEveryTime: 30,
      language: "es",
      minecraftVersions: [
        { value: "1.21.0", label: "1.21.0" },
        { value: "1.20.1", label: "1.20.1" },
      ],
      projectMetadataAuthors: ["Ana"],
      projectMetadataAuthorsSelectedType: "MERGE",
      projectMetadataUrl: "https://example.org",
    });
    expect(JSON.parse(bridge.fs.readText(SETTINGS)).projectMetadataUrl).toBe("https://example.org");
  });

  it.each([
    ["es-ES", "es"],
    ["fr", "fr"],
    ["de-DE", "en"],
    [null, "en"],
  ])("takes the language from the locale %j when the file has none", async (locale, language) => {
    setUp({ locale });
    bridge.fs.writeFile(SETTINGS, '{"debug":false}');
    await store.getState().loadSettings();
    expect(store.getState().language).toBe(language);
    await vi.waitFor(() => expect(service.analytics.map((event) => [event.name, event.value])).toEqual([["language", language]]));
  });

  it("restores the default partner art from its file", async () => {
    setUp();
    const createObjectURL = vi.spyOn(URL, "createObjectURL").mockReturnValue("blob:partner");
    const path = `${APP_DATA}/Assets/defaultPartnerArt.jpg`;
    bridge.fs.writeFile(path, new Uint8Array([1, 2]));
    bridge.fs.writeFile(SETTINGS, JSON.stringify({ language: "en", defaultPartnerArt: { file: {}, path, url_blob_path: "old", virtual_path: "" } }));
    await store.getState().loadSettings();
    createObjectURL.mockRestore();
    const art = store.getState().defaultPartnerArt!;
    expect(art.url_blob_path).toBe("blob:partner");
    expect(art.virtual_path).toBe(`asset://localhost/${encodeURIComponent(path)}`);
    expect((art.file as File).name).toBe("defaultPartnerArt.jpg");
    expect(JSON.parse(bridge.fs.readText(SETTINGS)).defaultPartnerArt.file).toEqual({});
  });

  it("keeps a partner art record whose file is gone, with a warning", async () => {
    setUp();
    const path = `${APP_DATA}/Assets/defaultPartnerArt.jpg`;
    bridge.fs.writeFile(SETTINGS, JSON.stringify({ language: "en", defaultPartnerArt: { file: {}, path, url_blob_path: "", virtual_path: "" } }));
    await store.getState().loadSettings();
    expect(store.getState().defaultPartnerArt!.path).toBe(path);
    expect(store.getState().defaultPartnerArt!.file).toBeNull();
    expect(store.getState().outputLogs.some((log) => log.message.startsWith("[WARN] [importing] [loadSettings] Error importing default partner art"))).toBe(true);
  });

  it("writes a new file for an empty one, leaving loaded false", async () => {
    setUp();
    bridge.fs.writeFile(SETTINGS, "");
    await store.getState().loadSettings();
    expect(store.getState().loaded).toBe(false);
    expect(store.getState().isLanguageLoaded).toBe(true);
    expect(bridge.fs.readText(SETTINGS)).toBe(FRESH_FILE);
    expect(store.getState().outputLogs.map((log) => log.message)).toContain(`[WARN] [load] [loadSettings] Couldn't find the settings file at ${SETTINGS}, creating a new one...`);
  });

  it.each([
    ["invalid JSON", (b: FakeBridge) => b.fs.writeFile(SETTINGS, '{"language": "fr"')],
    ["not an object", (b: FakeBridge) => b.fs.writeFile(SETTINGS, "[1, 2]")],
    ["unreadable", (b: FakeBridge) => (b.fs.writeFile(SETTINGS, '{"language":"fr"}'), b.fail("plugin:fs|read_text_file", "denied"))],
  ])("keeps an %s file beside and comes up in English with the defaults", async (_case, prepare) => {
    setUp();
    prepare(bridge);
    const before = bridge.fs.readBytes(SETTINGS);
    await store.getState().loadSettings();
    expect(store.getState().loaded).toBe(true);
    expect(store.getState().language).toBe("en");
    const kept = bridge.fs.list(APP_DATA).filter((name) => name.startsWith("settings.json.broken-"));
    expect(kept).toHaveLength(1);
    expect(bridge.fs.readBytes(`${APP_DATA}/${kept[0]}`)).toEqual(before);
    expect(bridge.fs.readText(SETTINGS)).toBe(FRESH_FILE);
  });

  // The start-up gate opens on `loaded`: a page shown before the dictionary would show its keys.
  it.each([
    ["a first launch", () => undefined],
    ["a broken file", (b: FakeBridge) => b.fs.writeFile(SETTINGS, "[1, 2]")],
    ["stored settings", (b: FakeBridge) => b.fs.writeFile(SETTINGS, '{"language":"fr"}')],
  ])("has a dictionary loaded by the time it sets loaded, on %s", async (_case, prepare) => {
    setUp();
    prepare(bridge);
    const languageWhenLoaded: boolean[] = [];
    const stop = store.subscribe((state, before) => {
      if (state.loaded && !before.loaded) languageWhenLoaded.push(state.isLanguageLoaded);
    });
    await store.getState().loadSettings();
    stop();
    expect(languageWhenLoaded).toEqual([true]);
  });

  it("does nothing once loaded, and only logs without the host bridge", async () => {
    setUp();
    bridge.uninstall();
    await store.getState().loadSettings();
    expect(store.getState().outputLogs.map((log) => log.message)).toEqual(["[DEBUG] [DEBUG] [load] [loadSettings] → Loading Settings..."]);
    bridge.install();
    store.setState({ loaded: true });
    await store.getState().loadSettings();
    expect(bridge.calls).toEqual([]);
  });
});

describe("saveSettings", () => {
  it("writes the twelve keys in their order, the URL last and only while it is set", async () => {
    setUp();
    const art = { file: new File([new Uint8Array([1])], "defaultPartnerArt.jpg"), path: "/p.jpg", url_blob_path: "blob:p", virtual_path: "asset:p" };
    store.setState({
      debug: true,
      minecraftVersions: [{ value: "1.21.0", label: "1.21.0" }],
      defaultPartnerArt: art,
      defaultPartnerArtEnabled: true,
      autoImportFile: true,
      autoImportPackIcon: false,
      deleteProjectEveryTime: 30,
      language: "fr",
      animatedLayout: false,
      projectMetadataAuthors: ["Ana", "Bo"],
      projectMetadataAuthorsSelectedType: "KEEP",
      projectMetadataUrl: "https://example.org",
    });
    const head =
      '{"debug":true,"minecraftVersions":[{"value":"1.21.0","label":"1.21.0"}],' +
      '"defaultPartnerArt":{"file":{},"path":"/p.jpg","url_blob_path":"blob:p","virtual_path":"asset:p"},' +
      '"defaultPartnerArtEnabled":true,"autoImportFile":true,"autoImportPackIcon":false,"deleteProjectEveryTime":30,' +
      '"language":"fr","animatedLayout":false,"projectMetadataAuthors":["Ana","Bo"],"projectMetadataAuthorsSelectedType":"KEEP"';
    await store.getState().saveSettings(0);
    expect(bridge.fs.readText(SETTINGS)).toBe(head + ',"projectMetadataUrl":"https://example.org"}');
    // An emptied URL is still the store's value; only an unset one is left out.
    store.setState({ projectMetadataUrl: "" });
    await store.getState().saveSettings(0);
    expect(bridge.fs.readText(SETTINGS)).toBe(head + ',"projectMetadataUrl":""}');
    store.setState({ projectMetadataUrl: undefined });
    await store.getState().saveSettings(0);
    expect(bridge.fs.readText(SETTINGS)).toBe(head + "}");
  });

  it("writes twice for two requests 100 ms apart, each with the values of its own moment", async () => {
    vi.useFakeTimers();
    setUp();
    const first = store.getState().changeDeleteProjectEveryTime;
    first(7);
    await vi.advanceTimersByTimeAsync(100);
    store.getState().changeProjectAuthors(["Ana"]);
    await vi.advanceTimersByTimeAsync(400);
    expect(settingsWrites()).toHaveLength(1);
    expect(JSON.parse(bridge.fs.readText(SETTINGS))).toMatchObject({ deleteProjectEveryTime: 7, projectMetadataAuthors: ["Ana"] });
    await vi.advanceTimersByTimeAsync(100);
    expect(settingsWrites()).toHaveLength(2);
  });

  it("answers false without the host bridge and when the write fails", async () => {
    setUp();
    bridge.fail("plugin:fs|write_text_file", "read-only");
    await expect(store.getState().saveSettings(0)).resolves.toBe(false);
    bridge.uninstall();
    await expect(store.getState().saveSettings(0)).resolves.toBe(false);
    expect(store.getState().outputLogs.map((log) => log.type)).toEqual(["ERROR", "WARN"]);
  });

  it("sends a waiting change's analytics event only after the file is written", async () => {
    vi.useFakeTimers();
    setUp();
    const pending = store.getState().changeDebug(true);
    await vi.advanceTimersByTimeAsync(100);
    expect(bridge.fs.exists(SETTINGS)).toBe(false);
    await vi.runAllTimersAsync();
    await pending;
    expect(JSON.parse(bridge.fs.readText(SETTINGS)).debug).toBe(true);
    await vi.waitFor(() => expect(service.analytics).toMatchObject([{ name: "debugMode", value: true }]));
  });
});

describe("game versions and changelog", () => {
  it("normalises, filters by the stable version and sorts newest first", () => {
    expect(normalizeGameVersions(["1.21.50.7", "1.21.50.10", "1.20.80", "1.22.0"], "1.21.50.7")).toEqual([
      { value: "1.21.50", label: "1.21.50" },
      { value: "1.20.80", label: "1.20.80" },
    ]);
    expect(normalizeGameVersions(["1.21", "1.21.0"]).map((v) => v.value)).toEqual(["1.21", "1.21.0"]);
    expect(normalizeGameVersions([" 1.x.2", "beta", "", { value: "1.19" }]).map((v) => v.value)).toEqual(["1.19", "1.2"]);
    expect(normalizeGameVersions([])).toEqual([]);
    expect(normalizeGameVersions(null)).toEqual([]);
  });

  it("keeps the old list when the host command fails", async () => {
    setUp({ gameVersions: null });
    const stored = [{ value: "1.20.0", label: "1.20.0" }];
    store.setState({ minecraftVersions: stored });
    await store.getState().getLatestMinecraftVersions(true);
    expect(store.getState().minecraftVersions).toBe(stored);
  });

  it("fetches only when the list is empty or forced", async () => {
    setUp();
    store.setState({ minecraftVersions: [{ value: "1.0", label: "1.0" }] });
    await store.getState().getLatestMinecraftVersions();
    expect(bridge.callsTo("get_bedrock_windows_versions")).toHaveLength(0);
    await store.getState().getLatestMinecraftVersions(true);
    expect(store.getState().minecraftVersions.map((v) => v.value)).toEqual(["1.21.50", "1.21.40", "1.20.80"]);
    expect(settingsWrites()).toHaveLength(1);
  });

  it("stores the release notes once", async () => {
    setUp();
    service.changelogBody = [{ name: "1.0.8", tag_name: "v1.0.8", published_at: "2026-12-01", body: "Fixes" }];
    await store.getState().getLatestChangelogs();
    expect(store.getState().changelogs).toEqual(service.changelogBody);
    service.changelogBody = [];
    await store.getState().getLatestChangelogs();
    expect(store.getState().changelogs).toHaveLength(1);
  });

  it.each([
    [404, true],
    [204, false],
  ])("a changelog answer with status %i leaves the list empty (logged: %s)", async (status, logged) => {
    setUp();
    service.changelogStatus = status;
    await store.getState().getLatestChangelogs();
    expect(store.getState().changelogs).toEqual([]);
    const failure = store.getState().outputLogs.some((log) => log.message.startsWith("[ERROR] [get] [getLatestChangelogs] → Couldn't get the latest changelogs | "));
    expect(failure).toBe(logged);
  });

  it("asks nothing and logs no failure while the product service has no address", async () => {
    setUp();
    const address = productApiClient.defaults.baseURL;
    productApiClient.defaults.baseURL = "";
    try {
      await store.getState().getLatestChangelogs();
    } finally {
      productApiClient.defaults.baseURL = address;
    }
    expect(store.getState().changelogs).toEqual([]);
    expect(store.getState().outputLogs.filter((log) => log.type === "ERROR")).toEqual([]);
  });
});

describe("purgeOldProjects", () => {
  const OPEN = "3f2c6d2e-8a41-4c55-9d0e-7b1a2c3d4e5f";
  function projectsAged(ages: Record<string, number>) {
    const now = Date.now();
    for (const [name, days] of Object.entries(ages)) {
      bridge.fs.writeFile(`${PROJECTS}/${name}/project.json`, "{}", now - days * DAY);
      bridge.fs.setMtime(`${PROJECTS}/${name}`, now - days * DAY);
    }
  }
  const remaining = () => bridge.fs.list(PROJECTS);

  it("removes folders older than the setting and keeps the open project", async () => {
    setUp();
    projectsAged({ old: 10, recent: 1, [OPEN]: 40 });
    bridge.fs.writeFile(`${PROJECTS}/stray.txt`, "x", Date.now() - 40 * DAY);
    store.setState({ project: project({ uuid: OPEN }), deleteProjectEveryTime: 5 });
    await store.getState().purgeOldProjects();
    await vi.waitFor(() => expect(remaining()).toEqual([OPEN, "recent", "stray.txt"]));
  });

  it("keeps a 10-day-old folder with 30 days stored", async () => {
    setUp();
    projectsAged({ tenDays: 10, fortyDays: 40 });
    await store.getState().purgeOldProjects(30);
    await vi.waitFor(() => expect(remaining()).toEqual(["tenDays"]));
  });

  it.each([0, -1, Number.NaN, Number.POSITIVE_INFINITY])("removes nothing for %s days", async (days) => {
    setUp();
    projectsAged({ a: 100, b: 0 });
    vi.useFakeTimers();
    await store.getState().purgeOldProjects(days);
    await vi.runAllTimersAsync();
    expect(remaining()).toEqual(["a", "b"]);
    expect(bridge.callsTo("plugin:fs|read_dir")).toHaveLength(0);
  });

  it("goes on past a failed removal and stops quietly without the folder", async () => {
    setUp();
    projectsAged({ a: 100, b: 100 });
    bridge.fail("plugin:fs|remove", "busy", 1);
    await store.getState().purgeOldProjects(5);
    await vi.waitFor(() => expect(remaining()).toHaveLength(1));
    bridge.fs.remove(PROJECTS);
    await expect(store.getState().purgeOldProjects(5)).resolves.toBeUndefined();
  });
});

describe("default partner art", () => {
  const image = new File([new Uint8Array([7])], "art.png", { type: "image/png" });

  it("reports the feature as not available outside the host window", async () => {
    setUp();
    bridge.uninstall();
    await expect(store.getState().uploadDefaultPartnerArt(image)).resolves.toEqual({
      success: false,
      message: "pack.errors.featureNotAvailable",
    });
  });

  it("stores a 1920 x 1080 image as Assets/defaultPartnerArt.jpg and refuses other sizes", async () => {
    setUp();
    const revoke = vi.spyOn(URL, "revokeObjectURL").mockImplementation(() => {});
    const jpeg = new File([new Uint8Array([0xff, 0xd8])], "defaultPartnerArt.jpg", { type: "image/jpeg" });
    let size = { width: 800, height: 450 };
    vi.mocked(loadImage).mockImplementation(async () => ({ naturalWidth: size.width, naturalHeight: size.height, src: "blob:loaded" }) as HTMLImageElement);
    vi.mocked(convertToJpg).mockResolvedValue(jpeg);
    await expect(store.getState().uploadDefaultPartnerArt(image)).resolves.toEqual({
      success: false,
      message: "project.views.art.errors.imageDifferentSize",
      correctSize: "1920 x 1080px",
      fileName: "art.png",
    });
    expect(revoke).toHaveBeenCalledWith("blob:loaded");
    revoke.mockRestore();

    size = { width: 1920, height: 1080 };
    await expect(store.getState().uploadDefaultPartnerArt(image)).resolves.toEqual({ success: true });
    const path = `${APP_DATA}/Assets/defaultPartnerArt.jpg`;
    expect(bridge.fs.readBytes(path)).toEqual(new Uint8Array([0xff, 0xd8]));
    expect(store.getState()).toMatchObject({ defaultPartnerArtEnabled: true, defaultPartnerArt: { path, url_blob_path: "blob:loaded" } });
    expect(JSON.parse(bridge.fs.readText(SETTINGS)).defaultPartnerArt).toEqual({
      file: {},
      path,
      url_blob_path: "blob:loaded",
      virtual_path: `asset://localhost/${encodeURIComponent(path)}`,
    });

    await store.getState().deleteDefaultPartnerArt();
    expect(bridge.fs.exists(path)).toBe(false);
    expect(store.getState().defaultPartnerArt).toBeNull();
    expect(JSON.parse(bridge.fs.readText(SETTINGS)).defaultPartnerArtEnabled).toBe(false);
  });

  it("answers a failure as a result", async () => {
    setUp();
    vi.mocked(loadImage).mockRejectedValue(new Error("not an image"));
    await expect(store.getState().uploadDefaultPartnerArt(image)).resolves.toEqual({ success: false, message: "bw.unknownError" });
  });
});
