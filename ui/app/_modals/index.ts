export { ModalProvider } from "./modal-provider";
export { useModals, type ModalsApi } from "./use-modals";
export type { ConfirmModalFields, ModalState } from "./modal-state";
