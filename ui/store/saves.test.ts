// Saves that overlap, as the editors make them: one save after every keystroke, with a host that
// takes a few milliseconds per call and answers calls out of order.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeBridge } from "@/host/fake-bridge";
import type { createAppStore } from "@/app-store/app-store";
import { project } from "@/tests/store/fixtures";
import { newWorldPack } from "./model/templates";
import type { Project } from "./model/types";
import { fileReplacer } from "./serialize";
import { APP_DATA, projectJsonPath, sessionPath, storeWithSession } from "@/tests/store/test-support";

let bridge: FakeBridge;
let store: ReturnType<typeof createAppStore>;
// The host's delays and the user's pauses run on fake timers: the same interleavings in every run, at once.
beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  bridge.uninstall();
  vi.useRealTimers();
});

/** Lets `ms` of the fake clock pass, with every host answer due meanwhile. */
const pause = (ms: number) => vi.advanceTimersByTimeAsync(ms);

/** Settles once `work` has, running the fake clock as long as timers wait. */
async function settled<T>(work: Promise<T>): Promise<T> {
  let done = false;
  const finished = work.finally(() => (done = true));
  while (!done) await vi.advanceTimersToNextTimerAsync();
  return finished;
}

/** Delays of 0 to 8 ms, the same in every run. */
function seededDelays(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state * 1_103_515_245 + 12_345) % 2 ** 31;
    return state % 9;
  };
}

async function slowHostStore(): Promise<void> {
  const delay = seededDelays(7);
  ({ bridge, store } = await settled(storeWithSession({ delay: () => delay() })));
}

async function openOnSlowHost(): Promise<Project> {
  await slowHostStore();
  const open = project({ packType: "world" });
  store.setState({ project: open });
  return open;
}

function withName(open: Project, name: string): Project {
  const worldPack = newWorldPack();
  worldPack.world!.texts[0].packName = name;
  return { ...open, worldPack };
}

const nameOf = (record: Project | null | undefined) => record?.worldPack?.world?.texts[0]?.packName;
const projectOnDisk = (uuid: string) => JSON.parse(bridge.fs.readText(projectJsonPath(uuid))) as Project;

describe("saves that overlap", () => {
  it("keeps an edit made while a save runs, in the store and on disk", async () => {
    // The first save's calls are slow, the later ones quick: the first answers last.
    let slow = true;
    ({ bridge, store } = await settled(storeWithSession({ delay: () => (slow ? 20 : 0) })));
    const open = withName(project({ packType: "world" }), "first");
    store.setState({ project: open });
    const first = store.getState().saveProject();
    await pause(3);
    slow = false;
    store.setState({ project: withName(store.getState().project!, "second") });
    const second = store.getState().saveProject();
    await settled(Promise.all([first, second]));
    expect(nameOf(store.getState().project)).toBe("second");
    expect(nameOf(projectOnDisk(open.uuid))).toBe("second");
    expect(store.getState().project!.dateUpdated).toBe(projectOnDisk(open.uuid).dateUpdated);
  });

  it("loses no keystroke of a user who types quickly, and writes one file at a time", async () => {
    await slowHostStore();
    const open = withName(project({ packType: "world" }), "");
    store.setState({ project: open });
    let writing = 0;
    let mostAtOnce = 0;
    const write = bridge.handle.bind(bridge);
    write("plugin:fs|write_file", async (_args, call) => {
      writing += 1;
      mostAtOnce = Math.max(mostAtOnce, writing);
      await new Promise((resolve) => setTimeout(resolve, 2));
      bridge.fs.writeFile(decodeURIComponent(call.headers.path), call.args as Uint8Array);
      writing -= 1;
      return null;
    });
    const typed = "Kestovar world";
    const saves: Promise<void>[] = [];
    for (let i = 1; i <= typed.length; i++) {
      store.setState({ project: withName(store.getState().project!, typed.slice(0, i)) });
      saves.push(store.getState().saveAllData());
      await pause(i % 3 === 0 ? 0 : 4);
    }
    await settled(Promise.all(saves));
    expect(nameOf(store.getState().project)).toBe(typed);
    expect(nameOf(projectOnDisk(open.uuid))).toBe(typed);
    expect(nameOf(JSON.parse(bridge.fs.readText(sessionPath())).project)).toBe(typed);
    // Session and project files may be written side by side, but never one file twice at once.
    expect(mostAtOnce).toBeLessThanOrEqual(2);
    expect(bridge.callsTo("plugin:fs|write_file").length).toBeLessThan(2 * typed.length);
  });

  it("writes no project closed during a save again, nor brings it back", async () => {
    const open = await openOnSlowHost();
    const saving = store.getState().saveAllData();
    await pause(2);
    const again = store.getState().saveProject();
    await settled(store.getState().createProject(null));
    await settled(Promise.all([saving, again]));
    await pause(30);
    expect(store.getState().project).toBeNull();
    expect(bridge.fs.exists(`${APP_DATA}/Projects/${open.uuid}`)).toBe(false);
    expect(JSON.parse(bridge.fs.readText(sessionPath())).project).toBeNull();
  });

  it("brings no folder of a closed project back with a save asked for while the folder is removed", async () => {
    ({ bridge, store } = await storeWithSession());
    const open = project({ packType: "world" });
    store.setState({ project: open });
    await store.getState().saveProject();
    const folder = `${APP_DATA}/Projects/${open.uuid}`;
    // The removal is held until the save looks for the folder (or ends without looking), and that look is
    // answered once the folder is gone: the order in which a save would make the folder anew.
    let removeArrived!: () => void;
    const removing = new Promise<void>((resolve) => (removeArrived = resolve));
    let releaseRemoval!: () => void;
    const released = new Promise<void>((resolve) => (releaseRemoval = resolve));
    let folderRemoved!: () => void;
    const removed = new Promise<void>((resolve) => (folderRemoved = resolve));
    let removalHeld = false;
    bridge.handle("plugin:fs|remove", async (args) => {
      removalHeld = true;
      removeArrived();
      await released;
      bridge.fs.remove(args.path as string);
      folderRemoved();
      return null;
    });
    bridge.handle("plugin:fs|exists", async (args) => {
      if (removalHeld && args.path === folder) {
        releaseRemoval();
        await removed;
      }
      return bridge.fs.exists(args.path as string);
    });
    const closing = store.getState().createProject(null);
    await removing;
    const overlapping = store.getState().saveProject();
    void overlapping.finally(releaseRemoval);
    await Promise.all([closing, overlapping]);
    expect(store.getState().project).toBeNull();
    expect(bridge.fs.exists(folder)).toBe(false);
  });

  it("keeps a project reset during a save closed", async () => {
    const open = await openOnSlowHost();
    const saving = store.getState().saveProject();
    await pause(1);
    const folded = store.getState().saveProject();
    store.getState().resetSession();
    const callsBeforeReset = bridge.calls.length;
    await settled(Promise.all([saving, folded]));
    expect(store.getState().project).toBeNull();
    const laterWrites = bridge.calls.slice(callsBeforeReset).filter((call) => call.headers.path?.includes(open.uuid));
    expect(laterWrites).toEqual([]);
  });

  it("writes the newest settings when changes come while one is written", async () => {
    await slowHostStore();
    store.setState({ loaded: true });
    const saves = [store.getState().saveSettings(0)];
    await pause(1);
    store.setState({ projectMetadataAuthors: ["Ana"] });
    saves.push(store.getState().saveSettings(0));
    store.setState({ projectMetadataAuthors: ["Ana", "Bo"] });
    saves.push(store.getState().saveSettings(0));
    expect(await settled(Promise.all(saves))).toEqual([true, true, true]);
    expect(JSON.parse(bridge.fs.readText(`${APP_DATA}/settings.json`)).projectMetadataAuthors).toEqual(["Ana", "Bo"]);
  });
});

describe("a save of a large project", () => {
  /** A world whose resource pack carries `languages` languages of `lines` texts each. */
  function withTexts(open: Project, languages: number, lines: number): Project {
    const worldPack = newWorldPack();
    worldPack.resourcePack = {
      ...worldPack.resourcePack,
      texts: Array.from({ length: languages }, (_, language) => ({
        packTextLanguage: `lang_${language}`,
        packName: "Pack",
        packDescription: "Texts",
        translations: Array.from({ length: lines }, (_, line) => ({ key: `tile.block_${line}.name`, value: `Block ${line} in language ${language}, as the game names it` })),
      })),
    } as NonNullable<typeof worldPack.resourcePack>;
    return { ...open, worldPack };
  }

  it("writes each file once, byte for byte as JSON.stringify would", async () => {
    ({ bridge, store } = await storeWithSession());
    const open = withTexts(project({ packType: "world" }), 10, 13_118);
    store.setState({ project: open });
    await store.getState().saveAllData();
    const saved = store.getState().project!;
    expect(bridge.fs.readText(projectJsonPath(open.uuid))).toBe(JSON.stringify(saved, fileReplacer));
    // The session file holds the project as it was when that file was written, before the project's own save.
    const { project: _, ...hostMembers } = store.getState().session ?? {};
    expect(bridge.fs.readText(sessionPath())).toBe(JSON.stringify({ ...hostMembers, project: open }, fileReplacer, "    "));
    const writes = bridge.calls.filter((call) => call.command.startsWith("plugin:fs|write") && !decodeURIComponent(call.headers.path ?? "").includes("/logs/"));
    expect(writes).toHaveLength(2);
  }, 60_000);

  it("writes an edited text anew in both files after a save, the members the edit kept as they were", async () => {
    ({ bridge, store } = await storeWithSession());
    const open = withTexts(project({ packType: "world" }), 3, 2_000);
    store.setState({ project: open });
    await store.getState().saveAllData();
    // An edit as the editors make it: new objects along the path to the changed text, the others kept.
    const before = store.getState().project!;
    const resourcePack = before.worldPack!.resourcePack!;
    const texts = resourcePack.texts.map((text, index) => (index === 1 ? { ...text, packName: "Renamed {,:}" } : text));
    const edited = { ...before, worldPack: { ...before.worldPack!, resourcePack: { ...resourcePack, texts } } };
    store.setState({ project: edited });
    await store.getState().saveAllData();
    const onDisk = projectOnDisk(open.uuid);
    expect(onDisk.worldPack?.resourcePack?.texts[1].packName).toBe("Renamed {,:}");
    expect(bridge.fs.readText(projectJsonPath(open.uuid))).toBe(JSON.stringify(store.getState().project, fileReplacer));
    const { project: _, ...hostMembers } = store.getState().session ?? {};
    expect(bridge.fs.readText(sessionPath())).toBe(JSON.stringify({ ...hostMembers, project: edited }, fileReplacer, "    "));
  }, 60_000);
});
