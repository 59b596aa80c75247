import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "@/host/fake-bridge";
import { createAppStore } from "./app-store";
import { startLocalService, type LocalService } from "./local-service";
import { startStore } from "./start";
import { APP_DATA, HOST_SESSION, SESSION_UUID, memoryStorage, resetSteps, sessionPath } from "./test-support";

let bridge: FakeBridge;
let service: LocalService;

beforeEach(async () => {
  resetSteps();
  vi.stubGlobal("localStorage", memoryStorage());
  service = await startLocalService();
  bridge = installFakeBridge({ sessionUuid: SESSION_UUID });
});
afterEach(async () => {
  bridge.uninstall();
  vi.unstubAllGlobals();
  await service.close();
});

describe("startStore", () => {
  it("loads the settings, then the session, then purges with the stored number of days", async () => {
    const now = Date.now();
    bridge.fs.writeFile(`${APP_DATA}/settings.json`, '{"language":"es","deleteProjectEveryTime":3}');
    bridge.fs.writeFile(sessionPath(), JSON.stringify(HOST_SESSION, null, 4));
    for (const [name, days] of [["fourDays", 4], ["twoDays", 2]] as const) {
      bridge.fs.writeFile(`${APP_DATA}/Projects/${name}/project.json`, "{}", now - days * 86_400_000);
      bridge.fs.setMtime(`${APP_DATA}/Projects/${name}`, now - days * 86_400_000);
    }
    const store = createAppStore();
    await startStore(store);

    const commands = bridge.commands().filter((command) => !command.startsWith("plugin:log") && !command.startsWith("plugin:event"));
    const firstSessionCall = commands.indexOf("get_session_uuid");
    expect(firstSessionCall).toBeGreaterThan(commands.indexOf("get_bedrock_windows_versions"));
    expect(store.getState()).toMatchObject({ loaded: true, language: "es", loadedSession: true, session: HOST_SESSION });
    expect(store.getState().t("home.selectYourPackType")).toBe("Vosquerel");
    await vi.waitFor(() => expect(bridge.fs.list(`${APP_DATA}/Projects`)).toEqual(["twoDays"]));
    expect(JSON.parse(bridge.fs.readText(`${APP_DATA}/settings.json`))).toMatchObject({ language: "es", deleteProjectEveryTime: 3 });
  });

  it("goes on to the purge when the session file is broken or the session cannot be written", async () => {
    const old = Date.now() - 30 * 86_400_000;
    bridge.fs.writeFile(`${APP_DATA}/Projects/old/project.json`, "{}", old);
    bridge.fs.setMtime(`${APP_DATA}/Projects/old`, old);
    bridge.fs.writeFile(sessionPath(), "{broken");
    bridge.handle("plugin:fs|write_text_file", (_args, call) => {
      const file = decodeURIComponent(call.headers.path);
      if (file.endsWith("session.json")) throw "No space left on device (os error 28): " + file;
      bridge.fs.writeFile(file, call.args as Uint8Array);
      return null;
    });
    const store = createAppStore();
    await startStore(store);
    expect(store.getState()).toMatchObject({ loaded: true, loadedSession: true, session: null });
    expect(store.getState().outputLogs.some((log) => log.message.includes("[startStore] → loadSession failed"))).toBe(true);
    await vi.waitFor(() => expect(bridge.fs.list(`${APP_DATA}/Projects`)).toEqual([]));
  });
});
