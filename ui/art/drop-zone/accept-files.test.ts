import { describe, expect, it, vi } from "vitest";
import { acceptFiles, acceptList } from "./accept-files";

// Flattening needs a canvas: it is checked in Chromium. Here a document flattens when its name says so.
vi.mock("../images/psd", () => ({
  convertPsdToJpeg: vi.fn(async (file: File) => {
    if (file.name.includes("broken")) throw new Error("Failed to create canvas from PSD file.");
    return new File([new Uint8Array([0xff, 0xd8])], file.name.replace(/\.psd$/i, ".jpg"), { type: "image/jpeg" });
  }),
}));

const t = (key: string) => `<${key}>`;
const file = (name: string, type: string) => new File([new Uint8Array([1])], name, { type });
const FORMATS = ["png", "jpg", "jpeg", "psd"];

describe("acceptFiles", () => {
  it("passes on files whose extension is a format and whose type is the extension's", async () => {
    const files = [file("a.png", "image/png"), file("b.JPG", "image/jpeg"), file("c.jpeg", "image/jpeg"), file("d.png", "image/jpeg"), file("e.gif", "image/gif")];
    const { accepted, refusals } = await acceptFiles(files, { formats: FORMATS, allowPsd: true }, t);
    expect(accepted.map((f) => f.name)).toEqual(["a.png", "b.JPG", "c.jpeg"]);
    expect(refusals).toEqual([]);
  });

  it("names the formats when nothing was acceptable, and takes anything without formats", async () => {
    const odd = [file("photo.png", "image/jpeg")];
    await expect(acceptFiles(odd, { formats: FORMATS, allowPsd: true }, t)).resolves.toEqual({
      accepted: [],
      refusals: ["<bw.fileCompatibleError>png, jpg, jpeg, psd"],
    });
    const { accepted } = await acceptFiles([file("notes.txt", "text/plain")], { allowPsd: true }, t);
    expect(accepted).toHaveLength(1);
  });

  it("refuses more files than the count, passing none on", async () => {
    const two = [file("a.png", "image/png"), file("b.png", "image/png")];
    await expect(acceptFiles(two, { count: 1, formats: FORMATS, allowPsd: true }, t)).resolves.toEqual({
      accepted: [],
      refusals: ["<bw.fileCountError> 1"],
    });
  });

  it("flattens Photoshop documents, and a refused one never stops the others", async () => {
    const files = [file("Art.PSD", ""), file("broken.psd", ""), file("a.png", "image/png")];
    const { accepted, refusals } = await acceptFiles(files, { formats: FORMATS, allowPsd: true }, t);
    expect(accepted.map((f) => [f.name, f.type])).toEqual([
      ["Art.jpg", "image/jpeg"],
      ["a.png", "image/png"],
    ]);
    expect(refusals).toEqual(["<bw.psdImportError>"]);
    const notAllowed = await acceptFiles([file("Art.psd", "")], { formats: ["png"], allowPsd: false }, t);
    expect(notAllowed).toEqual({ accepted: [], refusals: ["<bw.fileCompatibleError>png"] });
  });

  it("offers the formats and Photoshop documents in the file dialog", () => {
    expect(acceptList(["png", "jpg"])).toBe(".png, .jpg, .psd");
    expect(acceptList(FORMATS)).toBe(".png, .jpg, .jpeg, .psd");
    expect(acceptList(undefined)).toBeUndefined();
  });
});
