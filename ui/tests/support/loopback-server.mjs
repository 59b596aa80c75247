// HTTP servers on 127.0.0.1 that play outside services and peers in the tests: the page tests, the Vitest
// suites and the application tests all start theirs here.
import { createServer as createHttpServer } from "node:http";
import { createServer as createTcpServer } from "node:net";

/** An answer that is never sent: the request hangs until the server closes. */
export const HANG = Symbol("hang");

/**
 * Starts a server whose `listener(request, response)` answers every request as node:http's would.
 * `close()` also ends the connections still open, so a hanging answer cannot hold it.
 */
export async function startLoopbackServer(listener) {
  const server = createHttpServer(listener);
  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", resolve);
  });
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}`,
    port,
    server,
    close: () => {
      server.closeAllConnections();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}

/**
 * Starts a server that records each request. `handle(request)` answers it ({method, url, headers, body}, the
 * body as a Buffer) with {status, headers, body}, with null for a 404, or with HANG.
 */
export async function startLocalServer(handle) {
  const requests = [];
  const server = await startLoopbackServer((request, response) => {
    const chunks = [];
    request.on("data", (chunk) => chunks.push(chunk));
    request.on("end", () => {
      const record = { method: request.method, url: request.url, headers: request.headers, body: Buffer.concat(chunks) };
      requests.push(record);
      const answer = handle(record) ?? { status: 404, body: "" };
      if (answer === HANG) return;
      response.writeHead(answer.status ?? 200, answer.headers ?? { "Content-Type": "application/json" });
      response.end(answer.body ?? "");
    });
  });
  return { url: server.url, requests, close: server.close };
}

/** A port on 127.0.0.1 that was free a moment ago: for a program that must listen on it itself, or for one nobody answers. */
export function freeLoopbackPort() {
  return new Promise((resolve, reject) => {
    const server = createTcpServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}
