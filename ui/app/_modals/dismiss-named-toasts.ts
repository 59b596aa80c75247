import { toast } from "sonner";
import { LogManager } from "@/diagnostics";

/** Dismisses every toast on screen that has a text id; toasts with generated numeric ids stay. */
export function dismissNamedToasts(): void {
  for (const shown of toast.getToasts()) {
    if (typeof shown.id !== "string") continue;
    void LogManager.info("Dismissing toast", shown.id);
    toast.dismiss(shown.id);
  }
}
