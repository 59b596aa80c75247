export { ModalProvider } from "./modal-provider";
