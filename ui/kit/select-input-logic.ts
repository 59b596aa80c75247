/** The options that contain the text, ignoring case. */
export function filterOptions(options: readonly string[], text: string): string[] {
  const wanted = text.toLowerCase();
  return options.filter((option) => option.toLowerCase().includes(wanted));
}

/** Whether a version field accepts the text: digits and dots only. */
export function isVersionText(text: string): boolean {
  return /^[0-9.]*$/.test(text);
}

/** The message key a flagged version field shows for its value. */
export function versionMessageKey(value: string): "pack.errors.invalidVersion" | "pack.errors.doesntExistVersionInList" {
  const parts = value.split(".");
  const wellFormed = parts.length === 3 && parts.every((part) => /^[0-9]/.test(part));
  return wellFormed ? "pack.errors.doesntExistVersionInList" : "pack.errors.invalidVersion";
}
