import { fs, getSessionUuid, hasHostBridge } from "@/host";
import { formatMessage, getTime, LogManager } from "@/diagnostics";
import type { OutputLog, OutputLogType } from "./model/types";
import { isUuid, sessionFile, sessionFolder } from "./paths";
import { keepBrokenFileAside } from "./keep-aside";
import { saveFailureReason, showSaveFailure } from "./save-failure";
import { createSaveQueue } from "./save-queue";
import type { AppGet, AppSet, ProjectSlice, SessionRecord, SessionSlice, SliceCreator } from "./slice-types";
import { toIndentedJsonInSlices } from "./serialize";
import type { I18nSlice } from "@/i18n";

const LEVEL_OF: Record<OutputLogType, "error" | "info" | "warn" | "debug"> = {
  ERROR: "error",
  INFO: "info",
  WARN: "warn",
  DEBUG: "debug",
};

/** The log row type of a host record's level code. */
const HOST_LEVEL_TYPES: Partial<Record<number, OutputLogType>> = { 3: "INFO", 4: "WARN", 5: "ERROR" };

function formatElapsed(milliseconds: number): string {
  const { minutes, seconds, milliseconds: ms } = getTime(0, milliseconds);
  return `${minutes}m : ${seconds}s : ${ms}ms`;
}

/** How long work that needs the session's folder waits for the host to name it. */
const SESSION_UUID_PATIENCE_MS = 10000;

/** The members of the store the session slice reads, calls and resets. */
export type SessionNeeds = SessionSlice & ProjectSlice & Pick<I18nSlice, "t">;

/**
 * The session slice. Closing the project also puts the features' members back as they start (the import
 * state, the skin editor): `freshFeatureStates` gives them, from the composition root, which knows the features.
 */
export function createSessionSlice(freshFeatureStates: () => object): SliceCreator<SessionSlice, SessionNeeds> {
  return (set, get) => sessionSlice(set, get, freshFeatureStates);
}

function sessionSlice(set: AppSet<SessionNeeds>, get: AppGet<SessionNeeds>, freshFeatureStates: () => object): SessionSlice {
  const log = (type: OutputLogType, message: string, values: unknown[]): Promise<void> => {
    // The log manager never fails towards its callers; a rejection is dropped here.
    const written = LogManager[LEVEL_OF[type]](message, ...values).catch(() => undefined);
    const entry: OutputLog = { type, message: `[${type}] ${formatMessage(message, values)}`, date: new Date() };
    set((state) => ({ outputLogs: [...state.outputLogs, entry] }));
    return written;
  };

  /** This run's session uuid; asks the host while none is known. Empty while the host has none. */
  const knownSessionUuid = async (): Promise<string> => {
    const known = get().sessionUUID;
    if (known) return known;
    const answer: unknown = await getSessionUuid();
    const uuid = isUuid(answer) ? answer : "";
    set({ sessionUUID: uuid });
    return uuid;
  };

  /** Asks again while the host's session task has not named the session yet, a little longer each time. */
  const waitForSessionUuid = async (): Promise<string> => {
    if (!hasHostBridge()) return "";
    for (let pause = 25, waited = 0; ; waited += pause, pause = Math.min(pause * 2, 500)) {
      const uuid = await knownSessionUuid();
      if (uuid || waited >= SESSION_UUID_PATIENCE_MS) return uuid;
      await new Promise((resolve) => setTimeout(resolve, pause));
    }
  };

  /**
   * Reads the host's record into `session`; false when there is no file to keep. A file that holds no
   * JSON record is kept aside like a broken settings file, and the run goes on with a fresh one.
   */
  const readSessionRecord = async (uuid: string): Promise<boolean> => {
    const path = await sessionFile(uuid);
    if (!(await fs.exists(path))) return false;
    const text = await fs.readTextFile(path).catch(() => "");
    if (text === "") return true;
    try {
      const record: unknown = JSON.parse(text);
      if (typeof record !== "object" || record === null || Array.isArray(record)) throw new Error("session.json does not hold a JSON object");
      set({ session: record as SessionRecord, loadedSession: true });
      return true;
    } catch (error) {
      const keptAs = await keepBrokenFileAside(path);
      get().addError(`[load] [loadSession] → Session file is broken, kept as ${keptAs ?? "(not kept)"}`, error);
      return false;
    }
  };

  /** Writes "session.json" with the host's members and the project of the moment it writes. */
  const writeSessionFile = async () => {
    if (!hasHostBridge() || !get().loadedSession) return;
    const hadUuid = get().sessionUUID !== "";
    const uuid = await knownSessionUuid();
    if (!uuid) return;
    // The uuid arrived after the load: take the host's members first.
    if (!hadUuid && get().session === null) await readSessionRecord(uuid).catch(() => false);
    const folder = await sessionFolder(uuid);
    if (!(await fs.exists(folder))) await fs.mkdir(folder, { recursive: true });
    const file = await sessionFile(uuid);
    const { project, session } = get();
    const record: SessionRecord = { ...(session ?? {}) };
    delete record.project;
    record.project = project;
    await fs.writeFile(file, await toIndentedJsonInSlices(record));
  };
  const sessionSaves = createSaveQueue(writeSessionFile);

  return {
    loadedSession: false,
    sessionUUID: "",
    session: null,
    checkNewVersion: false,
    foundNewVersion: false,
    downloadNewVersion: false,
    outputLogs: [],

    loadSession: async () => {
      if (!hasHostBridge() || get().loadedSession) return;
      // What the host tells the page (a log folder it cannot use) stands in the log the user sees.
      LogManager.followHostRecords((record) => {
        const type = HOST_LEVEL_TYPES[record.level] ?? "DEBUG";
        set((state) => ({ outputLogs: [...state.outputLogs, { type, message: `[${type}] ${record.message}`, date: new Date() }] }));
      });
      const uuid = await knownSessionUuid();
      // Project saves may go on; the session file waits until the host names it.
      set({ loadedSession: true });
      if (!uuid) {
        get().addWarn("[load] [loadSession] → The host has no session uuid yet; the session file is skipped");
      } else if (!(await readSessionRecord(uuid))) {
        await get().saveAllData();
        return;
      }
      // A project made while the session loaded had its saves skipped: write it now.
      if (get().project) await get().saveProject();
    },

    waitForSessionUuid,

    saveSession: async () => {
      if (!hasHostBridge() || !get().loadedSession) return;
      try {
        await sessionSaves.request();
      } catch (error) {
        showSaveFailure(get().t, saveFailureReason(get().t, error));
        throw error;
      }
    },

    saveAllData: async () => {
      let sessionError: unknown = null;
      try {
        await get().saveSession();
      } catch (error) {
        sessionError = error;
        get().addError("[saving] [saveAllData] → Couldn't save the session", error);
      }
      await get().saveProject();
      if (sessionError !== null) throw sessionError;
    },

    resetSession: () => {
      for (const skin of get().project?.skinPack?.skinList ?? []) {
        if (skin.url_blob_path) URL.revokeObjectURL(skin.url_blob_path);
      }
      set({
        project: null,
        outputLogs: [],
        packaging: false,
        passedForPackaging: false,
        saveFailure: null,
        ...freshFeatureStates(),
      });
    },

    setOutputLogs: (logs) => set({ outputLogs: logs }),
    setCheckNewVersion: (value) => set({ checkNewVersion: value }),
    setFoundNewVersion: (value) => set({ foundNewVersion: value }),
    setDownloadNewVersion: (value) => set({ downloadNewVersion: value }),

    addError: (message, ...values) => void log("ERROR", message, values),
    addInfo: (message, ...values) => void log("INFO", message, values),
    addWarn: (message, ...values) => void log("WARN", message, values),
    addDebug: (message, ...values) => log("DEBUG", message, values),

    addLogByType: (type, message, ...values) => {
      const state = get();
      const byType: Record<string, (message: string, ...values: unknown[]) => unknown> = {
        INFO: state.addInfo,
        ERROR: state.addError,
        WARN: state.addWarn,
        DEBUG: state.addDebug,
      };
      if (Object.hasOwn(byType, type)) void byType[type](message, ...values);
    },

    executePerformanceTest: async (type, label, action) => {
      get().addLogByType(type, `${label} [START]`);
      const start = performance.now();
      const result = await action();
      get().addLogByType(type, `${label} [END] ${formatElapsed(performance.now() - start)}`);
      return result;
    },
  };
}
