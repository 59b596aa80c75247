import type { Skin } from "@/store";

const addressOfFile = new WeakMap<object, string>();

/**
 * The address of a skin's image: its object address, or one made from its in-memory file
 * (made once per file, so showing a skin again does not leak addresses).
 */
export function skinImageAddress(skin: Pick<Skin, "url_blob_path" | "file">): string {
  if (skin.url_blob_path) return skin.url_blob_path;
  const file = skin.file;
  if (!(file instanceof Blob)) return "";
  let address = addressOfFile.get(file);
  if (!address) {
    address = URL.createObjectURL(file);
    addressOfFile.set(file, address);
  }
  return address;
}
