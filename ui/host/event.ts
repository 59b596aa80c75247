// Event plugin: listening for host events. The handler receives {event, id, payload}.
import { viaHost } from "./bridge";
import type { HostEvent, ListenOptions, UnlistenFn } from "./globals";

export type { EventTarget, HostEvent, ListenOptions, UnlistenFn } from "./globals";

/** Subscribes to a host event (from any target by default); answers the function that ends the subscription. */
export function listen<T>(event: string, handler: (event: HostEvent<T>) => void, options: ListenOptions = {}): Promise<UnlistenFn> {
  return viaHost((api) => api.event.listen(event, handler, options));
}
