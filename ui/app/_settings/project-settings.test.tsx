// @vitest-environment jsdom
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { FAKE_DOWNLOADS, installFakeBridge, type FakeBridge } from "@/host/fake-bridge";
import { configureUuidService } from "@/store/uuid-service";
import { LAYOUT_CASES } from "@/import/fixtures/layouts";
import { useAppStore } from "@/app-store";
import { named, project } from "@/tests/store/fixtures";
import { HOST_SESSION, SESSION_UUID, sessionPath } from "@/tests/store/test-support";
import { cleanUp, render, settle } from "@/tests/dom/render";
import { ModalProvider } from "../_modals";
import { ProjectSettings } from "./project-settings";

vi.mock("next/navigation", () => ({ useRouter: () => ({ replace: () => {}, push: () => {} }) }));

let bridge: FakeBridge | null = null;

/** Imports a folder through the store as the import dialog does. */
async function importFolder(name: string, files: Record<string, string | Uint8Array>): Promise<string> {
  bridge = installFakeBridge({ sessionUuid: SESSION_UUID });
  bridge.fs.writeFile(sessionPath(), JSON.stringify(HOST_SESSION));
  configureUuidService("");
  await useAppStore.getState().loadSession();
  const source = `${FAKE_DOWNLOADS}/${name}`;
  for (const [file, content] of Object.entries(files)) bridge.fs.writeFile(`${source}/${file}`, content);
  bridge.dialogAnswers.open = source;
  expect(await useAppStore.getState().openFileOrFolder("NORMAL", true)).toBe(true);
  await useAppStore.getState().importPack("NORMAL");
  return source;
}

beforeAll(async () => {
  await act(() => useAppStore.getState().changeLanguage("en", false));
});
beforeEach(() => useAppStore.setState({ project: null, debug: false }));
afterEach(async () => {
  await cleanUp();
  bridge?.uninstall();
  bridge = null;
});

async function showTab() {
  await render(
    <ModalProvider>
      <ProjectSettings />
    </ModalProvider>,
  );
  await settle();
}
const headings = () => [...document.querySelectorAll("h2, h3")].map((heading) => heading.textContent);
const cells = () => Object.fromEntries([...document.querySelectorAll("dl > div")].map((cell) => [cell.querySelector("dt")!.textContent, cell.querySelector("dd")!.textContent]));
const labelled = (label: string) => document.querySelector(`button[aria-label="${label}"]`);

describe("ProjectSettings", () => {
  it("shows only the default partner art and the authors without a project", async () => {
    await showTab();
    expect(headings()).toEqual(["Default Partner Art (1920 x 1080)", "Project Authors"]);
  });

  it("shows a combined project's Specific Pack Info with no rows, and the debug control only in debug mode", async () => {
    useAppStore.setState({ project: project({ packType: "mashup", ...named("M"), dateUpdated: Date.UTC(2024, 2, 5, 12) }) });
    await showTab();
    expect(headings()).toEqual(["Project", "Project Info", "Specific Pack Info", "Default Partner Art (1920 x 1080)", "Project Authors"]);
    expect(Object.keys(cells())).toEqual(["Project Name", "Project Id", "Last Updated"]);
    expect(cells()["Project Name"]).toBe("M skins");
    expect(cells()["Last Updated"]).toBe(new Date(Date.UTC(2024, 2, 5, 12)).toLocaleDateString());
    expect(labelled("Save Project Objects in logs")).toBeNull();
    act(() => useAppStore.setState({ debug: true }));
    expect(labelled("Save Project Objects in logs")).not.toBeNull();
  });

  it("shows the analysis of a project imported from a folder, with the folder's path", async () => {
    const layout = LAYOUT_CASES.find((candidate) => candidate.kind === "folder" && candidate.packType === "world")!;
    const source = await importFolder(layout.source, layout.files);
    await showTab();
    expect(headings()).toContain("Pack Analysis");
    expect(cells()["File or Folder Path"]).toBe(source);
    expect(cells()["Is World Pack"]).toBe("Yes");
    expect(cells()["Pack Type"]).toBe("World");
    expect(cells()["Pack Name"]).toBe(useAppStore.getState().project!.worldPack!.world!.texts[0].packName);
  });
});
