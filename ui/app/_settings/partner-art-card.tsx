"use client";
import { useRef } from "react";
import { toast } from "sonner";
import { convertPsdToJpeg } from "@/art";
import { Button } from "@/kit";
import { useAppStore, useTranslator } from "@/app-store";

const INVALID_FORMAT = "project.views.art.errors.imageInvalidFormat";

/** The file to store as the default partner art: a PNG or JPEG as chosen, a Photoshop document flattened. */
async function partnerArtFile(file: File): Promise<File | null> {
  if (file.name.split(".").pop()?.toLowerCase() === "psd") return convertPsdToJpeg(file, 0.9).catch(() => null);
  return file.type === "image/png" || file.type === "image/jpeg" ? file : null;
}

export async function chooseDefaultPartnerArt(file: File | undefined): Promise<void> {
  if (!file) return;
  const { t, uploadDefaultPartnerArt } = useAppStore.getState();
  const chosen = await partnerArtFile(file);
  if (!chosen) {
    toast.error(t(INVALID_FORMAT), { id: INVALID_FORMAT });
    return;
  }
  const result = await uploadDefaultPartnerArt(chosen);
  if (!result.success) {
    toast.error(t(result.message, { correctSize: result.correctSize ?? "", fileName: result.fileName ?? "" }), { id: result.message });
  }
}

/** The partner art new projects start with: its preview and Delete Image, or Select Image. */
export function PartnerArtCard() {
  const t = useTranslator();
  const art = useAppStore((state) => state.defaultPartnerArt);
  const deleteDefaultPartnerArt = useAppStore((state) => state.deleteDefaultPartnerArt);
  const picker = useRef<HTMLInputElement>(null);

  return (
    <div className="flex flex-col gap-3">
      <h3 className="text-lg font-bold">
        {t("settings.defaultPartnerArt")} <span className="text-sm font-normal text-zinc-400">(1920 x 1080)</span>
      </h3>
      {art ? (
        <div className="flex w-full max-w-[270px] flex-col gap-2">
          <img src={art.url_blob_path} alt="Key Art" draggable={false} className="aspect-video max-h-[150px] w-full max-w-[270px] object-cover" />
          <Button variant="night-skye" className="w-full border-thin border-nearly-black hover:bg-red-600 active:bg-red-800" onClick={() => void deleteDefaultPartnerArt()}>
            {t("settings.deleteImage")}
          </Button>
        </div>
      ) : (
        <>
          <Button variant="night-skye" className="w-full max-w-[20em] border-[6px]" onClick={() => picker.current?.click()}>
            {t("settings.selectImage")}
          </Button>
          {/* Photoshop documents are offered too: they are flattened on the way in. */}
          <input
            ref={picker}
            type="file"
            hidden
            accept="image/png, image/jpeg, image/jpg, .psd"
            onChange={(event) => {
              const file = event.target.files?.[0];
              event.target.value = "";
              void chooseDefaultPartnerArt(file);
            }}
          />
        </>
      )}
    </div>
  );
}
