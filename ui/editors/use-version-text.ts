"use client";

import { useState } from "react";
import { isPackagedVersion, type VersionMember } from "@/packaging/versions";
import { formatVersion, storedVersion } from "./version-text";

export interface VersionText {
  /** What the field shows: the typed text while it is being edited, else the stored version. */
  text: string;
  /** True when what the shown text stores is a version its manifest packages. */
  valid: boolean;
  /** Takes a typed text and hands `store` what it stands for: a version, or the text itself. */
  change: (text: string) => void;
}

/** Where the field's version stands: its manifest's format and the member it fills. */
export interface VersionPlace {
  formatVersion: unknown;
  member: VersionMember;
}

/**
 * The text of a version field over a stored version. A change of the stored version from
 * elsewhere (an import, a reset) replaces the text; the field's own edits do not.
 */
export function useVersionText(stored: unknown, store: (version: number[] | string) => void, place: VersionPlace): VersionText {
  const storedText = formatVersion(stored);
  const [text, setText] = useState(storedText);
  const [lastStored, setLastStored] = useState(storedText);
  const storedFor = (typed: string) => storedVersion(typed, place.formatVersion);
  if (lastStored !== storedText) {
    setLastStored(storedText);
    // Our own edit comes back as what it stood for; anything else replaces the text.
    if (formatVersion(storedFor(text)) !== storedText) setText(storedText);
  }
  return {
    text,
    valid: isPackagedVersion(storedFor(text), place.formatVersion, place.member),
    change: (next) => {
      setText(next);
      store(storedFor(next));
    },
  };
}
