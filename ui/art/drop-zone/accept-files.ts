// Which of the files dropped on or chosen in a drop zone go on, with Photoshop documents flattened.
import { convertPsdToJpeg } from "../images/psd";

export interface DropZoneRules {
  /** The largest number of files taken at once. */
  count?: number;
  /** Lower-case extensions; without them every file goes on. */
  formats?: readonly string[];
  allowPsd: boolean;
}

export interface AcceptedFiles {
  accepted: File[];
  /** Translated texts, one error toast each. */
  refusals: string[];
}

const TYPE_OF_EXTENSION: Readonly<Record<string, string>> = { png: "image/png", jpg: "image/jpeg", jpeg: "image/jpeg" };

const extensionOf = (name: string) => name.slice(name.lastIndexOf(".") + 1).toLowerCase();

/** The accept list of the file dialog: the formats and Photoshop documents. */
export function acceptList(formats: readonly string[] | undefined): string | undefined {
  if (!formats) return undefined;
  return [...new Set([...formats, "psd"])].map((format) => `.${format}`).join(", ");
}

export async function acceptFiles(files: readonly File[], rules: DropZoneRules, t: (key: string) => string): Promise<AcceptedFiles> {
  const compatibleError = () => t("bw.fileCompatibleError") + (rules.formats?.join(", ") ?? "");
  if (rules.count !== undefined && files.length > rules.count) {
    return { accepted: [], refusals: [`${t("bw.fileCountError")} ${rules.count}`] };
  }
  const accepted: File[] = [];
  const refusals: string[] = [];
  for (const file of files) {
    const extension = extensionOf(file.name);
    if (extension === "psd") {
      if (!rules.allowPsd) {
        refusals.push(compatibleError());
        continue;
      }
      try {
        accepted.push(await convertPsdToJpeg(file, 0.9));
      } catch {
        refusals.push(t("bw.psdImportError"));
      }
    } else if (!rules.formats || (rules.formats.includes(extension) && TYPE_OF_EXTENSION[extension] === file.type)) {
      accepted.push(file);
    }
  }
  if (accepted.length === 0 && rules.formats && refusals.length === 0) refusals.push(compatibleError());
  return { accepted, refusals };
}
