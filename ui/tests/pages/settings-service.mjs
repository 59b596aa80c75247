// A product web service on 127.0.0.1 for the pages: release notes and analytics, answered across origins
// as the real service must answer the page.
import { startLoopbackServer } from "../support/loopback-server.mjs";

const CORS = {
  "Access-Control-Allow-Origin": "*",
  "Access-Control-Allow-Headers": "Content-Type",
  "Access-Control-Allow-Methods": "GET, POST",
};

export async function startProductService(changelogs = []) {
  const analytics = [];
  const server = await startLoopbackServer((request, response) => {
    let body = "";
    request.on("data", (chunk) => (body += chunk));
    request.on("end", () => {
      if (request.method === "OPTIONS") return response.writeHead(204, CORS).end();
      if (request.url === "/update/changelog") {
        return response.writeHead(200, { ...CORS, "Content-Type": "application/json" }).end(JSON.stringify(changelogs));
      }
      if (request.url === "/analytics" && request.method === "POST") {
        analytics.push(JSON.parse(body));
        return response.writeHead(200, { ...CORS, "Content-Type": "application/json" }).end("{}");
      }
      response.writeHead(404, CORS).end();
    });
  });
  return { url: server.url, analytics, close: server.close };
}

/** Release notes like the service's: one too old to show, one of the running version, one with references. */
export const SAMPLE_CHANGELOGS = [
  {
    name: "Kestovar 1.0.8",
    tag_name: "v1.0.8",
    published_at: "2024-03-02T10:00:00Z",
    body:
      "## What's new\n- Settings dialog with a changelog :tada:\n- Faster packaging ([a1b2c3d](https://example.com/commit/a1b2c3d)) [#42](https://example.com/pull/42)\n" +
      "- See [the guide](https://example.com/guide) ![diagram](https://example.com/d.png)\n\n| Area | Change |\n|---|---|\n| Skins | 128 px |\n\n" +
      "## Contributors\n- @someone\n\nThanks for reading! <img src=x onerror=alert(1)>",
  },
  {
    name: "Kestovar 1.1.0 beta",
    tag_name: "v1.1.0-beta.2",
    published_at: "2024-05-01T08:00:00Z",
    body: "- [x] Import of folders\n- [ ] ~~Cloud sync~~",
  },
  { name: "Kestovar 0.9", tag_name: "v0.9.0", published_at: "2023-05-20T00:00:29Z", body: "Too old to show" },
];
