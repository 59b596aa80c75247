// A small HTTP server on 127.0.0.1 that plays an outside service and records what it receives.
import { createServer } from "node:http";

export async function startLocalServer(handle) {
  const requests = [];
  const server = createServer((request, response) => {
    const chunks = [];
    request.on("data", (chunk) => chunks.push(chunk));
    request.on("end", () => {
      const record = { method: request.method, url: request.url, headers: request.headers, body: Buffer.concat(chunks) };
      requests.push(record);
      const answer = handle(record) ?? { status: 404, body: "" };
      response.writeHead(answer.status ?? 200, answer.headers ?? { "Content-Type": "application/json" });
      response.end(answer.body ?? "");
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    requests,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
