import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";

export default defineConfig({
  resolve: { alias: { "@": fileURLToPath(new URL("./", import.meta.url)) } },
  test: {
    include: ["**/*.test.ts", "**/*.test.tsx"],
    exclude: ["node_modules/**", "out/**", ".next/**", "tests/pages/**"],
    environment: "node",
    // Component tests load lazy chunks on first use; a busy machine must not turn that into a failure.
    testTimeout: 30000,
  },
});
