// Where the real sample content lies: beside the repository, never inside it.
import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";

/** The words a test on the samples carries in its name when it skips for want of them. */
export const SHARED_FIXTURES_ABSENT = "skipped: ../shared/fixtures is absent";

/** ui/tests/support → the repository's parent folder. */
export const SHARED_FIXTURES = fileURLToPath(new URL("../../../../shared/fixtures/", import.meta.url));
export const HAVE_SHARED_FIXTURES = existsSync(SHARED_FIXTURES);
