/**
 * The page's log and analytics.
 *
 *   LogManager.debug/info/warn/error(message, ...values): Promise<void>
 *       one line "[<UTC ISO time>] [<LEVEL>] <message> <values>" appended to "<local app data>/logs/<UTC date>.log",
 *       then handed to the host log; a line equal to one written less than 2000 ms before is dropped, and so is a
 *       call whose line (info/warn/error: same message; debug: same message and values) is still being written;
 *       error also hands the error to the crash-report client. Never rejects; callers need not wait.
 *   LogManager.formatMessage(message, values) / formatMessage   the line text without time and level
 *   LogManager.getTime(start, end) / getTime                    {hours, minutes, seconds, milliseconds}
 *   formatLogValue(value, depth?)                               one value as the log writes it
 *   createLogManager({captureException?})                       a manager with its own state (tests)
 *
 *   trackAnalytic(name, value): Promise<void>   POST {name, value, nativeId, appVersion} to "/analytics"; never rejects;
 *                                               sends nothing while the product service has no address
 *   useAnalytics(): {track}                     the same function, stable across renders
 *   getDeviceNativeId(), getAnalyticsAppVersion(), DEVICE_ID_STORAGE_KEY ("device_native_id")
 *   productApiClient, PRODUCT_SERVICE_URL        the product web service (NEXT_PUBLIC_PRODUCT_SERVICE_URL), 10 s time-out
 *   productServiceIsOn()                         false while that address is empty: the service is off
 */
export { LogManager, createLogManager, getTime, DEDUP_WINDOW, type LogLevel, type LogManagerApi, type ElapsedTime, type CaptureException } from "./log-manager";
export { formatLogValue, formatMessage } from "./format-log-value";
export { trackAnalytic, useAnalytics, getDeviceNativeId, getAnalyticsAppVersion, DEVICE_ID_STORAGE_KEY, type AnalyticsValue } from "./analytics";
export { productApiClient, productServiceIsOn, PRODUCT_SERVICE_URL, PRODUCT_SERVICE_TIMEOUT_MS } from "./product-service";
