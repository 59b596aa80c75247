// A stand-in for the product web service on 127.0.0.1, for tests.
import { productApiClient } from "@/diagnostics";
import { startLocalServer } from "./support/loopback-server.mjs";

export interface LocalService {
  changelogStatus: number;
  changelogBody: unknown;
  analytics: Array<{ name: string; value: unknown }>;
  close: () => Promise<void>;
}

/** Starts the service and points the product client at it. */
export async function startLocalService(): Promise<LocalService> {
  const service: LocalService = { changelogStatus: 200, changelogBody: [], analytics: [], close: async () => {} };
  const server = await startLocalServer((request) => {
    if (request.url === "/analytics" && request.method === "POST") {
      service.analytics.push(JSON.parse(request.body.toString()));
      return { body: "{}" };
    }
    if (request.url === "/update/changelog") return { status: service.changelogStatus, body: JSON.stringify(service.changelogBody) };
    return null;
  });
  const previous = productApiClient.defaults.baseURL;
  productApiClient.defaults.baseURL = server.url;
  service.close = async () => {
    productApiClient.defaults.baseURL = previous;
    await server.close();
  };
  return service;
}
