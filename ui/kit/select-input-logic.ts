/** The options that contain the text, ignoring case. */
export function filterOptions(options: readonly string[], text: string): string[] {
  const wanted = text.toLowerCase();
  return options.filter((option) => option.toLowerCase().includes(wanted));
}

/** Whether a version field accepts the text: digits and dots only. */
export function isVersionText(text: string): boolean {
  return /^[0-9.]*$/.test(text);
}
