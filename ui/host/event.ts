// Event plugin: listening for host events. The handler receives {event, id, payload}.
import { viaHost } from "./bridge";

export type EventTarget = { kind: "Any" } | { kind: "Window"; label: string } | { kind: "AnyLabel"; label: string };

export interface HostEvent<T> {
  event: string;
  id: number;
  payload: T;
}

export type UnlistenFn = () => Promise<void>;

export interface ListenOptions {
  target?: EventTarget;
}

/** Subscribes to a host event (from any target by default); answers the function that ends the subscription. */
export function listen<T>(event: string, handler: (event: HostEvent<T>) => void, options: ListenOptions = {}): Promise<UnlistenFn> {
  return viaHost((api) => api.event.listen(event, handler, options));
}
