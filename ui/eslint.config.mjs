// Lint for the web UI: typescript-eslint's recommended rules and the React hooks rules. The tests run it
// with `--max-warnings 0` (`npm run lint`). Type-aware rules are left out: they take minutes on this tree.
// Layout is Prettier's: eslint-config-prettier turns off the rules it would contradict.
import js from "@eslint/js";
import prettier from "eslint-config-prettier";
import reactHooks from "eslint-plugin-react-hooks";
import { defineConfig, globalIgnores } from "eslint/config";
import globals from "globals";
import tseslint from "typescript-eslint";

export default defineConfig([
  globalIgnores(["out/", ".next/", "node_modules/", "test-results/", "next-env.d.ts"]),
  {
    files: ["**/*.{ts,tsx,mts,mjs}"],
    extends: [js.configs.recommended, tseslint.configs.recommended, reactHooks.configs.flat.recommended, prettier],
    languageOptions: {
      globals: { ...globals.browser, ...globals.node },
    },
    linterOptions: { reportUnusedDisableDirectives: "error" },
    rules: {
      // A leading underscore names a parameter a signature needs; a rest sibling drops the named keys.
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", ignoreRestSiblings: true }],
    },
  },
  {
    // Callbacks of page.evaluate run in the page, where the harnesses put these on window.
    files: ["tests/pages/**/*.mjs", "bench/**/*.mjs"],
    languageOptions: {
      globals: { kv: "readonly", harness: "readonly" },
    },
  },
]);
