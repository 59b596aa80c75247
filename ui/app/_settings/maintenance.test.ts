import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { toast } from "sonner";
import { installFakeBridge, type FakeBridge } from "@/host/fake-bridge";
import { useAppStore } from "@/app-store";
import { type Project } from "@/store";
import { named, project } from "@/tests/store/fixtures";
import { APP_DATA, HOST_SESSION, SESSION_UUID, sessionPath } from "@/tests/store/test-support";
import { clearProjectCache, deleteSavedProjects, openLogFolder, openProjectsFolder, resetProject } from "./maintenance";

const PROJECTS = `${APP_DATA}/Projects`;
const OPEN = "3f2c6d2e-8a41-4c55-9d0e-7b1a2c3d4e5f";
const OLD = "11111111-2222-4333-8444-555555555555";
const OTHER = "66666666-7777-4888-9999-aaaaaaaaaaaa";

let bridge: FakeBridge;
let toasts: string[];

const openProject = (changes: Partial<Project> = {}) => project({ uuid: OPEN, packType: "skin", skinPack: named("Open").skinPack, ...changes });

function seedProjects() {
  for (const uuid of [OPEN, OLD, OTHER]) bridge.fs.writeFile(`${PROJECTS}/${uuid}/project.json`, "{}");
  bridge.fs.writeFile(`${PROJECTS}/${OPEN}/out/Content/skin_pack/skins.json`, "{}");
  bridge.fs.writeFile(`${PROJECTS}/stray.txt`, "x");
}

function failRemovalOf(part: string) {
  bridge.handle("plugin:fs|remove", (args) => {
    const path = String(args.path);
    if (path.includes(part)) throw `Permission denied (os error 13): ${path}`;
    bridge.fs.remove(path);
    return null;
  });
}

beforeAll(async () => {
  await useAppStore.getState().changeLanguage("en", false);
});
beforeEach(() => {
  bridge = installFakeBridge({ sessionUuid: SESSION_UUID });
  bridge.fs.writeFile(sessionPath(), JSON.stringify(HOST_SESSION));
  useAppStore.setState({ project: openProject(), outputLogs: [], loadedSession: true, sessionUUID: SESSION_UUID, session: { ...HOST_SESSION } });
  toasts = [];
  for (const kind of ["success", "error", "loading"] as const) {
    vi.spyOn(toast, kind).mockImplementation((message) => {
      toasts.push(`${kind}: ${String(message)}`);
      return 0;
    });
  }
  vi.spyOn(toast, "dismiss").mockImplementation((id) => id ?? 0);
});
afterEach(() => {
  bridge.uninstall();
  vi.restoreAllMocks();
});

const errorLogs = () => useAppStore.getState().outputLogs.filter((entry) => entry.type === "ERROR");

describe("Delete Saved Projects", () => {
  it("removes every saved project but the open one's folder", async () => {
    seedProjects();
    await deleteSavedProjects();
    expect(bridge.fs.list(PROJECTS)).toEqual([OPEN]);
    expect(bridge.fs.exists(`${PROJECTS}/${OPEN}/out/Content/skin_pack/skins.json`)).toBe(true);
    expect(useAppStore.getState().project?.uuid).toBe(OPEN);
    expect(toasts).toEqual(["success: Projects Deleted"]);
  });

  it("removes them all with no project open", async () => {
    seedProjects();
    useAppStore.setState({ project: null });
    await deleteSavedProjects();
    expect(bridge.fs.list(PROJECTS)).toEqual([]);
  });

  it("reports a failed removal as a failure, with the rest removed", async () => {
    seedProjects();
    failRemovalOf(OLD);
    await deleteSavedProjects();
    expect(bridge.fs.list(PROJECTS).sort()).toEqual([OLD, OPEN].sort());
    expect(toasts).toEqual(["error: Couldn't delete the saved projects"]);
    expect(errorLogs()).toHaveLength(1);
    expect(errorLogs()[0].message).toContain("Permission denied");
  });

  it("does nothing without a projects folder or outside the host window", async () => {
    await deleteSavedProjects();
    expect(toasts).toEqual([]);
    seedProjects();
    bridge.uninstall();
    await deleteSavedProjects();
    expect(toasts).toEqual([]);
  });
});

describe("Reset Project", () => {
  it("drops the project and returns home; its folder and the default partner art stay", async () => {
    seedProjects();
    const partnerArt = { file: null, path: `${APP_DATA}/Assets/defaultPartnerArt.jpg`, url_blob_path: "", virtual_path: "" };
    useAppStore.setState({ defaultPartnerArt: partnerArt, defaultPartnerArtEnabled: true });
    const routes: string[] = [];
    await resetProject((route) => routes.push(route));
    expect(useAppStore.getState().project).toBeNull();
    expect(useAppStore.getState().defaultPartnerArt).toBe(partnerArt);
    expect(bridge.fs.exists(`${PROJECTS}/${OPEN}/project.json`)).toBe(true);
    expect(routes).toEqual(["/"]);
    expect(toasts).toEqual(["loading: Resetting Project", "success: Project Reset"]);
  });
});

describe("Clear Project Cache", () => {
  it("leaves an empty projects folder holding one empty work tree for the former project", async () => {
    seedProjects();
    const routes: string[] = [];
    await clearProjectCache((route) => routes.push(route));
    expect(bridge.fs.paths().filter((path) => path.startsWith(PROJECTS + "/"))).toEqual([`${PROJECTS}/${OPEN}`, `${PROJECTS}/${OPEN}/out`]);
    expect(routes).toEqual(["/"]);
    expect(toasts).toEqual(["loading: Resetting Project", "success: Project Reset", "loading: Clearing Projects Cache", "success: Cache Cleared"]);
    expect(JSON.parse(bridge.fs.readText(sessionPath())).project).toBeNull();
  });

  it("reports a failed removal instead of the success", async () => {
    seedProjects();
    failRemovalOf(OTHER);
    await clearProjectCache(() => {});
    expect(bridge.fs.exists(`${PROJECTS}/${OTHER}`)).toBe(true);
    expect(toasts.at(-1)).toBe("error: Couldn't clear the projects cache");
    expect(toasts).not.toContain("success: Cache Cleared");
    expect(errorLogs()).toHaveLength(1);
  });

  it("resets a project of type none and then reports it missing", async () => {
    seedProjects();
    useAppStore.setState({ project: openProject({ packType: "none" }) });
    await clearProjectCache(() => {});
    expect(useAppStore.getState().project).toBeNull();
    expect(toasts).toEqual(["loading: Resetting Project", "success: Project Reset", "error: Missing Project"]);
    expect(bridge.fs.list(PROJECTS)).toHaveLength(4);
  });

  it("resets outside the host window and reports the feature missing", async () => {
    bridge.uninstall();
    await clearProjectCache(() => {});
    expect(useAppStore.getState().project).toBeNull();
    expect(toasts.at(-1)).toBe("error: This feature is not available yet");
  });
});

describe("the folders", () => {
  it("opens the log folder, made when missing, and the projects folder, each with a trailing separator", async () => {
    await openLogFolder();
    await openProjectsFolder();
    expect(bridge.fs.isDirectory(`${APP_DATA}/logs`)).toBe(true);
    expect(bridge.launched).toEqual([`${APP_DATA}/logs/`, `${PROJECTS}/`]);
  });
});
