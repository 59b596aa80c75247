import type { PackText } from "@/store/model";

const isBlank = (value: string | undefined | null) => !value || value.trim() === "";

/** Gives every text without a name or description the given ones; changes the texts in place. */
export function fillEmptyPackTexts(texts: PackText[], name: string, description: string): PackText[] {
  for (const text of texts) {
    if (isBlank(text.packName)) text.packName = name;
    if (isBlank(text.packDescription)) text.packDescription = description;
  }
  return texts;
}
