/** A dictionary: nested objects whose leaves are texts. */
export type Messages = Record<string, unknown>;

export type TranslationParams = Record<string, string | number>;

/**
 * The text at a dotted key with each "{{name}}" of the given parameters replaced by its value.
 * A key that does not end at a text (missing, or naming an object) comes back unchanged.
 */
export function translate(messages: Messages, key: string, params?: TranslationParams): string {
  let node: unknown = messages;
  for (const part of key.split(".")) {
    if (typeof node !== "object" || node === null || !Object.hasOwn(node, part)) return key;
    node = (node as Record<string, unknown>)[part];
  }
  if (typeof node !== "string") return key;
  let text = node;
  for (const [name, value] of Object.entries(params ?? {})) text = text.split(`{{${name}}}`).join(String(value));
  return text;
}
