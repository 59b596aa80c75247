// The real window for a file of import tests: started with a fresh data home before its tests and closed after
// them, with a folder for the sources they write and the steps of an import through the dialog.
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { after, before } from "node:test";
import { launchApp } from "./driver.mjs";
import { chooseImportSource, clickButton, waitForText } from "./import-dialog.mjs";
import { tempFolder } from "../../ui/tests/support/temp-folder.mjs";

export function importWindow(sourcesName) {
  const importer = {
    app: undefined,
    /** The application's projects folder. */
    projects: undefined,
    sources: tempFolder(sourcesName),
    projectFolders: () => (existsSync(importer.projects) ? readdirSync(importer.projects) : []),
    /** Picks the source in the dialog opened on a fresh home page. */
    chooseSource: (sourcePath, folder) => chooseImportSource(importer.app, sourcePath, folder),
    /** Picks the source and waits for the analysis. */
    async analyseSource(sourcePath, folder) {
      await importer.chooseSource(sourcePath, folder);
      await waitForText(importer.app, "Analysis Results", 60000);
    },
    /** Presses Import; answers the new project's folder once the dialog has closed. */
    async importChosen(known) {
      await clickButton(importer.app, "Import", { inDialog: true });
      await importer.app.waitFor("return !document.querySelector('[role=dialog]')", 120000);
      const created = importer.projectFolders().filter((name) => !known.has(name));
      assert.equal(created.length, 1, "one new project folder");
      return path.join(importer.projects, created[0]);
    },
    /** Imports the source through the dialog; answers the new project's folder and its record. */
    async importSource(sourcePath, folder) {
      const known = new Set(importer.projectFolders());
      await importer.analyseSource(sourcePath, folder);
      const project = await importer.importChosen(known);
      return { folder: project, record: JSON.parse(readFileSync(path.join(project, "project.json"), "utf8")) };
    },
  };
  before(async () => {
    importer.app = await launchApp({ accessibility: true });
    importer.projects = path.join(importer.app.dataHome, "KestovarByVeltrane", "Projects");
  });
  after(async () => {
    await importer.app?.close();
  });
  return importer;
}
