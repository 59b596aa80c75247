// Analytics events to the product web service. Never fails towards its caller: every failure is
// logged and handed to the crash-report client, and the event is lost.
import { v4 as uuidv4 } from "uuid";
import { app, getDeviceUniqueId, os } from "@/host";
import { crashSdk } from "./crash-sdk";
import { LogManager } from "./log-manager";
import { productApiClient, productServiceIsOn } from "./product-service";

export const DEVICE_ID_STORAGE_KEY = "device_native_id";

export type AnalyticsValue = string | number | boolean;

/** The device identifier: stored, else the host's, else built from the system, else random. */
export async function getDeviceNativeId(): Promise<string> {
  try {
    const stored = localStorage.getItem(DEVICE_ID_STORAGE_KEY);
    if (stored) return stored;

    try {
      const answer = await getDeviceUniqueId();
      void LogManager.debug("[Analytics] Native ID from host:", answer);
      if (answer) {
        localStorage.setItem(DEVICE_ID_STORAGE_KEY, answer);
        void LogManager.debug("[Analytics] Stored Native ID in localStorage");
        return answer;
      }
      void LogManager.debug("[Analytics] The host answered an empty Native ID");
    } catch (error) {
      void LogManager.debug("[Analytics] Could not get the Native ID from the host", error);
    }

    const text = [os.platform(), os.arch(), await os.hostname(), os.version()].join("-");
    const built = `device-${btoa(text)}`;
    localStorage.setItem(DEVICE_ID_STORAGE_KEY, built);
    return built;
  } catch (error) {
    void LogManager.error("[Analytics] All device ID methods failed, using random UUID", error);
    const fallback = `fallback-${uuidv4()}`;
    localStorage.setItem(DEVICE_ID_STORAGE_KEY, fallback);
    return fallback;
  }
}

/** "<platform>-<arch>@<version>", such as "macos-x86_64@1.0.8". */
export async function getAnalyticsAppVersion(): Promise<string> {
  return `${os.platform()}-${os.arch()}@${await app.getVersion()}`;
}

export async function trackAnalytic(name: string, value: AnalyticsValue): Promise<void> {
  if (!productServiceIsOn()) return;
  const failure = `[Analytics] Failed to send '${name}' analytics`;
  try {
    const nativeId = await getDeviceNativeId();
    const appVersion = await getAnalyticsAppVersion();
    try {
      await productApiClient.post("/analytics", { name, value, nativeId, appVersion });
    } catch (error) {
      const { isAxiosError } = await import("axios");
      void LogManager.error(failure, isAxiosError(error) ? error.response?.data : undefined);
      throw error;
    }
  } catch (error) {
    void LogManager.error(failure, error);
    await crashSdk()
      .then((sentry) => sentry.captureException(error, { extra: { name, value } }))
      .catch(() => undefined);
  }
}

const analyticsHook = { track: trackAnalytic } as const;

/** For screens: `track` has the arguments and behaviour of `trackAnalytic` and never changes. */
export function useAnalytics(): { track: typeof trackAnalytic } {
  return analyticsHook;
}
