// Serves the static export on 127.0.0.1 with the host's lookup: path, path.html, path/index.html, index.html.
import { readFile, stat } from "node:fs/promises";
import path from "node:path";
import { startLoopbackServer } from "../support/loopback-server.mjs";

const types = {
  ".html": "text/html; charset=utf-8",
  ".txt": "text/plain; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".woff2": "font/woff2",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".ico": "image/x-icon",
};

async function isFile(file) {
  try {
    return (await stat(file)).isFile();
  } catch {
    return false;
  }
}

export async function serveExport(root) {
  return startLoopbackServer(async (request, response) => {
    let route = decodeURIComponent(request.url.split(/[?#]/)[0]).replace(/\/$/, "").replace(/^\//, "") || "index.html";
    route = path.posix.normalize("/" + route).slice(1);
    let file = null;
    for (const candidate of [route, route + ".html", route + "/index.html", "index.html"]) {
      if (await isFile(path.join(root, candidate))) {
        file = path.join(root, candidate);
        break;
      }
    }
    response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
    response.end(await readFile(file));
  });
}
