"use client";

import { useFormik } from "formik";
import { useEffect, useRef } from "react";
import { Button, cn, Input, InputField, TextArea } from "@/kit";
import { useAppStore, useTranslator } from "@/store/use-app-store";
import { useModals } from "@/modals";
import { getDefaultTextLanguage, withEveryText, type PackPart } from "@/store";
import { PackIconPicker } from "../packs/pack-icon-picker";
import { requestSave } from "../request-save";
import { FieldLabel, fieldClass } from "../field-label";
import { isPackagedVersion } from "@/packaging/versions";
import { formatVersion, storedVersion } from "../version-text";

interface TextureFields {
  rpName: string;
  rpDescription: string;
  rpVersion: string;
}

function fieldsOf(pack: PackPart | null): TextureFields {
  const text = getDefaultTextLanguage(pack);
  const version = pack?.manifest?.header?.version;
  return { rpName: text.packName ?? "", rpDescription: text.packDescription ?? "", rpVersion: formatVersion(version) };
}

/** The texture pack's name, description and version in every language, its load or delete action and its icon. */
export function TexturePackPage() {
  const t = useTranslator();
  const project = useAppStore((state) => state.project);
  const texturePack = project?.texturePack ?? null;
  const { openImportModal } = useModals();
  // The form only holds what the fields show: it has no rules and is never submitted.
  const form = useFormik<TextureFields>({ initialValues: fieldsOf(texturePack), onSubmit: () => undefined });
  const { resetForm } = form;
  // The pack the page itself last wrote; any other replacement (an import, a reset) reloads the fields.
  const written = useRef<PackPart | null>(texturePack);

  useEffect(() => {
    if (texturePack && texturePack !== written.current) {
      written.current = texturePack;
      resetForm({ values: fieldsOf(texturePack) });
    }
  }, [texturePack, resetForm]);

  if (!project || !texturePack) return null;
  const imported = texturePack.importType !== "UNKNOWN";
  const format = texturePack.manifest?.format_version;

  const write = (change: Partial<PackPart>) => {
    const { updateResourcePackProps } = useAppStore.getState();
    updateResourcePackProps(change, "TEXTURE_PACK");
    written.current = useAppStore.getState().project?.texturePack ?? null;
    requestSave("TexturePackPage");
  };

  const everyText = (change: { packName?: string; packDescription?: string }) => ({ texts: withEveryText(texturePack.texts ?? [], change) });

  const loadOrDelete = () => {
    if (!imported) return openImportModal("TEXTURE");
    useAppStore
      .getState()
      .resetTexture()
      .catch((error: unknown) => useAppStore.getState().addError("[editors] [resetTexture] → Couldn't delete the texture pack | ", error));
  };

  return (
    <div className="mx-auto flex w-full flex-col gap-3 md:w-[70%]">
      <Button variant="night-skye" className="h-9 w-full border-thin border-nearly-black" onClick={loadOrDelete}>
        {t(imported ? "bw.delete" : "bw.load")} {t("home.texturePack")}
      </Button>
      <div className={cn("grid grid-cols-2 gap-3 border-thin border-nearly-black p-3", imported ? "bg-night-skye" : "bg-cold-gray")}>
        <FieldLabel text={t("pack.world.rpMeta")} active={imported}>
          <InputField
            className={fieldClass(imported)}
            value={form.values.rpName}
            disabled={!imported}
            onChange={(event) => {
              void form.setFieldValue("rpName", event.target.value);
              write(everyText({ packName: event.target.value }));
            }}
          />
        </FieldLabel>
        <FieldLabel text={t("bw.version")} active={imported}>
          <Input
            className={fieldClass(imported)}
            value={form.values.rpVersion}
            disabled={!imported}
            aria-invalid={imported && !isPackagedVersion(storedVersion(form.values.rpVersion, format), format, "version")}
            onChange={(event) => {
              void form.setFieldValue("rpVersion", event.target.value);
              const version = storedVersion(event.target.value, format);
              write({ manifest: { ...texturePack.manifest, header: { ...texturePack.manifest.header, version } } });
            }}
          />
        </FieldLabel>
        <FieldLabel text={t("pack.world.packDescription")} active={imported} className="col-span-2">
          <TextArea
            rows={10}
            className={cn(fieldClass(imported), "h-auto resize-none py-1")}
            value={form.values.rpDescription}
            disabled={!imported}
            onChange={(event) => {
              void form.setFieldValue("rpDescription", event.target.value);
              write(everyText({ packDescription: event.target.value }));
            }}
          />
        </FieldLabel>
      </div>
      <PackIconPicker type="textureIcon" art={project.arts.textureIcon ?? null} />
    </div>
  );
}
