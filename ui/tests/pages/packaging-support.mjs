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
 * The one place where the submission differs from the community schemas by design: manifest uuids
 * are version 1, as the UUID service hands them out, where the schemas accept only version 4. The
 * schemas' uuid patterns are widened to versions 1 and 4; everything else is checked as they stand.
 */
function acceptVersionOneUuids(node) {
  if (Array.isArray(node)) return node.map(acceptVersionOneUuids);
  if (!node || typeof node !== "object") return node;
  return Object.fromEntries(
    Object.entries(node).map(([key, value]) =>
      key === "pattern" && typeof value === "string" && value.includes(UUID_V4)
        ? [key, value.replace(UUID_V4, "[14][0-9a-f]{3}-[89ab]")]
        : [key, acceptVersionOneUuids(value)],
    ),
  );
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
      validators.set(file, ajv.compile(acceptVersionOneUuids(schema)));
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
