"use client";

import { useFormik } from "formik";
import { useCallback, useEffect, useRef, useState, type ChangeEvent, type MouseEvent } from "react";
import type { SkinViewer } from "skinview3d";
import { toast } from "sonner";
import { ALEX_SKIN, STEVE_SKIN } from "@/art";
import { Button, cn, InputField } from "@/kit";
import { useAppStore, useTranslator } from "@/store/use-app-store";
import { getDefaultTextLanguage, type Skin, type SkinPack } from "@/store";
import { isPlaceholderSkin } from "@/editors/skin-editor/skin-editor-slice";
import { ArmorLayerIcon, BodyLayerIcon, ExplodedIcon, TPoseIcon } from "../icons";
import { requestSave } from "../request-save";
import { skinImageAddress } from "../skin-image";
import { getWidth, SkinPoseController, SkinViewerCanvas } from "../skin-preview";
import { FieldLabel, fieldClass } from "../field-label";
import { formatVersion, storedVersion } from "../version-text";
import { addSkinFiles } from "./add-skin-files";
import { SkinListPanel } from "./skin-list-panel";
import { exceedsFreeSkins, reorderedSkinPack, validateSkinForm, type SkinFormValues } from "./skin-rules";
import { ToggleButton } from "./toggle-button";
import { TwoOptionSwitch } from "./two-option-switch";

// The field's message box stands just under a field of this height.
const FIELD = cn(fieldClass(true), "h-7 disabled:bg-warm-gray");

function Heading({ text }: { text: string }) {
  return <span className="text-xs font-bold text-white">{text}</span>;
}

const BACKGROUNDS = ["#FFFFFF", "#40B4D2", "#24326A", "#000000"];
const AFTER_ADDING_MS = 200;

const store = () => useAppStore.getState();

function packFields(pack: SkinPack, defaultName: string) {
  return {
    skinPackName: getDefaultTextLanguage(pack).packName || defaultName,
    skinPackVersion: formatVersion(pack.manifest?.header?.version),
  };
}

function skinFields(skin: Skin) {
  return { skinName: skin.name, model: skin.model, price: skin.price };
}

/** Publishes a change of the skin pack and saves it. */
function changeSkinPack(change: Partial<SkinPack>) {
  const project = store().project;
  if (!project?.skinPack) return;
  store().setProject({ ...project, skinPack: { ...project.skinPack, ...change } });
  requestSave("SkinPackPage");
}

/** The skins of the pack: the list, the 3-D preview with its poses, the pack's and the current skin's fields. */
export function SkinPackPage() {
  const t = useTranslator();
  const project = useAppStore((state) => state.project);
  const skin = useAppStore((state) => state.skin);
  const skinPack = project?.skinPack ?? null;

  const [pageLoaded, setPageLoaded] = useState(false);
  const loadedRef = useRef(false);
  const [skinViewer, setSkinViewer] = useState<SkinViewer | null>(null);
  const viewerRef = useRef<SkinViewer | null>(null);
  const [tpose, setTpose] = useState(false);
  const [exposed, setExposed] = useState(false);
  const [bodyLayer, setBodyLayer] = useState(true);
  const [armorLayer, setArmorLayer] = useState(true);
  // The page is also drawn once at build time, where there is no window.
  const [width, setWidth] = useState(() => (typeof window === "undefined" ? 0 : getWidth()));
  const [loading, setLoading] = useState(false);
  const skinListRef = useRef<HTMLDivElement | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);

  const form = useFormik<SkinFormValues>({
    initialValues: { ...skinFields(skin), ...(skinPack ? packFields(skinPack, t("pack.skin.defaultPackName")) : { skinPackName: "", skinPackVersion: "" }) },
    validate: (values) => validateSkinForm(values, loadedRef.current),
    onSubmit: () => undefined,
  });
  const { setValues, setFieldValue, validateForm } = form;

  const takeSkin = useCallback((shown: Skin) => void setValues((values) => ({ ...values, ...skinFields(shown) }), true), [setValues]);

  const keepViewer = useCallback((viewer: SkinViewer | null) => {
    viewerRef.current = viewer;
    setSkinViewer(viewer);
  }, []);

  /** Loads a skin into the preview, when there is one; a failed load is logged and the preview keeps its skin. */
  const showInPreview = useCallback(async (shown: Skin): Promise<boolean> => {
    const viewer = viewerRef.current;
    if (!viewer) return false;
    try {
      await viewer.loadSkin(skinImageAddress(shown), { model: shown.model });
      return true;
    } catch (error) {
      store().addError("[SkinPackPage] [loadSkin] → Couldn't show the skin | ", error);
      return false;
    }
  }, []);

  useEffect(() => {
    loadedRef.current = true;
    // eslint-disable-next-line react-hooks/set-state-in-effect -- the page shows once it is mounted in the browser
    setPageLoaded(true);
    const resize = () => setWidth(getWidth());
    window.addEventListener("resize", resize);
    const { skin: current, project: opened, updateSkin } = store();
    const first = opened?.skinPack?.skinList?.[0];
    if (isPlaceholderSkin(current) && first) {
      updateSkin(first);
      takeSkin(first);
    }
    return () => window.removeEventListener("resize", resize);
  }, [takeSkin]);

  const handleSkinClick = useCallback(
    (_event: MouseEvent | KeyboardEvent | null, chosen: Skin) => {
      if (viewerRef.current) {
        void showInPreview(chosen).then((shown) => {
          if (!shown) return;
          store().updateSkin(chosen);
          takeSkin(chosen);
        });
      }
      store().setEditingSkin(chosen);
      void validateForm();
    },
    [showInPreview, takeSkin, validateForm],
  );

  const renameSkin = useCallback(
    (event: ChangeEvent<HTMLInputElement>) => {
      const current = store().skin;
      if (isPlaceholderSkin(current)) return;
      const name = event.target.value;
      store().updateSkin({ ...current, name });
      void setFieldValue("skinName", name);
      requestSave("SkinPackPage");
    },
    [setFieldValue],
  );

  const reorderSkins = useCallback((from: number, to: number) => {
    const pack = store().project?.skinPack;
    if (!pack?.skinList || !pack.texts) return;
    changeSkinPack(reorderedSkinPack(pack, from, to));
    void store().refreshSkinsJson();
  }, []);

  if (!project || !skinPack) return null;
  const placeholder = isPlaceholderSkin(skin);
  const errorOf = (field: keyof SkinFormValues) => (pageLoaded && form.errors[field] ? t(form.errors[field]) : undefined);

  const chooseFiles = async (event: ChangeEvent<HTMLInputElement>) => {
    const files = Array.from(event.target.files ?? []);
    // The same files may be chosen again.
    event.target.value = "";
    if (files.length === 0) return;
    const added = await addSkinFiles(files, { setLoading, showSkin: async (shown) => void (await showInPreview(shown)) });
    if (added.length === 0) return;
    requestSave("SkinPackPage");
    setTimeout(() => {
      const list = store().project?.skinPack?.skinList ?? [];
      const last = list[list.length - 1];
      if (!last) return;
      void showInPreview(last);
      store().setEditingSkin(last);
      takeSkin(last);
    }, AFTER_ADDING_MS);
    setTimeout(() => void validateForm(), AFTER_ADDING_MS);
  };

  const deleteSkin = async () => {
    const current = store().skin;
    const index = skinPack.skinList.findIndex((entry) => entry.file_path === current.file_path);
    if (index < 0) return;
    await store().updateSkinFile(current, true);
    const list = store().project?.skinPack?.skinList ?? [];
    const next = list[index] ?? list[list.length - 1] ?? STEVE_SKIN;
    store().updateSkin(next);
    store().setEditingSkin(null);
    takeSkin(next);
    void showInPreview(next);
  };

  const chooseModel = (label: string) => {
    const model = label === t("pack.skin.alex") ? "slim" : "default";
    void setFieldValue("model", model);
    const current = store().skin;
    if (isPlaceholderSkin(current)) store().updateSkin(model === "slim" ? ALEX_SKIN : STEVE_SKIN);
    else store().updateSkin({ ...current, model });
  };

  const choosePrice = (label: string) => {
    const price = label === t("pack.skin.free") ? "free" : "paid";
    void setFieldValue("price", price);
    const current = store().skin;
    if (isPlaceholderSkin(current)) return;
    if (price === "free" && exceedsFreeSkins(store().project?.skinPack?.skinList ?? [], current)) {
      toast.error(t("pack.errors.exceededMaxFreeSkins"), { id: "exceeded-max-free-skins", closeButton: true });
      void setFieldValue("price", current.price);
      return;
    }
    store().updateSkin({ ...current, price });
  };

  const changePackName = (name: string) => {
    void setFieldValue("skinPackName", name);
    changeSkinPack({ texts: skinPack.texts.map((text) => ({ ...text, packName: name })) });
  };

  const changePackVersion = (typed: string) => {
    void setFieldValue("skinPackVersion", typed);
    const version = storedVersion(typed);
    changeSkinPack({ manifest: { ...skinPack.manifest, header: { ...skinPack.manifest.header, version } } });
  };

  return (
    <div className="flex w-full flex-col gap-3 px-4" data-testid="skin-pack-page">
      <div className="flex h-[65vh] justify-center gap-3">
        <section className="flex w-1/4 flex-col gap-2 border-thin border-nearly-black bg-night-skye p-2">
          <div className="min-h-0 flex-1">
            <SkinListPanel
              skinList={skinPack.skinList ?? []}
              skin={skin}
              skinListRef={skinListRef}
              handleSkinClick={handleSkinClick}
              onReorderSkins={reorderSkins}
              onChangeSkinName={renameSkin}
            />
          </div>
          <input ref={fileInput} id="skin-files" type="file" multiple accept="image/png, image/jpeg, image/jpg" className="hidden" onChange={(event) => void chooseFiles(event)} />
          <Button variant="raspberry" className="w-full border-thin border-nearly-black uppercase" onClick={() => fileInput.current?.click()}>
            {t("pack.skin.importSkins")}
          </Button>
        </section>

        <section className="relative flex w-[35%] items-center justify-center overflow-hidden border-thin border-nearly-black" style={{ background: "rgb(4, 8, 37)" }}>
          <SkinViewerCanvas width={width} setSkinViewer={keepViewer} />
          {loading && (
            <div className="absolute inset-0 flex items-center justify-center bg-black/50 text-lg font-bold text-white" role="status">
              {t("pack.skin.loadingSkin")}...
            </div>
          )}
        </section>
        <SkinPoseController skinViewer={skinViewer} skin={skin} tpose={tpose} exposed={exposed} bodyLayer={bodyLayer} armorLayer={armorLayer} />

        <section className="flex w-1/4 flex-col gap-2">
          <div className="flex flex-col gap-1 border-thin border-nearly-black bg-night-skye p-2">
            <FieldLabel text={t("pack.skin.packName")}>
              <InputField
                id="skinPackName"
                className={FIELD}
                value={form.values.skinPackName}
                error={errorOf("skinPackName")}
                onChange={(event) => changePackName(event.target.value)}
              />
            </FieldLabel>
            <FieldLabel text={t("pack.skin.packVersion")}>
              <InputField
                id="skinPackVersion"
                className={FIELD}
                value={form.values.skinPackVersion}
                error={errorOf("skinPackVersion")}
                onChange={(event) => changePackVersion(event.target.value)}
              />
            </FieldLabel>
          </div>
          <div className="flex flex-col gap-1 border-thin border-nearly-black bg-night-skye p-2">
            <FieldLabel text={t("pack.skin.characterName")}>
              <InputField id="skinName" className={FIELD} value={form.values.skinName} error={errorOf("skinName")} disabled={placeholder} onChange={renameSkin} />
            </FieldLabel>
            <Heading text={t("pack.skin.characterModel")} />
            <TwoOptionSwitch
              option1={t("pack.skin.steve")}
              option2={t("pack.skin.alex")}
              value={form.values.model === "default" ? t("pack.skin.steve") : t("pack.skin.alex")}
              onChange={chooseModel}
            />
            <Heading text={t("pack.skin.characterPrice")} />
            <TwoOptionSwitch
              option1={t("pack.skin.paid")}
              option2={t("pack.skin.free")}
              value={form.values.price === "free" ? t("pack.skin.free") : t("pack.skin.paid")}
              onChange={choosePrice}
            />
            <Button variant="raspberry" size="sm" className="mt-2 w-full border-thin border-nearly-black" disabled={placeholder} onClick={() => void deleteSkin()}>
              {t("pack.skin.deleteSkin")}
            </Button>
          </div>
          <div className="grid grid-cols-2 gap-2 border-thin border-nearly-black bg-night-skye p-2">
            <ToggleButton text={t("pack.skin.tPose")} icon={<TPoseIcon />} isActive={tpose} onChange={setTpose} disabled={exposed} />
            <ToggleButton text={t("pack.skin.exploded")} icon={<ExplodedIcon />} isActive={exposed} onChange={setExposed} disabled={!bodyLayer} />
            <ToggleButton text={t("pack.skin.bodyLayer")} icon={<BodyLayerIcon />} isActive={bodyLayer} onChange={setBodyLayer} disabled={exposed} />
            <ToggleButton text={t("pack.skin.armorLayer")} icon={<ArmorLayerIcon />} isActive={armorLayer} onChange={setArmorLayer} />
          </div>
        </section>
      </div>
      <div className="flex justify-center gap-2">
        {BACKGROUNDS.map((colour) => (
          <Button
            key={colour}
            variant="night-skye"
            size="icon"
            aria-label={`${t("pack.skin.background")} ${colour}`}
            className="h-8 w-8 border-thin"
            style={{ background: colour }}
            onClick={() => skinViewer && (skinViewer.background = colour)}
          />
        ))}
      </div>
    </div>
  );
}
