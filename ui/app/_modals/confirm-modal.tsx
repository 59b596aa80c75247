"use client";
import { Button, Modal } from "@/kit";
import { useTranslator } from "@/app-store";
import type { ConfirmModalFields } from "@/modals";
import { DialogBox, promptFrameClass } from "./dialog-box";

export interface ConfirmModalProps extends ConfirmModalFields {
  isOpen: boolean;
  onClose: () => void;
}

/** A yes-or-no prompt; every text is a dictionary key (a text that is no key shows as given). */
export function ConfirmModal({ isOpen, title, description, confirmText, closeText, onConfirm, onCancel, onClose }: ConfirmModalProps) {
  const t = useTranslator();
  return (
    <Modal isOpen={isOpen} onClose={onClose} title=" " size="xl" showCloseButton={false} className={`${promptFrameClass} w-[40vw]`}>
      <DialogBox title={t(title || "bw.areYouSure")} onClose={onClose} className="w-[40vw]">
        <p className="text-gray-200">{t(description)}</p>
        <div className="flex gap-4">
          <Button
            variant="night-skye"
            className="h-12 flex-1 hover:bg-raspberry"
            onClick={() => {
              onCancel?.();
              onClose();
            }}
          >
            {t(closeText)}
          </Button>
          <Button
            variant="raspberry"
            className="h-12 flex-1"
            onClick={() => {
              onConfirm?.();
              onClose();
            }}
          >
            {t(confirmText)}
          </Button>
        </div>
      </DialogBox>
    </Modal>
  );
}
