// What the Chromium tests of the art area reach in the page: the real image functions and the real
// store on the host stand-in, with a few helpers to make test images.
import { readPsd, writePsd } from "ag-psd";
import JSZip from "jszip";
import * as art from "@/art";
import { FAKE_APP_DATA, installFakeBridge } from "@/host/fake-bridge";
import { createAppStore } from "@/app-store/app-store";
import { project } from "@/tests/store/fixtures";
import { newDynamicWorldPack, newSkinPack, newWorldPack } from "@/store/model/templates";
import type { FakeBridge } from "@/host/fake-bridge";
import type { PackType } from "@/store/model/types";

/** A canvas of the size filled with a colour (and a different top-left pixel, so that scaling shows). */
function paintedCanvas(width: number, height: number, colour = "#3a7bd5"): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d")!;
  context.fillStyle = colour;
  context.fillRect(0, 0, width, height);
  return canvas;
}

function canvasFile(canvas: HTMLCanvasElement, name: string, type: string, quality?: number): Promise<File> {
  return new Promise((resolve, reject) => canvas.toBlob((blob) => (blob ? resolve(new File([blob], name, { type: blob.type })) : reject(new Error("no blob"))), type, quality));
}

/** An image file of the size: "image/png" or "image/jpeg" bytes under any name. */
function imageFile(width: number, height: number, name: string, type = "image/png", colour?: string): Promise<File> {
  return canvasFile(paintedCanvas(width, height, colour), name, type, 0.92);
}

/** The decoded size, the first bytes and the top-left pixel of an image file; all pixels of a small one. */
async function decode(file: Blob): Promise<{ width: number; height: number; corner: number[]; rgba: number[] | null; head: number[] }> {
  const bitmap = await createImageBitmap(file);
  const canvas = document.createElement("canvas");
  canvas.width = bitmap.width;
  canvas.height = bitmap.height;
  const context = canvas.getContext("2d")!;
  context.drawImage(bitmap, 0, 0);
  const small = bitmap.width * bitmap.height <= 128 * 128;
  const rgba = small ? Array.from(context.getImageData(0, 0, bitmap.width, bitmap.height).data) : null;
  const corner = Array.from(context.getImageData(0, 0, 1, 1).data);
  const head = Array.from(new Uint8Array(await file.slice(0, 8).arrayBuffer()));
  return { width: bitmap.width, height: bitmap.height, corner, rgba, head };
}

const state: { bridge?: FakeBridge; store?: ReturnType<typeof createAppStore> } = {};

/** A fresh store on a fresh host stand-in, with a project of the type named `name` open. */
function openProject(packType: PackType, name = "Moon Base", settings: Record<string, unknown> = {}) {
  state.bridge?.uninstall();
  state.bridge = installFakeBridge();
  state.store = createAppStore();
  const texts = [{ packTextLanguage: "en_US.lang", packName: name, packDescription: "About it", translations: [] }];
  const worldPack = packType.includes("world") && !packType.includes("dynamic") ? newWorldPack() : null;
  const dynamicWorldPack = packType.includes("dynamic") ? newDynamicWorldPack() : null;
  const skinPack = packType.includes("skin") ? newSkinPack() : null;
  for (const part of [worldPack?.world, dynamicWorldPack?.world]) if (part) part.texts = texts;
  if (skinPack) skinPack.texts = texts;
  state.store.setState({ autoImportPackIcon: false, ...settings, project: project({ packType, worldPack, dynamicWorldPack, skinPack }) });
  return { bridge: state.bridge, store: state.store, appData: FAKE_APP_DATA };
}

/** What a test needs to know of an art record: its file decoded, its flags and addresses. */
async function describeArt(art: { file: unknown; url_blob_path: string; path: string; size?: string; favorite?: boolean; local_path?: string } | null) {
  if (!art) return null;
  const file = art.file as File;
  const decoded = await decode(file);
  return {
    name: file.name,
    type: file.type,
    size: [decoded.width, decoded.height],
    jpeg: decoded.head[0] === 0xff && decoded.head[1] === 0xd8,
    png: decoded.head[0] === 137 && decoded.head[1] === 80,
    corner: decoded.corner,
    display: art.url_blob_path.slice(0, 5),
    path: art.path,
    iconSize: art.size,
    favorite: art.favorite,
    local_path: art.local_path,
  };
}

Object.assign(window, {
  kv: {
    art,
    createAppStore,
    installFakeBridge,
    FAKE_APP_DATA,
    openProject,
    describeArt,
    JSZip,
    writePsd,
    readPsd,
    paintedCanvas,
    canvasFile,
    imageFile,
    decode,
  },
});
