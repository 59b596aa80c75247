import { useAppStore } from "@/store/use-app-store";

/** Starts a save of the project and the session without waiting; a failure is logged. */
export function requestSave(where: string): void {
  const { saveAllData, addError } = useAppStore.getState();
  saveAllData().catch((error: unknown) => addError(`[editors] [${where}] → Couldn't save the project | `, error));
}
