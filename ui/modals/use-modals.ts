"use client";
import { createContext, useContext } from "react";
import type { ImportKind } from "@/store";

export interface ConfirmModalFields {
  title?: string;
  description: string;
  confirmText: string;
  closeText: string;
  onConfirm?: () => void;
  onCancel?: () => void;
}

export interface ModalsApi {
  isImportModalOpen: boolean;
  importType: ImportKind;
  openImportModal: (kind: ImportKind) => void;
  closeImportModal: () => void;
  isSettingsModalOpen: boolean;
  openSettingsModal: () => void;
  closeSettingsModal: () => void;
  isTextModalOpen: boolean;
  openTextModal: (lockedType?: string) => void;
  closeTextModal: () => void;
  isImageModalOpen: boolean;
  openImageModal: (imageSrc: string, optionalImageList?: string[]) => void;
  closeImageModal: () => void;
  isDeleteProjectModalOpen: boolean;
  openDeleteProjectModal: (continueFunction?: () => void) => void;
  closeDeleteProjectModal: () => void;
  isConfirmModalOpen: boolean;
  openConfirmModal: (fields: Partial<ConfirmModalFields>) => void;
  closeConfirmModal: () => void;
}

export const ModalContext = createContext<ModalsApi | null>(null);

/** The modal layer's open and close members; only inside a `ModalProvider`. */
export function useModals(): ModalsApi {
  const modals = useContext(ModalContext);
  if (!modals) throw new Error("useModals must be used within a ModalProvider");
  return modals;
}
