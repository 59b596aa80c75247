// A stand-in for the product web service on 127.0.0.1, for tests.
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { productApiClient } from "@/diagnostics";

export interface LocalService {
  changelogStatus: number;
  changelogBody: unknown;
  analytics: Array<{ name: string; value: unknown }>;
  close: () => Promise<void>;
}

/** Starts the service and points the product client at it. */
export async function startLocalService(): Promise<LocalService> {
  const service: LocalService = {
    changelogStatus: 200,
    changelogBody: [],
    analytics: [],
    close: async () => {},
  };
  const server: Server = createServer((request, response) => {
    let body = "";
    request.on("data", (chunk) => (body += chunk));
    request.on("end", () => {
      if (request.url === "/analytics" && request.method === "POST") {
        service.analytics.push(JSON.parse(body));
        response.writeHead(200, { "Content-Type": "application/json" }).end("{}");
      } else if (request.url === "/update/changelog") {
        response.writeHead(service.changelogStatus, { "Content-Type": "application/json" });
        response.end(JSON.stringify(service.changelogBody));
      } else {
        response.writeHead(404).end();
      }
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const previous = productApiClient.defaults.baseURL;
  productApiClient.defaults.baseURL = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  service.close = () =>
    new Promise<void>((resolve) => {
      productApiClient.defaults.baseURL = previous;
      server.close(() => resolve());
    });
  return service;
}
