// The image functions of the art module, which registers them when it loads.
// The store's default partner art needs them; until then it reports the
// feature as not available.

export interface LoadedImage {
  width: number;
  height: number;
  url: string;
}

export interface ImageTools {
  loadImage: (file: File) => Promise<LoadedImage>;
  convertToJpg: (file: File, fileName: string) => Promise<File>;
}

let registered: ImageTools | null = null;

export function registerImageTools(tools: ImageTools | null): void {
  registered = tools;
}

export function imageTools(): ImageTools | null {
  return registered;
}
