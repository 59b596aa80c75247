"use client";
import { ImportModal } from "@/import/import-modal";
import type { ImportKind } from "@/store";

// Loaded on demand, so the code behind the import dialog stays out of the first page.
export default function ImportModalSlot({ importType }: { importType: ImportKind }) {
  return <ImportModal importType={importType} />;
}
