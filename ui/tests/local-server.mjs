// A small HTTP server on 127.0.0.1 that plays an outside service in the tests and records what it receives.
import { createServer } from "node:http";

/** An answer that is never sent: the request hangs until the server closes. */
export const HANG = Symbol("hang");

/**
 * Starts the server. `handle(request)` answers each request ({method, url, headers, body}, the body as a
 * Buffer) with {status, headers, body}, with null for a 404, or with HANG.
 */
export async function startLocalServer(handle) {
  const requests = [];
  const server = createServer((request, response) => {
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
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    requests,
    close: () => {
      server.closeAllConnections();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}
