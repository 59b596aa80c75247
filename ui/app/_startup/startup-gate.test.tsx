// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { FAKE_APP_DATA, installFakeBridge, type FakeBridge } from "@/host/fake-bridge";
import { useAppStore } from "@/app-store";
import { cleanUp, render, settle } from "@/tests/dom/render";
import { memoryStorage } from "@/tests/store/test-support";
import { blockBrowserBehaviours } from "./blocked-browser-keys";
import { SettingsKeptAsideNotice } from "./settings-kept-aside-notice";
import { StartupGate } from "./startup-gate";
import { toast } from "sonner";

const SESSION_UUID = "0b9f5a52-2d8e-4f4b-9a51-8d1e3f6c7a20";
const SETTINGS = `${FAKE_APP_DATA}/settings.json`;
const DAY = 86_400_000;
let bridge: FakeBridge | null;

function freshStoreState() {
  useAppStore.setState({
    loaded: false,
    isLanguageLoaded: false,
    language: "en",
    deleteProjectEveryTime: 5,
    loadedSession: false,
    sessionUUID: "",
    session: null,
    project: null,
    outputLogs: [],
    changelogs: [],
    minecraftVersions: [],
    settingsKeptAside: null,
  });
  useAppStore.getState().changeMessages({});
}

async function renderGate() {
  return render(
    <StartupGate>
      <p id="page">{useAppStore.getState().t("home.start")}</p>
    </StartupGate>,
  );
}

const page = () => document.getElementById("page");

function oldProject(name: string, days: number) {
  const folder = `${FAKE_APP_DATA}/Projects/${name}`;
  bridge!.fs.writeFile(`${folder}/project.json`, "{}", Date.now() - days * DAY);
  bridge!.fs.setMtime(folder, Date.now() - days * DAY);
}

beforeEach(() => {
  freshStoreState();
  vi.stubGlobal("localStorage", memoryStorage());
  vi.spyOn(console, "error").mockImplementation(() => {});
  bridge = installFakeBridge({ sessionUuid: SESSION_UUID, os: { type: "linux" } });
});
afterEach(async () => {
  await cleanUp();
  bridge?.uninstall();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("StartupGate", () => {
  it("holds the pages until the settings' dictionary has loaded, then shows them", async () => {
    bridge!.fs.writeFile(SETTINGS, JSON.stringify({ language: "fr", deleteProjectEveryTime: 30 }));
    let release = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    bridge!.handle("plugin:fs|read_text_file", async (args) => {
      await held;
      return new TextEncoder().encode(bridge!.fs.readText(args.path as string)).buffer;
    });
    await renderGate();
    await settle();
    expect(page()).toBeNull();
    await act(async () => release());
    await vi.waitFor(() => expect(page()).not.toBeNull());
    expect(useAppStore.getState().language).toBe("fr");
  });

  it("opens on a first start without a settings file, once the fetches have settled", async () => {
    await renderGate();
    await vi.waitFor(() => expect(page()).not.toBeNull());
    // The English dictionary opened the gate; the settings' flag follows once the file is written.
    expect(useAppStore.getState()).toMatchObject({ isLanguageLoaded: true, language: "en" });
    await vi.waitFor(() => expect(useAppStore.getState().loaded).toBe(true));
    expect(bridge!.callsTo("get_bedrock_windows_versions")).toHaveLength(1);
  });

  it("still opens the pages in English when the settings load fails, and purges nothing", async () => {
    bridge!.fs.writeFile(SETTINGS, JSON.stringify({ language: "fr" }));
    bridge!.handle("plugin:fs|exists", (args) => {
      if (String(args.path).endsWith("settings.json")) throw "The disk is gone";
      return bridge!.fs.exists(String(args.path));
    });
    oldProject("ancient", 400);
    await renderGate();
    await vi.waitFor(() => expect(page()).not.toBeNull());
    expect(useAppStore.getState()).toMatchObject({ isLanguageLoaded: true, language: "en" });
    expect(useAppStore.getState().t("home.start")).toBe("Start");
    expect(useAppStore.getState().outputLogs.some((log) => log.message.includes("[StartupGate]"))).toBe(true);
    await settle();
    expect(bridge!.fs.exists(`${FAKE_APP_DATA}/Projects/ancient`)).toBe(true);
    await vi.waitFor(() => expect(useAppStore.getState().loadedSession).toBe(true));
  });

  it("purges with the loaded number of days, and again when the setting changes", async () => {
    bridge!.fs.writeFile(SETTINGS, JSON.stringify({ language: "en", deleteProjectEveryTime: 30 }));
    oldProject("tenDays", 10);
    oldProject("fortyDays", 40);
    oldProject("twoDays", 2);
    await renderGate();
    await vi.waitFor(() => expect(bridge!.fs.list(`${FAKE_APP_DATA}/Projects`)).toEqual(["tenDays", "twoDays"]));
    await act(async () => useAppStore.getState().changeDeleteProjectEveryTime(1));
    await vi.waitFor(() => expect(bridge!.fs.list(`${FAKE_APP_DATA}/Projects`)).toEqual([]));
  });

  it("keeps a broken session file aside, starts a fresh session and still purges", async () => {
    const sessionFolder = `${FAKE_APP_DATA}/Sessions/${SESSION_UUID}`;
    bridge!.fs.writeFile(`${sessionFolder}/session.json`, "{broken");
    oldProject("ancient", 400);
    await renderGate();
    await vi.waitFor(() => expect(page()).not.toBeNull());
    await vi.waitFor(() => expect(useAppStore.getState().loadedSession).toBe(true));
    expect(bridge!.fs.readText(`${sessionFolder}/session.json`)).toBe('{\n    "project": null\n}');
    expect(bridge!.fs.list(sessionFolder).some((name) => name.startsWith("session.json.broken-"))).toBe(true);
    await vi.waitFor(() => expect(bridge!.fs.exists(`${FAKE_APP_DATA}/Projects/ancient`)).toBe(false));
  });

  it("tells once, in the page's language, where a broken settings file was kept", async () => {
    bridge!.fs.writeFile(SETTINGS, '{"language": "fr"');
    const warnings = vi.spyOn(toast, "warning");
    // Only the notice's own calls: other warnings of the start-up may come between.
    const notices = () => warnings.mock.calls.filter(([, options]) => (options as { id?: string } | undefined)?.id === "settings-kept-aside");
    await render(
      <>
        <StartupGate>
          <p id="page">{useAppStore.getState().t("home.start")}</p>
        </StartupGate>
        <SettingsKeptAsideNotice />
      </>,
    );
    await vi.waitFor(() => expect(notices().length).toBeGreaterThan(0), { timeout: 5000 });
    const kept = bridge!.fs.list(FAKE_APP_DATA).find((name) => name.startsWith("settings.json.broken-"));
    expect(kept).toBeDefined();
    const [title, options] = notices().at(-1)!;
    expect(title).toBe("Your settings could not be read, so the default settings are in use");
    expect(options).toMatchObject({ id: "settings-kept-aside", duration: Infinity, description: `The unreadable file was kept as ${FAKE_APP_DATA}/${kept}.` });

    await act(async () => useAppStore.getState().changeLanguage("es"));
    await vi.waitFor(() => expect(notices().at(-1)![0]).toBe("No se pudo leer tu configuración, así que se usa la configuración predeterminada"), { timeout: 5000 });
    expect(notices().at(-1)![1]).toMatchObject({ id: "settings-kept-aside", description: `El archivo ilegible se guardó como ${FAKE_APP_DATA}/${kept}.` });

    const calls = notices().length;
    await act(async () => (notices().at(-1)![1] as { onDismiss: () => void }).onDismiss());
    expect(useAppStore.getState().settingsKeptAside).toBeNull();
    await act(async () => useAppStore.getState().changeLanguage("fr"));
    await settle();
    expect(notices().length).toBe(calls);
  });

  it("says nothing of a settings file that reads", async () => {
    bridge!.fs.writeFile(SETTINGS, JSON.stringify({ language: "en" }));
    const shown = vi.spyOn(toast, "warning");
    await render(
      <>
        <StartupGate>
          <p id="page" />
        </StartupGate>
        <SettingsKeptAsideNotice />
      </>,
    );
    await vi.waitFor(() => expect(page()).not.toBeNull());
    await settle();
    expect(shown).not.toHaveBeenCalled();
  });

  it("shows the pages at once in a plain browser, with the keys as texts and no purge", async () => {
    bridge!.uninstall();
    bridge = null;
    await renderGate();
    await vi.waitFor(() => expect(page()).not.toBeNull());
    expect(page()!.textContent).toBe("home.start");
  });
});

describe("blocked browser behaviours", () => {
  it.each([
    ["contextmenu", {}, true],
    ["keydown", { key: "s", ctrlKey: true }, true],
    ["keydown", { key: "S", ctrlKey: true, shiftKey: true }, true],
    ["keydown", { key: "s", metaKey: true }, false],
    ["keydown", { key: "s" }, false],
    ["keydown", { key: "a", ctrlKey: true }, false],
  ])("%s %j prevented: %s", (type, init, prevented) => {
    const stop = blockBrowserBehaviours();
    const event = type === "contextmenu" ? new MouseEvent(type, { bubbles: true, cancelable: true }) : new KeyboardEvent(type, { bubbles: true, cancelable: true, ...init });
    document.body.dispatchEvent(event);
    stop();
    expect(event.defaultPrevented).toBe(prevented);
  });
});
