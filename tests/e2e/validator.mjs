// The public validator (@minecraft/creator-tools' "mct validate", offline) run on a packaged archive, as a
// black box: its own folder holds it with its own lock file (tests/validator).
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { existsSync, readdirSync, readFileSync, rmSync } from "node:fs";
import path from "node:path";
import { repoRoot } from "./driver.mjs";
import { tempFolder } from "../../ui/tests/support/temp-folder.mjs";

const mct = path.join(repoRoot, "tests", "validator", "node_modules", ".bin", "mct");

/** Why the validator cannot run here, or null when it can. */
export const validatorMissing = existsSync(mct) ? null : `the validator is not installed in tests/validator (npm ci there)`;

/** Its reports mark an error with this item type. */
const ERROR_ITEM = 3;

/**
 * Validates the archive with the main suite; answers its errors as "<check>:<index> <message>" lines, the
 * messages taken from its console output in report order.
 */
export async function validateArchive(archive, { exclude = [] } = {}) {
  const work = tempFolder("validate");
  // It writes its reports into a folder of its own making.
  const out = path.join(work, "report");
  try {
    const output = await new Promise((resolve, reject) => {
      const suite = exclude.length > 0 ? ["main", exclude.join(",")] : ["main"];
      execFile(mct, ["validate", ...suite, "--if", archive, "--offline", "-o", out], { cwd: work, timeout: 240000, maxBuffer: 64 << 20 }, (error, stdout, stderr) => {
        // It exits with a non-zero status when it finds errors; only a run without a report is a failure.
        if (error && error.killed) reject(error);
        else resolve(`${stdout}\n${stderr}`);
      });
    });
    const report = (existsSync(out) ? readdirSync(out) : []).find((name) => name.endsWith(".mcr.json"));
    if (!report) throw new Error(`the validator wrote no report: ${output.slice(-2000)}`);
    const items = JSON.parse(readFileSync(path.join(out, report), "utf8")).items ?? [];
    const messages = output
      .split("\n")
      // eslint-disable-next-line no-control-regex
      .map((line) => line.replace(/\x1b\[[0-9;]*m/g, ""))
      .filter((line) => line.startsWith("Error: ") && !line.startsWith("Error: Test Fail:"))
      .map((line) => line.slice("Error: ".length));
    return items.filter((item) => item.iTp === ERROR_ITEM).map((item, index) => `${item.gId}:${item.gIx} ${messages[index] ?? ""}`.trim());
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

/**
 * Errors the validator reports on every archive that come from its own strictness, not from our writers:
 * each with the reason it is not ours to mend. Everything else it reports fails the test.
 */
const VALIDATOR_STRICTNESS = {
  "CHKMANIF:101": "it asks every manifest for format version 2; a skin pack is written in format 1, the only one the community schema allows its skin_pack module in, and the game loads it",
  "BASEGAMEVER:100": "it reads the skin pack's manifest beside a world as a world template's and asks it for a base_game_version, which only a world template has",
  "CHKMANIF:105": "it reads the skin pack's manifest beside a world as a world template's and asks one of format version 2 for lock_template_options, which only a world template has",
  "UNKJSON:101": "it does not know skins.json, the file that lists a skin pack's skins",
  "CWI:101": "it looks for the world icon through a path it fails to build (its message prints the source of its own function); world_icon.jpeg stands in the world template",
};

/**
 * Fails the test on every error the validator reports on the archive but those of its own strictness and the
 * `findings` allowed by the caller (each with its reason); notes it when the validator is not installed.
 */
export async function assertValidates(t, archive, { exclude = [], findings = {} } = {}) {
  if (validatorMissing) return t.diagnostic(`not validated: ${validatorMissing}`);
  const errors = await validateArchive(archive, { exclude });
  const allowed = { ...VALIDATOR_STRICTNESS, ...findings };
  const ours = errors.filter((line) => !Object.hasOwn(allowed, line.split(" ")[0]));
  assert.deepEqual(ours, [], `the validator on ${archive}`);
}
