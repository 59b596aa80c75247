// The JSON-like text of a logged value, with limits so one line never grows without bound.

const MAX_DEPTH = 30;
const MAX_TEXT = 300;
const MAX_ITEMS = 50;
const MAX_TRANSLATIONS = 10;
const INDENT = "  ";

const quote = (text: string) => `"${text}"`;
const escapeQuotes = (text: string) => text.replace(/"/g, '\\"');

function formatPrimitive(value: unknown): string {
  if (typeof value === "string" && value.length > MAX_TEXT) return `"${value.slice(0, MAX_TEXT)}..."[Truncated String]`;
  if (typeof value === "bigint") return `${value}n`;
  try {
    return JSON.stringify(value) ?? String(value);
  } catch {
    return String(value);
  }
}

function block(open: string, close: string, lines: string[], depth: number): string {
  const inner = INDENT.repeat(depth + 1);
  return `${open}\n${lines.map((line) => inner + line).join(",\n")}\n${INDENT.repeat(depth)}${close}`;
}

function formatError(error: Error, depth: number): string {
  const lines = [`"name": ${quote(escapeQuotes(error.name))}`, `"message": ${quote(escapeQuotes(error.message))}`];
  if (error.stack) lines.push(`"stack": ${quote(escapeQuotes(error.stack).replace(/\r?\n/g, "\\n"))}`);
  return block("{", "}", lines, depth);
}

function formatArray(items: unknown[], depth: number, limit: number, ancestors: Set<object>): string {
  if (items.length === 0) return "[]";
  const lines = items.slice(0, limit).map((item) => format(item, depth + 1, ancestors));
  if (items.length > limit) lines.push(quote(`...(${items.length - limit} more items)`));
  return block("[", "]", lines, depth);
}

function formatObject(value: object, depth: number, ancestors: Set<object>): string {
  const names = Object.keys(value);
  if (names.length === 0) return "{}";
  const record = value as Record<string, unknown>;
  const lines = names.map((name) => {
    const member = record[name];
    const text = name === "translations" && Array.isArray(member) ? formatArray(member, depth + 1, MAX_TRANSLATIONS, ancestors) : format(member, depth + 1, ancestors);
    return `"${name}": ${text}`;
  });
  return block("{", "}", lines, depth);
}

function format(value: unknown, depth: number, ancestors: Set<object>): string {
  if (value === undefined) return "undefined";
  if (typeof value !== "object" || value === null) return formatPrimitive(value);
  if (ancestors.has(value)) return quote("[Circular Reference]");
  if (depth >= MAX_DEPTH) return quote(Array.isArray(value) ? "[Array Depth Limit Reached]" : "[Object Depth Limit Reached]");
  ancestors.add(value);
  try {
    if (value instanceof Error) return formatError(value, depth);
    if (Array.isArray(value)) return formatArray(value, depth, MAX_ITEMS, ancestors);
    return formatObject(value, depth, ancestors);
  } finally {
    ancestors.delete(value);
  }
}

/** One logged value as text; `depth` is 0 for each argument of a log call. */
export function formatLogValue(value: unknown, depth = 0): string {
  try {
    return format(value, depth, new Set());
  } catch (error) {
    console.error("Error formatting object for log:", error, value);
    return "[Error Formatting Object]";
  }
}

/** The message, then each value formatted, separated by single blanks. */
export function formatMessage(message: string, values: readonly unknown[] = []): string {
  if (values.length === 0) return message;
  return [message, ...values.map((value) => formatLogValue(value))].join(" ");
}
