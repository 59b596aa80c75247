import { toast } from "sonner";
import type { ArtUploadResult } from "@/art/slice/art-slice";

/** One error toast for each refusal the art slice answered. */
export function showRefusals(t: (key: string, params?: Record<string, string>) => string, results: readonly ArtUploadResult[]): void {
  for (const result of results) {
    if (result.success || !result.message) continue;
    toast.error(t(result.message, result.correctSize ? { correctSize: result.correctSize } : undefined));
  }
}

export const IMAGE_FORMATS = ["png", "jpg", "jpeg", "psd"] as const;

/** The address an art is shown by. */
export const sourceOf = (art: { url_blob_path: string; virtual_path: string }) => art.url_blob_path || art.virtual_path;
