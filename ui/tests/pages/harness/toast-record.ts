// Every toast the code under test raises, in order, for the harness pages to report.
import { toast } from "sonner";

export interface ShownToast {
  id?: string | number;
  type: string;
  title: string;
}

export const shownToasts: ShownToast[] = [];

for (const type of ["success", "error", "warning", "info"] as const) {
  const show = toast[type];
  toast[type] = ((title: unknown, options?: { id?: string | number }) => {
    shownToasts.push({ id: options?.id, type, title: String(title) });
    return show(title as string, options);
  }) as typeof show;
}
