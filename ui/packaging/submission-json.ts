/** A JSON file of the submission tree: four-space indentation, no final line break. */
export function toSubmissionJson(value: unknown): string {
  return JSON.stringify(value, null, 4);
}
