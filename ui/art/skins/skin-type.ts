import type { Skin, SkinsJsonEntry } from "@/store/model/types";
import type { SkinImage } from "./masks";

export type SkinType = "Steve" | "Alex" | "Unknown";

/**
 * The probed pixel: the back face of the right arm, in the column only the 4-pixel classic arm
 * covers ((55, 22) of the 64 layout, (111, 44) of the 128 one, the same place on larger textures).
 */
function probePoint(image: SkinImage, is64: boolean): [number, number] {
  if (is64) return [55, 22];
  if (image.width > 128) return [(image.width * 7) / 8 - 1, (image.width * 11) / 32];
  return [111, 44];
}

function probeIsOpaque(image: SkinImage, is64: boolean): SkinType {
  if (typeof image.width !== "number" || typeof image.height !== "number") {
    console.warn("Invalid image object for canvas operations");
    return "Steve";
  }
  try {
    const [x, y] = probePoint(image, is64);
    if (x >= image.width || y >= image.height) return "Alex";
    const canvas = document.createElement("canvas");
    canvas.width = 1;
    canvas.height = 1;
    const context = canvas.getContext("2d", { willReadFrequently: true });
    if (!context) {
      console.warn("Unable to get canvas context");
      return "Steve";
    }
    try {
      context.drawImage(image, x, y, 1, 1, 0, 0, 1, 1);
    } catch (error) {
      console.error("Error drawing image to canvas:", error);
      return "Steve";
    }
    try {
      return context.getImageData(0, 0, 1, 1).data[3] > 0 ? "Steve" : "Alex";
    } catch (error) {
      console.error("Error analyzing pixels:", error);
      return "Steve";
    }
  } catch (error) {
    console.error("Canvas error in detectSkinType:", error);
    return "Steve";
  }
}

/** Classic ("Steve") or slim ("Alex") model of a skin record, a skins.json entry or a skin image. */
export async function detectSkinType(subject: SkinImage | Skin | SkinsJsonEntry | null | undefined, is64: boolean): Promise<SkinType> {
  try {
    if (!subject) throw new Error("No skin to detect");
    if ("model" in subject && subject.model === "slim") return "Alex";
    if ("geometry" in subject && typeof subject.geometry === "string") return /[Ss]lim/.test(subject.geometry) ? "Alex" : "Steve";
    return probeIsOpaque(subject as SkinImage, is64);
  } catch (error) {
    console.error("Error in detectSkinType:", error);
    return "Unknown";
  }
}
