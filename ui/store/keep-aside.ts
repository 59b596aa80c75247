import { fs } from "@/host";

/** Moves a file the store cannot read aside, so that nothing of it is lost; its new name, or null when it stays. */
export async function keepBrokenFileAside(file: string): Promise<string | null> {
  const keptAs = `${file}.broken-${new Date().toISOString().replace(/[:.]/g, "-")}`;
  try {
    await fs.rename(file, keptAs);
    return keptAs;
  } catch {
    return null;
  }
}
