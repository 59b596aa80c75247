import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";
import SharedSamplesReporter from "./tests/support/shared-samples-reporter.mjs";

export default defineConfig({
  resolve: { alias: { "@": fileURLToPath(new URL("./", import.meta.url)) } },
  test: {
    include: ["**/*.test.ts", "**/*.test.tsx"],
    exclude: ["node_modules/**", "out/**", ".next/**", "tests/pages/**"],
    environment: "node",
    // Component tests load lazy chunks on first use; a busy machine must not turn that into a failure.
    testTimeout: 30000,
    // A run fails when a test on the real samples skips while they lie beside the repository.
    reporters: ["default", new SharedSamplesReporter(fileURLToPath(new URL("../../shared/fixtures/", import.meta.url)))],
  },
});
