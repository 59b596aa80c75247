"use client";

import { useState } from "react";
import { formatVersion, isThreePartVersion, storedVersion } from "./version-text";

export interface VersionText {
  /** What the field shows: the typed text while it is being edited, else the stored version. */
  text: string;
  /** True when the shown text is a version that can be packaged. */
  valid: boolean;
  /** Takes a typed text and hands `store` what it stands for: a version, or the text itself. */
  change: (text: string) => void;
}

/**
 * The text of a version field over a stored version. A change of the stored version from
 * elsewhere (an import, a reset) replaces the text; the field's own edits do not.
 */
export function useVersionText(stored: unknown, store: (version: number[] | string) => void): VersionText {
  const storedText = formatVersion(stored);
  const [text, setText] = useState(storedText);
  const [lastStored, setLastStored] = useState(storedText);
  if (lastStored !== storedText) {
    setLastStored(storedText);
    // Our own edit comes back as what it stood for; anything else replaces the text.
    if (formatVersion(storedVersion(text)) !== storedText) setText(storedText);
  }
  return {
    text,
    valid: isThreePartVersion(text),
    change: (next) => {
      setText(next);
      store(storedVersion(next));
    },
  };
}
