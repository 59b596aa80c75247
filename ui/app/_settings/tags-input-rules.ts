// The list rules and keys of the list-of-names field, apart from its rendering.

/** The list with the text appended, or the same list when it is there already or the list is full. */
export function withTag(list: readonly string[], text: string, maxItems = Infinity): readonly string[] {
  return list.includes(text) || list.length >= maxItems ? list : [...list, text];
}

/** The list without every entry equal to the text, or the same list when it is absent or at its minimum. */
export function withoutTag(list: readonly string[], text: string, minItems = 0): readonly string[] {
  return list.includes(text) && list.length > minItems ? list.filter((entry) => entry !== text) : list;
}

const PASTE_SEPARATORS = /[\r\n\t#?=&,./-]+/;
const EDGE_PUNCTUATION = /^[^A-Za-z0-9]+|[^A-Za-z0-9]+$/g;

/** The names in pasted text: split at separators, cut to their first and last letter or digit. */
export function pastedNames(text: string): string[] {
  return text
    .split(PASTE_SEPARATORS)
    .map((piece) => piece.replace(EDGE_PUNCTUATION, "").trim())
    .filter((piece) => piece !== "");
}

export function withPasted(list: readonly string[], text: string, maxItems = Infinity): readonly string[] {
  return pastedNames(text).reduce((current, name) => withTag(current, name, maxItems), list);
}

export interface TagKeyContext {
  /** Number of tags. */
  count: number;
  /** Index of the active tag, -1 for none. */
  active: number;
  rtl: boolean;
  /** The caret stands at the start of the field with nothing selected after it, or the whole text is selected. */
  caretAtStart: boolean;
  /** Deleting now would leave the field empty: it is empty, or its whole text is selected. */
  fieldClears: boolean;
}

export interface TagKeyOutcome {
  active: number;
  /** The tag to remove. */
  remove?: number;
}

/** What an arrow, Backspace, Delete or Escape does to the tags; null for a key they ignore. */
export function tagKeyOutcome(key: string, context: TagKeyContext): TagKeyOutcome | null {
  const { count, active, rtl, caretAtStart, fieldClears } = context;
  const direction = key === "ArrowLeft" ? (rtl ? "next" : "previous") : key === "ArrowRight" ? (rtl ? "previous" : "next") : null;
  if (direction === "previous") {
    if (count === 0 || !caretAtStart) return null;
    return { active: active <= 0 ? count - 1 : active - 1 };
  }
  if (direction === "next") {
    if (active === -1) return null;
    return { active: active + 1 >= count ? -1 : active + 1 };
  }
  if (key === "Backspace" || key === "Delete") {
    if (active !== -1 && active < count) {
      return { remove: active, active: count === 1 ? -1 : active <= 1 ? 0 : active - 1 };
    }
    if (active === -1 && count > 0 && caretAtStart && fieldClears) return { remove: count - 1, active: -1 };
    return null;
  }
  if (key === "Escape") return { active: active === -1 ? count - 1 : -1 };
  return null;
}
