"use client";
import { cn } from "@/kit";
import type { InfoRow } from "./project-rows";

/** Two columns of small label-over-value cells. */
export function InfoGrid({ rows, monospace = [] }: { rows: readonly InfoRow[]; monospace?: readonly string[] }) {
  return (
    <dl className="grid grid-cols-2 gap-3 text-sm">
      {rows.map((row, index) => (
        <div key={`${row.label}-${index}`} className="min-w-0">
          <dt className="text-zinc-400">{row.label}</dt>
          <dd className={cn("break-words text-white", monospace.includes(row.label) && "truncate font-mono")} title={row.value}>
            {row.value}
          </dd>
        </div>
      ))}
    </dl>
  );
}
