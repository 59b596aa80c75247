/**
 * What the application's dialogs offer the pages and features: their open and close members. The dialogs
 * themselves and the provider that holds their state are composed in app/_modals, above every feature.
 *
 *   useModals()             the members of the surrounding ModalProvider; throws outside one
 *   ModalContext            the context that ModalProvider fills
 */
export { ModalContext, useModals, type ConfirmModalFields, type ModalsApi } from "./use-modals";
