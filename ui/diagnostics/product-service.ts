// The product web service (updates, changelog, analytics). Its base address is a build-time setting;
// an empty address turns the service off.
import axios from "axios";

/** Requests give up after this long, so a hung service never holds a caller. */
export const PRODUCT_SERVICE_TIMEOUT_MS = 10_000;

export const PRODUCT_SERVICE_URL: string = process.env.NEXT_PUBLIC_PRODUCT_SERVICE_URL ?? "";

/** The client of the product web service; a status outside 200 to 299 is a failure. */
export const productApiClient = axios.create({
  baseURL: PRODUCT_SERVICE_URL,
  timeout: PRODUCT_SERVICE_TIMEOUT_MS,
  headers: { "Content-Type": "application/json" },
});

/** False while the client has no address: then nothing is sent and nothing is reported as failed. */
export function productServiceIsOn(): boolean {
  return Boolean(productApiClient.defaults.baseURL);
}
