// An update service on 127.0.0.1 whose package is large and made on the fly: the update test and the
// update-download benchmark watch the window while it downloads. The package's signature is from a key the
// application does not trust, so the download runs to its end and nothing is installed.
import { randomBytes } from "node:crypto";
import { startLoopbackServer } from "../../ui/tests/support/loopback-server.mjs";
import { makeSigningKey } from "./minisign.mjs";

const CHUNK = Buffer.alloc(64 * 1024, 0x5a);

/** Writes `count` bytes of the chunk, waiting whenever the socket's buffer is full. */
async function send(response, count) {
  for (let left = count; left > 0; left -= CHUNK.length) {
    const piece = left >= CHUNK.length ? CHUNK : CHUNK.subarray(0, left);
    if (!response.write(piece)) await new Promise((resolve) => response.once("drain", resolve));
  }
}

/**
 * Serves an update of `bytes` bytes. With `holdAt`, the body stops after that many bytes until `release()`;
 * `held` settles once it has stopped there.
 */
export async function startLargeUpdateServer({ bytes, holdAt = null }) {
  // Signed by a stranger: the updater must refuse it after the download.
  const signature = makeSigningKey().signatureOf(randomBytes(16));
  let release;
  const released = new Promise((resolve) => (release = resolve));
  let markHeld;
  const held = new Promise((resolve) => (markHeld = resolve));
  let url;
  const server = await startLoopbackServer((request, response) => {
    if (request.url.startsWith("/update/")) {
      response.writeHead(200, { "Content-Type": "application/json" });
      response.end(JSON.stringify({ version: "9.9.9", pub_date: "2026-12-01T00:00:00Z", url: `${url}/package`, signature }));
      return;
    }
    if (request.url !== "/package") {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Length": String(bytes) });
    void (async () => {
      const first = holdAt ?? bytes;
      await send(response, first);
      if (holdAt !== null) {
        markHeld();
        await released;
      }
      await send(response, bytes - first);
      response.end();
    })().catch(() => response.destroy());
  });
  url = server.url;
  return {
    url,
    held,
    release: () => release(),
    /** The environment that points the application at this service. */
    env: { KESTOVAR_UPDATE_URL: url, KESTOVAR_UPDATER_PUBKEY: makeSigningKey().pubkey },
    close: () => {
      release();
      return server.close();
    },
  };
}
