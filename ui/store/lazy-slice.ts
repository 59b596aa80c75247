// A slice whose code loads when first used. Its fields are in the store from the start; each action is a
// stand-in that loads the slice once and then runs the slice's own action, at once when it is there. The
// import, packaging and art code are large parts of the store, and the home page needs none of them.
// Every action of such a slice answers a promise, so a stand-in answers as the action does.
import type { AppGet, AppSet, SliceCreator } from "./slice-types";

type ActionKeys<T> = { [K in keyof T]: T[K] extends (...args: never[]) => unknown ? K : never }[keyof T];
type FieldKeys<T> = Exclude<keyof T, ActionKeys<T>>;

/** Makes the stand-in of the action `pick` takes from the loaded slice. */
export type Later<T> = <A extends unknown[], R>(pick: (slice: T) => (...args: A) => Promise<R>) => (...args: A) => Promise<R>;

export interface LazySliceParts<T, S> {
  load: () => Promise<SliceCreator<T, S>>;
  /** Every field with its value before the first action. */
  fields: Pick<T, FieldKeys<T>>;
  /** The stand-in of every action: one missing, or an action that does not answer a promise, does not compile. */
  actions: (later: Later<T>) => Pick<T, ActionKeys<T>>;
}

export interface LazySlice<T> {
  members: Pick<T, FieldKeys<T>> & Pick<T, ActionKeys<T>>;
  /** Loads the slice's code and makes its actions; once. */
  load: () => Promise<void>;
}

export function lazySlice<T extends object, S extends T>(set: AppSet<S>, get: AppGet<S>, parts: LazySliceParts<T, S>): LazySlice<T> {
  let loaded: T | null = null;
  let loading: Promise<T> | null = null;
  const load = (): Promise<T> =>
    (loading ??= parts.load().then((create) => {
      loaded = create(set, get);
      return loaded;
    }));
  const later: Later<T> =
    (pick) =>
    (...args) =>
      loaded ? pick(loaded)(...args) : load().then((slice) => pick(slice)(...args));
  return {
    members: { ...parts.fields, ...parts.actions(later) },
    load: () => load().then(() => undefined),
  };
}
