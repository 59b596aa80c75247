// An imported archive while it is analysed and its parts are read: its list of entries and the few small
// texts the analysis parses. Its content stays on disk; the host moves it.
import type { KeptArchive } from "@/store/model/types";
import type { ArchiveRefused } from "./archive-limits";

export interface ImportArchive {
  /** The archive file the host reads for this import: the chosen one, or the one it wrote with nested packs unpacked. */
  readonly path: string;
  /** Entry names in the archive's order, each once; folder entries are included and end with "/". */
  readonly names: readonly string[];
  /**
   * The text of a file entry, decoded as UTF-8; null when the archive has no file entry of that name.
   * A text larger than the cap, or an entry holding more than it declares, rejects and marks the
   * archive refused.
   */
  readText(name: string): Promise<string | null>;
  /** Set once a read found the archive unsafe; the analysis then fails with it. */
  readonly refusal: ArchiveRefused | null;
  /** The part's kept archive: the entries below `partPath` without those holding a `leftOut` text. */
  keptArchive(partPath: string, leftOut: readonly string[]): KeptArchive;
  /** Lets the archive go; it cannot be read afterwards. */
  close(): void;
}
