import { os } from "@/host";

export type WindowBarStyle = "macos" | "gnome" | "windows";

let platformType: Promise<string> | null = null;

/** The operating-system type the host injected; read once and shared. Rejects outside the host window. */
export function getPlatformType(): Promise<string> {
  platformType ??= new Promise((resolve) => resolve(os.type()));
  return platformType;
}

export function windowBarStyle(type: string | null): WindowBarStyle {
  if (type === "macos") return "macos";
  if (type === "linux") return "gnome";
  return "windows";
}
