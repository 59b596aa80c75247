import type { UnlistenFn } from "@/host";

/** Holds a host event subscription for an effect; the answer ends it, also before it has been made. */
export function endWithEffect(subscription: Promise<UnlistenFn>): () => void {
  let stop: UnlistenFn | null = null;
  let ended = false;
  void subscription.then((unlisten) => {
    if (ended) void unlisten();
    else stop = unlisten;
  });
  return () => {
    ended = true;
    void stop?.();
  };
}
