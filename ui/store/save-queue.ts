// One queue per file the store writes. The editors save after every keystroke, so saves overlap:
// a save asked for while one runs is folded into one more save, which takes the newest state when
// it starts. Writes of one file never run side by side, and the last write holds the last state.

export interface SaveQueue {
  /** Settles when a write that started after this request has ended; rejects with its failure. */
  request(): Promise<void>;
  /** Settles once no write runs or waits. */
  idle(): Promise<void>;
}

const ignore = () => undefined;

export function createSaveQueue(write: () => Promise<void>): SaveQueue {
  let running: Promise<void> | null = null;
  let waiting: Promise<void> | null = null;

  const start = (): Promise<void> => {
    const current = Promise.resolve().then(write);
    running = current;
    const clear = () => {
      if (running === current) running = null;
    };
    current.then(clear, clear);
    return current;
  };

  return {
    request() {
      if (waiting) return waiting;
      if (!running) return start();
      waiting = running.then(ignore, ignore).then(() => {
        waiting = null;
        return start();
      });
      return waiting;
    },
    async idle() {
      for (let pending = waiting ?? running; pending; pending = waiting ?? running) await pending.catch(ignore);
    },
  };
}
