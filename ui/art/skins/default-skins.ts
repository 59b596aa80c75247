import type { Skin } from "@/store/model/types";
import previews from "./skin-previews.json";

/** A static image of the web UI, described as the bundler describes imported images. */
export interface StaticImage {
  src: string;
  width: number;
  height: number;
  blurWidth: number;
  blurHeight: number;
  blurDataURL: string;
}

// Drawn by scripts/skin-art/draw-skin-images.mjs into public/skins/.
export const skinSteveImage: StaticImage = Object.freeze({
  src: "/skins/steve_skin.png",
  width: 64,
  height: 64,
  blurWidth: 8,
  blurHeight: 8,
  blurDataURL: previews.steve,
});

export const skinAlexImage: StaticImage = Object.freeze({
  src: "/skins/alex_skin.png",
  width: 64,
  height: 64,
  blurWidth: 8,
  blurHeight: 8,
  blurDataURL: previews.alex,
});

/** The built-in classic skin; other code tells it from user skins by identity. */
export const STEVE_SKIN: Readonly<Skin> = Object.freeze({
  file_name: "steve.png",
  name: "Steve",
  file_path: skinSteveImage.src,
  url_blob_path: skinSteveImage.src,
  price: "paid",
  model: "default",
});

/** The built-in slim skin. */
export const ALEX_SKIN: Readonly<Skin> = Object.freeze({
  file_name: "alex.png",
  name: "Alex",
  file_path: skinAlexImage.src,
  url_blob_path: skinAlexImage.src,
  price: "paid",
  model: "slim",
});
