"use client";
import type { ImportKind } from "@/store";

// The import dialog (ui/import) mounts here: render `ImportModal` with `importType`. This file is
// loaded on demand, so the code behind the dialog stays out of the first page.
export default function ImportModalSlot({ importType }: { importType: ImportKind }) {
  void importType;
  return null;
}
