// A slice whose code loads when first used. Its fields are in the store from the start; each action is a
// stand-in that loads the slice, puts the slice's own actions in its place and runs the real one. The
// import, packaging and art code are large parts of the store, and the home page needs none of them.
import type { AppGet, AppSet, SliceCreator } from "./slice-types";

type ActionKeys<T> = { [K in keyof T]: T[K] extends (...args: never[]) => unknown ? K : never }[keyof T];
type FieldKeys<T> = Exclude<keyof T, ActionKeys<T>>;

export interface LazySliceParts<T, S> {
  load: () => Promise<SliceCreator<T, S>>;
  /** Every field with its value before the first action. */
  fields: Pick<T, FieldKeys<T>>;
  /** Every action of the slice: a slice that gains an action without it here does not compile. */
  actions: Record<ActionKeys<T>, true>;
}

export interface LazySlice<T> {
  members: T;
  /** Loads the slice's code and puts its actions in the store; once. */
  load: () => Promise<void>;
}

export function lazySlice<T extends object, S extends T>(set: AppSet<S>, get: AppGet<S>, parts: LazySliceParts<T, S>): LazySlice<T> {
  let loading: Promise<T> | null = null;
  const load = (): Promise<T> =>
    (loading ??= parts.load().then((create) => {
      const slice = create(set, get);
      const actions = Object.fromEntries(Object.keys(parts.actions).map((name) => [name, slice[name as keyof T]]));
      set(actions as Partial<T> as Partial<S>);
      return slice;
    }));
  const standIns = Object.fromEntries(
    Object.keys(parts.actions).map((name) => [
      name,
      // Before the code is there even a plain setter answers with a promise; the callers of those run
      // inside the slice's own code or its dialog, which load it first.
      (...args: unknown[]) => load().then((slice) => (slice[name as keyof T] as (...a: unknown[]) => unknown)(...args)),
    ]),
  );
  return {
    members: { ...parts.fields, ...standIns } as T,
    load: () => load().then(() => undefined),
  };
}
