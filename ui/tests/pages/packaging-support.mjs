// Shared by the packaging tests: the harness entry and the community schemas of the submission files.
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import Ajv from "ajv";

const here = path.dirname(fileURLToPath(import.meta.url));
export const packagingEntry = path.join(here, "harness", "packaging-entry.ts");
export const schemaFolder = path.resolve(here, "../../../../shared/fixtures/schemas");

const SCHEMA_OF = [
  [/(^|\/)manifest\.json$/, "general_manifest.json"],
  [/(^|\/)skins\.json$/, "skinpacks_skins.json"],
  [/(^|\/)texts\/languages\.json$/, "language_languages.json"],
  [/(^|\/)world_(behavior|resource)_packs\.json$/, "general_world_x_packs.json"],
];

const UUID_V4 = "4[0-9a-f]{3}-[89ab]";

/**
 * Where the submission differs from the community schemas by design, the schemas are widened, and
 * only there; everything else is checked as they stand:
 * - uuids: version 1 where the application makes them (as the UUID service hands them out), and an
 *   imported pack keeps its creator's own, of any version; the schemas accept only version 4;
 * - versions: an imported pack keeps its own version, also one starting with 0, which the game
 *   takes and the schemas refuse.
 */
function widened(node) {
  if (Array.isArray(node)) return node.map(widened);
  if (!node || typeof node !== "object") return node;
  const copy = Object.fromEntries(Object.entries(node).map(([key, value]) => [key, widened(value)]));
  if (typeof copy.pattern === "string" && copy.pattern.includes(UUID_V4)) copy.pattern = copy.pattern.replace(UUID_V4, "[0-9a-f]{4}-[0-9a-f]");
  if (copy.title === "Version Numbering" && Array.isArray(copy.items) && copy.items[0]?.minimum === 1) copy.items[0] = { ...copy.items[0], minimum: 0 };
  return copy;
}

/** The schemas, or a checker that says why it checks nothing when the shared fixtures are absent. */
export async function submissionSchemas() {
  if (!existsSync(schemaFolder)) {
    console.log(`# the community schemas are not in ${schemaFolder}: schema checks skipped`);
    return { check: () => {} };
  }
  const ajv = new Ajv({ strict: false, allErrors: true, validateFormats: false, unicodeRegExp: false });
  const validators = new Map();
  for (const [, file] of SCHEMA_OF) {
    if (!validators.has(file)) {
      const schema = JSON.parse(readFileSync(path.join(schemaFolder, file), "utf8"));
      validators.set(file, ajv.compile(widened(schema)));
    }
  }
  return {
    check(file, json) {
      const schema = SCHEMA_OF.find(([pattern]) => pattern.test(file))?.[1];
      if (!schema) return;
      const validate = validators.get(schema);
      validate(json);
      if (validate.errors) throw new Error(`${file} does not meet ${schema}: ${JSON.stringify(validate.errors, null, 2)}`);
    },
  };
}
