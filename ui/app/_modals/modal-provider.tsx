"use client";
import { lazy, Suspense, useCallback, useMemo, useState, type ReactNode } from "react";
import { loadStoreCode } from "@/app-store";
import { ModalContext, type ConfirmModalFields, type ModalsApi } from "@/modals";
import { type ImportKind } from "@/store";
import { dismissNamedToasts } from "./dismiss-named-toasts";
import { INITIAL_MODAL_STATE, updateModal, type ModalState } from "./modal-state";
import { PointerEventsGuard } from "./pointer-events-guard";

// The import dialog drives the store's import actions, whose code loads with it.
const ImportModalSlot = lazy(() => Promise.all([import("./import-modal-slot"), loadStoreCode()]).then(([slot]) => slot));
const SettingsModalSlot = lazy(() => import("./settings-modal-slot"));
// Dialogs and the kit's dialog primitives load when a dialog first opens, not with the first frame.
const ConfirmModal = lazy(() => import("./confirm-modal").then((module) => ({ default: module.ConfirmModal })));
const DeleteProjectModal = lazy(() => import("./delete-project-modal").then((module) => ({ default: module.DeleteProjectModal })));
const ImageModal = lazy(() => import("./image-modal").then((module) => ({ default: module.ImageModal })));

/** Holds every application dialog's state and renders the open dialogs before its children. */
export function ModalProvider({ children }: { children: ReactNode }) {
  const [state, setState] = useState<ModalState>(INITIAL_MODAL_STATE);
  const change = useCallback(<K extends keyof ModalState>(key: K, fields: Partial<ModalState[K]>) => {
    setState((current) => updateModal(current, key, fields));
  }, []);

  const members = useMemo(
    () => ({
      openImportModal: (kind: ImportKind) => change("import", { isOpen: true, type: kind }),
      closeImportModal: () => {
        change("import", { isOpen: false });
        dismissNamedToasts();
      },
      openSettingsModal: () => change("settings", { isOpen: true }),
      closeSettingsModal: () => change("settings", { isOpen: false }),
      openTextModal: (lockedType?: string) => change("text", { isOpen: true, lockedType }),
      closeTextModal: () => change("text", { isOpen: false, lockedType: undefined }),
      openImageModal: (imageSrc: string, optionalImageList?: string[]) => change("image", { isOpen: true, imageSrc, optionalImageList }),
      closeImageModal: () => change("image", { isOpen: false }),
      openDeleteProjectModal: (continueFunction?: () => void) => change("deleteProject", { isOpen: true, continueFunction }),
      closeDeleteProjectModal: () => change("deleteProject", { isOpen: false }),
      openConfirmModal: (fields: Partial<ConfirmModalFields>) => change("confirmModal", { ...fields, isOpen: true }),
      closeConfirmModal: () => change("confirmModal", { isOpen: false }),
    }),
    [change],
  );

  const api: ModalsApi = useMemo(
    () => ({
      ...members,
      isImportModalOpen: state.import.isOpen,
      importType: state.import.type,
      isSettingsModalOpen: state.settings.isOpen,
      isTextModalOpen: state.text.isOpen,
      isImageModalOpen: state.image.isOpen,
      isDeleteProjectModalOpen: state.deleteProject.isOpen,
      isConfirmModalOpen: state.confirmModal.isOpen,
    }),
    [members, state],
  );

  const { image, deleteProject, confirmModal } = state;
  return (
    <ModalContext.Provider value={api}>
      <PointerEventsGuard />
      {/* One boundary per dialog: a dialog that loads never hides one already open. */}
      <Suspense fallback={null}>{state.import.isOpen && <ImportModalSlot importType={state.import.type} />}</Suspense>
      <Suspense fallback={null}>{state.settings.isOpen && <SettingsModalSlot />}</Suspense>
      <Suspense fallback={null}>
        {image.isOpen && <ImageModal isOpen={image.isOpen} imageSrc={image.imageSrc} optionalImageList={image.optionalImageList} onClose={members.closeImageModal} />}
      </Suspense>
      <Suspense fallback={null}>
        {deleteProject.isOpen && <DeleteProjectModal continueFunction={deleteProject.continueFunction} onClose={members.closeDeleteProjectModal} />}
      </Suspense>
      <Suspense fallback={null}>
        {confirmModal.isOpen && (
          <ConfirmModal
            isOpen={confirmModal.isOpen}
            title={confirmModal.title}
            description={confirmModal.description}
            confirmText={confirmModal.confirmText}
            closeText={confirmModal.closeText}
            onConfirm={confirmModal.onConfirm}
            onCancel={confirmModal.onCancel}
            onClose={members.closeConfirmModal}
          />
        )}
      </Suspense>
      {children}
    </ModalContext.Provider>
  );
}
