"use client";

import { Button, cn, Input, SelectInput, TextArea } from "@/kit";
import { useAppStore, useTranslator } from "@/store/use-app-store";
import { useModals } from "@/modals";
import { getDefaultTextLanguage, type ImportKind, type ManifestHeader, type PackPart, type Project, type TextTarget } from "@/store";
import type { ResetWorldKind } from "@/store/slice-types";
import { FieldLabel, fieldClass } from "../field-label";
import { useVersionText } from "../use-version-text";
import { formatVersion } from "../version-text";
import { PackIconPicker } from "./pack-icon-picker";
import { isPartImported, shownPack, versionMessageKey, warnsOnEngineVersion, type IconSlot, type PanelKind } from "./pack-rules";

export interface PanelProps {
  /** The page's changed flag: set after every edit, so that the page writes the pack back and saves. */
  setChanged?: (changed: boolean) => void;
  type: PanelKind;
}

/** What tells the world, behaviour-pack and resource-pack panels apart. */
export interface PartPanelConfig {
  member: "world" | "behaviorPack" | "resourcePack";
  title: string;
  nameLabel: string;
  engineMember: "base_game_version" | "min_engine_version";
  iconSlot: IconSlot;
  isDefault?: boolean;
  textTarget: (kind: PanelKind) => TextTarget;
  resetKind: (kind: PanelKind) => ResetWorldKind;
  importKind: (project: Project) => ImportKind;
  showsPlaceholder: (project: Project, imported: boolean) => boolean;
  /** Whether a typed version is written into this header. */
  takesVersion: (header: ManifestHeader) => boolean;
}

/** The text that name and description edits change: the part's default language. */
function editedText(part: PackPart | undefined) {
  return part?.texts?.[part.defaultLangIndex] ?? getDefaultTextLanguage(part);
}

/** One pack part's load or delete action, its four fields and its icon. */
export function PartPanel({ config, type, setChanged }: PanelProps & { config: PartPanelConfig }) {
  const t = useTranslator();
  const project = useAppStore((state) => state.project);
  const gameVersions = useAppStore((state) => state.minecraftVersions);
  const updateTextName = useAppStore((state) => state.updateTextName);
  const updateTextDescription = useAppStore((state) => state.updateTextDescription);
  const updateManifestHeader = useAppStore((state) => state.updateManifestHeader);
  const resetWorld = useAppStore((state) => state.resetWorld);
  const addError = useAppStore((state) => state.addError);
  const { openImportModal } = useModals();

  const part = project ? shownPack(project, type)?.[config.member] : undefined;
  const header = part?.manifest?.header;
  const reportEdit = () => setChanged?.(true);
  const manifestFormat = part?.manifest?.format_version;
  const version = useVersionText(
    header?.version,
    (typed) => {
      if (header && config.takesVersion(header)) updateManifestHeader(config.textTarget(type), { version: typed });
      reportEdit();
    },
    { formatVersion: manifestFormat, member: "version" },
  );
  const engineVersion = useVersionText(
    header?.[config.engineMember],
    (typed) => {
      if (header && header[config.engineMember] !== undefined) updateManifestHeader(config.textTarget(type), { [config.engineMember]: typed });
      reportEdit();
    },
    { formatVersion: manifestFormat, member: config.engineMember },
  );

  if (!project) return null;
  const imported = isPartImported(part);
  const text = editedText(part);
  const options = gameVersions.map((entry) => entry.value);
  const storedEngineVersion = header?.[config.engineMember];
  const shownEngineVersion = imported ? engineVersion.text : formatVersion(storedEngineVersion);
  const engineVersionField = imported ? engineVersion.text : "";
  const warns = warnsOnEngineVersion(storedEngineVersion, shownEngineVersion, options, config.member === "world" ? "world" : "pack");

  const loadOrDelete = () => {
    if (!imported) return openImportModal(config.importKind(project));
    resetWorld(config.resetKind(type)).catch((error: unknown) => addError(`[editors] [resetWorld] → Couldn't delete the ${config.member} | `, error));
  };

  return (
    <section className="flex min-h-0 flex-col gap-2" data-testid={`${config.member}-panel`}>
      <Button variant="night-skye" className="h-9 w-full border-thin border-nearly-black" onClick={loadOrDelete}>
        {t(imported ? "bw.delete" : "bw.load")} {t(config.title)}
      </Button>
      <div className={cn("grid grid-cols-2 gap-x-3 gap-y-1.5 border-thin border-nearly-black p-2", imported ? "bg-night-skye" : "bg-cold-gray")}>
        <FieldLabel text={t(config.nameLabel)} active={imported} className="col-span-2">
          <Input
            className={fieldClass(imported)}
            value={imported ? text.packName : ""}
            disabled={!imported}
            onChange={(event) => {
              updateTextName(config.textTarget(type), event.target.value);
              reportEdit();
            }}
          />
        </FieldLabel>
        <FieldLabel text={t("bw.version")} active={imported}>
          <Input
            className={fieldClass(imported)}
            value={imported ? version.text : ""}
            disabled={!imported}
            aria-invalid={imported && !version.valid}
            onChange={(event) => version.change(event.target.value)}
          />
        </FieldLabel>
        <FieldLabel text={t("pack.world.minEngineVersion")} active={imported}>
          <SelectInput
            options={options}
            value={engineVersionField}
            onChange={engineVersion.change}
            disabled={!imported}
            danger={warns}
            isVersionInput
            warning={t(versionMessageKey(engineVersionField))}
          />
        </FieldLabel>
        <FieldLabel text={t("pack.world.packDescription")} active={imported} className="col-span-2 pt-2">
          <TextArea
            rows={10}
            className={cn(fieldClass(imported), "h-auto resize-none py-1 text-xs leading-4")}
            value={imported ? text.packDescription : ""}
            placeholder={config.showsPlaceholder(project, imported) ? t("pack.world.madeBy") : undefined}
            disabled={!imported}
            onChange={(event) => {
              updateTextDescription(config.textTarget(type), event.target.value);
              reportEdit();
            }}
          />
        </FieldLabel>
      </div>
      <PackIconPicker type={config.iconSlot} art={project.arts[config.iconSlot]} isDefault={config.isDefault} typePack={type} />
    </section>
  );
}
