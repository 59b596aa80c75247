// The application's test hook: a page that finds the flag set before its script runs hands its store to
// the test. Page tests set the flag with an init script; the host sets it when started with the environment.

/** The init script that asks the page for its store. */
export const TEST_HOOKS_FLAG = "window.__KESTOVAR_TEST_HOOKS__ = true;";

/** The environment that makes the host set the flag in its window. */
export const TEST_HOOKS_ENV = { KESTOVAR_TEST_HOOKS: "1" };

/** An expression for the page: the application's store, or undefined before it exists or without the flag. */
export const APP_STORE = "window.__KESTOVAR_TEST_STORE__";
