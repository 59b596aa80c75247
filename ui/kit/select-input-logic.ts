/** The options that contain the text, ignoring case. */
export function filterOptions(options: readonly string[], text: string): string[] {
  const wanted = text.toLowerCase();
  return options.filter((option) => option.toLowerCase().includes(wanted));
}

/** Whether a version field accepts the text: digits and dots only. */
export function isVersionText(text: string): boolean {
  return /^[0-9.]*$/.test(text);
}

/** The option the arrows lead to from `current` (-1: none yet), going round at either end. */
export function nextActive(current: number, count: number, step: 1 | -1): number {
  if (count === 0) return -1;
  if (current < 0) return step === 1 ? 0 : count - 1;
  return (current + step + count) % count;
}
