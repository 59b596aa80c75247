import { LogManager } from "@/diagnostics";

export type SkinResolution = "64x64" | "128x128" | "256x256" | "512x512" | "1024x1024";

const RESOLUTION_OF_WIDTH: Record<number, SkinResolution> = {
  64: "64x64",
  128: "128x128",
  256: "256x256",
  512: "512x512",
  1024: "1024x1024",
};

const readUint16 = (bytes: Uint8Array, at: number) => (bytes[at] << 8) | bytes[at + 1];

function isStartOfFrame(marker: number): boolean {
  return marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;
}

/** The image width from a PNG or JPEG header, or null for another kind of file. */
function widthFromHeader(bytes: Uint8Array): number | null {
  if (bytes.length >= 24 && bytes[0] === 137 && bytes[1] === 80 && bytes[2] === 78 && bytes[3] === 71) {
    return new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength).getUint32(16);
  }
  if (bytes[0] === 0xff && bytes[1] === 0xd8) {
    let at = 2;
    while (at + 8 < bytes.length && bytes[at] === 0xff) {
      const marker = bytes[at + 1];
      if (isStartOfFrame(marker)) return readUint16(bytes, at + 7);
      at += 2 + readUint16(bytes, at + 2);
    }
  }
  return null;
}

/**
 * The resolution of a skin texture, read from its header ("64x64" for a width of 64, ...); null for
 * any other width, another kind of file, a missing file or a failure. Only the width is read: skin
 * textures are square. The second argument (the file's path) is not used.
 */
export async function getSkinResolution(file: Blob | null | undefined, _path?: string): Promise<SkinResolution | null> {
  if (!file) {
    void LogManager.error("[ERROR] [importer] [getSkinResolution] → Skin texture file not found");
    return null;
  }
  try {
    const width = widthFromHeader(new Uint8Array(await file.arrayBuffer()));
    return (width !== null && RESOLUTION_OF_WIDTH[width]) || null;
  } catch (error) {
    console.error("Error detecting skin resolution", error);
    return null;
  }
}
