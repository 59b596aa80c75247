import type { ConfirmModalFields } from "@/modals";
import type { ImportKind } from "@/store";

/** The open or closed state of every application dialog. */
export interface ModalState {
  import: { isOpen: boolean; type: ImportKind };
  settings: { isOpen: boolean };
  text: { isOpen: boolean; lockedType?: string };
  image: { isOpen: boolean; imageSrc?: string; optionalImageList?: string[] };
  deleteProject: { isOpen: boolean; continueFunction?: () => void };
  confirmModal: { isOpen: boolean } & ConfirmModalFields;
}

export const INITIAL_MODAL_STATE: ModalState = {
  import: { isOpen: false, type: "NORMAL" },
  settings: { isOpen: false },
  text: { isOpen: false },
  image: { isOpen: false },
  deleteProject: { isOpen: false },
  confirmModal: { isOpen: false, description: "", confirmText: "", closeText: "" },
};

/** A new state with the fields merged into one dialog's record; the other records are kept as they are. */
export function updateModal<K extends keyof ModalState>(state: ModalState, key: K, fields: Partial<ModalState[K]>): ModalState {
  return { ...state, [key]: { ...state[key], ...fields } };
}
