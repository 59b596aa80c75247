// Event plugin: listening for host events. The handler receives {event, id, payload}.
import { invoke, transformCallback } from "./bridge";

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

/** Subscribes to a host event; answers the function that ends the subscription. */
export async function listen<T>(
  event: string,
  handler: (event: HostEvent<T>) => void,
  options: ListenOptions = {},
): Promise<UnlistenFn> {
  const target = options.target ?? { kind: "Any" };
  const eventId = await invoke<number>("plugin:event|listen", {
    event,
    target,
    handler: transformCallback(handler),
  });
  let listening = true;
  return async () => {
    if (!listening) return;
    listening = false;
    await invoke<void>("plugin:event|unlisten", { event, eventId });
  };
}
