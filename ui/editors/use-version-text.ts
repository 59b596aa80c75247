"use client";

import { useState } from "react";
import { formatVersion, parseVersionText } from "./version-text";

export interface VersionText {
  /** What the field shows: the typed text while it is being edited, else the stored version. */
  text: string;
  /** True when the shown text is a version that can be stored. */
  valid: boolean;
  /** Takes a typed text; hands a valid version to `store` and keeps any text on show. */
  change: (text: string) => void;
}

/**
 * The text of a version field over a stored version. A change of the stored version from
 * elsewhere (an import, a reset) replaces the text; the field's own edits do not.
 */
export function useVersionText(stored: unknown, store: (version: number[]) => void): VersionText {
  const storedText = formatVersion(stored);
  const [text, setText] = useState(storedText);
  const [lastStored, setLastStored] = useState(storedText);
  const typed = parseVersionText(text);
  if (lastStored !== storedText) {
    setLastStored(storedText);
    // Our own edit comes back as the version it stood for; anything else replaces the text.
    if (typed === null || formatVersion(typed) !== storedText) setText(storedText);
  }
  return {
    text,
    valid: typed !== null,
    change: (next) => {
      setText(next);
      const version = parseVersionText(next);
      if (version !== null) store(version);
    },
  };
}
