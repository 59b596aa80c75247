// "?raw" imports, which give a file's text, for the tests' own bundles of page code (Vite, which runs
// the unit tests, loads them itself).
import { readFileSync } from "node:fs";

export const rawImports = {
  name: "raw-imports",
  load(id) {
    if (!id.endsWith("?raw")) return null;
    return `export default ${JSON.stringify(readFileSync(id.slice(0, -"?raw".length), "utf8"))};`;
  },
};
