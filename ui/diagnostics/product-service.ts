// The product web service (updates, changelog, analytics). Its base address is a build-time setting,
// which the host hands the page (a run may point it elsewhere); an empty address turns the service off.
import type { AxiosRequestConfig, AxiosResponse } from "axios";
import { injectedProductServiceUrl } from "@/host";

/** Requests give up after this long, so a hung service never holds a caller. */
export const PRODUCT_SERVICE_TIMEOUT_MS = 10_000;

export const PRODUCT_SERVICE_URL: string = injectedProductServiceUrl() ?? process.env.NEXT_PUBLIC_PRODUCT_SERVICE_URL ?? "";

interface ProductServiceDefaults {
  baseURL: string;
  timeout: number;
  headers: Record<string, string>;
}

/**
 * The client of the product web service; a status outside 200 to 299 is a failure. The HTTP library
 * loads with the first request: the service is never asked before the first frame.
 */
export const productApiClient = {
  defaults: { baseURL: PRODUCT_SERVICE_URL, timeout: PRODUCT_SERVICE_TIMEOUT_MS, headers: { "Content-Type": "application/json" } } as ProductServiceDefaults,

  async request<T>(config: AxiosRequestConfig): Promise<AxiosResponse<T>> {
    const { default: axios } = await import("axios");
    const { headers, ...defaults } = this.defaults;
    return axios.request<T>({ ...defaults, ...config, headers: { ...headers, ...(config.headers as Record<string, string> | undefined) } });
  },

  get<T>(url: string, config: AxiosRequestConfig = {}): Promise<AxiosResponse<T>> {
    return this.request<T>({ ...config, method: "get", url });
  },

  post<T>(url: string, data: unknown, config: AxiosRequestConfig = {}): Promise<AxiosResponse<T>> {
    return this.request<T>({ ...config, method: "post", url, data });
  },
};

/** False while the client has no address: then nothing is sent and nothing is reported as failed. */
export function productServiceIsOn(): boolean {
  return Boolean(productApiClient.defaults.baseURL);
}
