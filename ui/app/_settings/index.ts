export { SettingsModal, SettingsTab } from "./settings-modal";
