import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "@/host/fake-bridge";
import { createAppStore } from "@/app-store/app-store";
import { project } from "@/tests/store/fixtures";
import { newSkinPack } from "./model/templates";
import { APP_DATA, HOST_SESSION, SESSION_UUID, sessionPath, storeWithSession } from "@/tests/store/test-support";

let bridge: FakeBridge | undefined;
afterEach(() => {
  bridge?.uninstall();
  bridge = undefined;
  vi.useRealTimers();
});

describe("loadSession and saveSession", () => {
  it("keeps the host's members and writes them in order, then the project, indented by four spaces", async () => {
    const fixture = await storeWithSession();
    bridge = fixture.bridge;
    const { store } = fixture;
    expect(store.getState().session).toEqual(HOST_SESSION);
    expect(store.getState().loadedSession).toBe(true);

    await store.getState().saveSession();
    expect(bridge.fs.readText(sessionPath())).toBe(
      "{\n" +
        `    "uuid": "${SESSION_UUID}",\n` +
        '    "date": "2026-12-16",\n' +
        '    "changed": false,\n' +
        `    "app_data_path": "${HOST_SESSION.app_data_path}",\n` +
        '    "project": null\n' +
        "}",
    );
  });

  it("writes the open project as in project.json, replacing an earlier project member", async () => {
    const fixture = await storeWithSession();
    bridge = fixture.bridge;
    const { store } = fixture;
    const file = new File([new Uint8Array([1, 2, 3])], "key.png");
    const open = project({ arts: { ...project().arts, keyArt: { path: "a.png", virtual_path: "", url_blob_path: "", file } } });
    store.setState({ project: open, session: { ...HOST_SESSION, project: { old: true } } });
    await store.getState().saveSession();
    const written = JSON.parse(bridge.fs.readText(sessionPath()));
    expect(Object.keys(written)).toEqual(["uuid", "date", "changed", "app_data_path", "project"]);
    expect(written.project.uuid).toBe(open.uuid);
    expect(written.project.arts.keyArt.file).toEqual({});
    expect(store.getState().session).toEqual({ ...HOST_SESSION, project: { old: true } });
  });

  it("writes a session file holding only the project when the host's file is missing", async () => {
    bridge = installFakeBridge({ sessionUuid: SESSION_UUID });
    const store = createAppStore();
    await store.getState().loadSession();
    expect(store.getState().loadedSession).toBe(true);
    expect(bridge.fs.readText(sessionPath())).toBe('{\n    "project": null\n}');
  });

  it("does nothing on a second load in the same run", async () => {
    const fixture = await storeWithSession();
    bridge = fixture.bridge;
    const before = bridge.calls.length;
    await fixture.store.getState().loadSession();
    expect(bridge.calls.length).toBe(before);
  });

  it.each(["{not json", "[1, 2]", '"text"', "null"])("keeps a broken session file (%s) aside, writes a fresh one and reports it", async (broken) => {
    bridge = installFakeBridge({ sessionUuid: SESSION_UUID });
    bridge.fs.writeFile(sessionPath(), broken);
    const store = createAppStore();
    await store.getState().loadSession();
    expect(store.getState()).toMatchObject({ session: null, loadedSession: true });
    expect(bridge.fs.readText(sessionPath())).toBe('{\n    "project": null\n}');
    const folder = bridge.fs.list(`${APP_DATA}/Sessions/${SESSION_UUID}`);
    const kept = folder.find((name) => name.startsWith("session.json.broken-"));
    expect(kept).toBeDefined();
    expect(bridge.fs.readText(`${APP_DATA}/Sessions/${SESSION_UUID}/${kept}`)).toBe(broken);
    expect(store.getState().outputLogs.some((log) => log.type === "ERROR" && log.message.includes("Session file is broken"))).toBe(true);
  });

  it("leaves session null for an empty file", async () => {
    bridge = installFakeBridge({ sessionUuid: SESSION_UUID });
    bridge.fs.writeFile(sessionPath(), "");
    const store = createAppStore();
    await store.getState().loadSession();
    expect(store.getState().session).toBeNull();
  });

  it("never reads or writes a session under an empty or malformed uuid, and takes the host's record once it is known", async () => {
    bridge = installFakeBridge({ sessionUuid: "" });
    const store = createAppStore();
    await store.getState().loadSession();
    await store.getState().saveSession();
    expect(bridge.fs.paths().filter((path) => path.includes("Sessions"))).toEqual([]);

    bridge.sessionUuid = "../../escape";
    await store.getState().saveSession();
    expect(bridge.fs.paths().filter((path) => path.includes("Sessions") || path.includes("escape"))).toEqual([]);

    bridge.sessionUuid = SESSION_UUID;
    bridge.fs.writeFile(sessionPath(), JSON.stringify(HOST_SESSION));
    await store.getState().saveSession();
    expect(JSON.parse(bridge.fs.readText(sessionPath()))).toEqual({ ...HOST_SESSION, project: null });
  });

  it.each([
    ["the host's session file exists", SESSION_UUID, true],
    ["the host has no session file", SESSION_UUID, false],
    ["the host has no session uuid", "", false],
  ])("writes a project created while the session loaded once it has loaded, when %s", async (_case, uuid, hostFile) => {
    bridge = installFakeBridge({ sessionUuid: uuid });
    if (hostFile) bridge.fs.writeFile(sessionPath(), JSON.stringify(HOST_SESSION));
    const store = createAppStore();
    const loading = store.getState().loadSession();
    const created = await store.getState().createProject("skin");
    await loading;
    await vi.waitFor(() => expect(bridge!.fs.exists(`${APP_DATA}/Projects/${created!.uuid}/project.json`)).toBe(true));
  });

  it("does nothing without the host bridge", async () => {
    const store = createAppStore();
    await store.getState().loadSession();
    await store.getState().saveAllData();
    expect(store.getState().loadedSession).toBe(false);
  });
});

describe("saveAllData", () => {
  it("saves the project even when the session write fails, and reports the failure", async () => {
    const fixture = await storeWithSession();
    bridge = fixture.bridge;
    const { store } = fixture;
    const open = project({ packType: "skin" });
    store.setState({ project: open });
    bridge.handle("plugin:fs|write_file", (_args, call) => {
      if (decodeURIComponent(call.headers.path).endsWith("session.json")) throw "disk full";
      bridge!.fs.writeFile(decodeURIComponent(call.headers.path), call.args as Uint8Array);
      return null;
    });
    await expect(store.getState().saveAllData()).rejects.toBe("disk full");
    expect(bridge.fs.exists(`${HOST_SESSION.app_data_path}/Projects/${open.uuid}/project.json`)).toBe(true);
    expect(store.getState().outputLogs.some((log) => log.type === "ERROR" && log.message.includes("saveAllData"))).toBe(true);
  });

  it("writes the session before the project", async () => {
    const fixture = await storeWithSession();
    bridge = fixture.bridge;
    fixture.store.setState({ project: project({ packType: "skin" }) });
    bridge.calls.length = 0;
    await fixture.store.getState().saveAllData();
    const written = bridge.callsTo("plugin:fs|write_file").map((call) => decodeURIComponent(call.headers.path));
    expect(written.filter((path) => !path.includes("/logs/")).map((path) => path.split("/").pop())).toEqual(["session.json", "project.json"]);
  });
});

describe("log functions", () => {
  it.each([
    ["addInfo", "INFO"],
    ["addError", "ERROR"],
    ["addWarn", "WARN"],
    ["addDebug", "DEBUG"],
  ] as const)("%s keeps the line in outputLogs with its level", (name, type) => {
    const store = createAppStore();
    store.getState()[name]("[area] [fn] → Message", { a: 1 });
    const [entry] = store.getState().outputLogs;
    expect(entry.type).toBe(type);
    expect(entry.message).toBe(`[${type}] [area] [fn] → Message {\n  "a": 1\n}`);
    expect(entry.date).toBeInstanceOf(Date);
  });

  it("addLogByType logs the four types and nothing else", () => {
    const store = createAppStore();
    for (const type of ["INFO", "ERROR", "WARN", "DEBUG", "TRACE", "info", ""]) store.getState().addLogByType(type, "line");
    expect(store.getState().outputLogs.map((log) => log.type)).toEqual(["INFO", "ERROR", "WARN", "DEBUG"]);
  });

  it("executePerformanceTest logs START and END with the elapsed time and returns the result", async () => {
    const store = createAppStore();
    const now = vi.spyOn(performance, "now");
    now.mockReturnValueOnce(1000).mockReturnValueOnce(1000 + 62_345);
    await expect(store.getState().executePerformanceTest("INFO", "Packaging", async () => 42)).resolves.toBe(42);
    now.mockRestore();
    expect(store.getState().outputLogs.map((log) => log.message)).toEqual(["[INFO] Packaging [START]", "[INFO] Packaging [END] 1m : 2s : 345ms"]);
  });

  it("executePerformanceTest ends without the END line when the action fails", async () => {
    const store = createAppStore();
    await expect(
      store.getState().executePerformanceTest("WARN", "Step", async () => {
        throw new Error("boom");
      }),
    ).rejects.toThrow("boom");
    expect(store.getState().outputLogs.map((log) => log.message)).toEqual(["[WARN] Step [START]"]);
  });
});

describe("resetSession", () => {
  it("closes the project and clears the run's state but keeps the default partner art", async () => {
    const store = createAppStore();
    const revoke = vi.spyOn(URL, "revokeObjectURL").mockImplementation(() => {});
    const partnerArt = { file: null, path: "/a/defaultPartnerArt.jpg", url_blob_path: "blob:p", virtual_path: "" };
    const skinPack = { ...newSkinPack(), skinList: [{ url_blob_path: "blob:skin1" }, { url_blob_path: "blob:skin2" }] };
    store.setState({
      project: project({ packType: "skin", skinPack: skinPack as never }),
      packaging: true,
      passedForPackaging: true,
      defaultPartnerArt: partnerArt,
      defaultPartnerArtEnabled: true,
      editingSkin: {} as never,
      importedZipFile: { zip: true } as never,
    });
    store.getState().addInfo("line");
    store.getState().importState.importFlags.arts = true;
    store.getState().resetSession();
    const state = store.getState();
    expect(revoke.mock.calls.map(([url]) => url)).toEqual(["blob:skin1", "blob:skin2"]);
    revoke.mockRestore();
    expect(state.project).toBeNull();
    expect(state.outputLogs).toEqual([]);
    expect(state.packaging).toBe(false);
    expect(state.passedForPackaging).toBe(false);
    expect(state.editingSkin).toBeNull();
    expect(state.importState.importFlags.arts).toBe(false);
    expect(state.defaultPartnerArt).toBe(partnerArt);
    expect(state.defaultPartnerArtEnabled).toBe(true);
    expect(state.importedZipFile).toEqual({ zip: true });
  });
});
