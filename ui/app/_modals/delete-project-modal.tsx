"use client";
import { useState } from "react";
import { Button, Modal } from "@/kit";
import { useAppStore, useTranslator } from "@/app-store";
import { DialogBox, promptFrameClass } from "./dialog-box";

export interface DeleteProjectModalProps {
  continueFunction?: () => void;
  onClose: () => void;
}

/** Offers to package the unfinished project before the caller's action goes on. */
export function DeleteProjectModal({ continueFunction, onClose }: DeleteProjectModalProps) {
  const t = useTranslator();
  const packaging = useAppStore((state) => state.packaging);
  const [saving, setSaving] = useState(false);

  const save = async () => {
    const { project, packageProject } = useAppStore.getState();
    if (!project || !packageProject) return;
    setSaving(true);
    try {
      await packageProject(true);
    } finally {
      setSaving(false);
    }
  };

  // The work tree may not be deleted under a packaging run.
  const busy = saving || packaging;
  return (
    <Modal isOpen onClose={onClose} title=" " size="xl" showCloseButton={false} className={promptFrameClass}>
      <DialogBox title={t("bw.areYouSure")} onClose={onClose} className="w-full max-w-xl">
        <p className="text-gray-200">{t("bw.saveUnfinishedProjectAlert")}</p>
        <div className="flex flex-col-reverse gap-4 sm:flex-row">
          <Button
            variant="night-skye"
            className="h-12 flex-1 hover:bg-raspberry"
            disabled={busy}
            onClick={() => {
              continueFunction?.();
              onClose();
            }}
          >
            {t("bw.continue")}
          </Button>
          <Button variant="raspberry" className="h-12 flex-1" disabled={busy} onClick={() => void save()}>
            {t("windowBar.files.save")}
          </Button>
        </div>
      </DialogBox>
    </Modal>
  );
}
