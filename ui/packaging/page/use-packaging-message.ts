"use client";
import { useEffect, useState } from "react";
import { useAppStore } from "@/store/use-app-store";
import { familyMessages, GENERAL_MESSAGES, pickMessage } from "./progress-messages";

const FAMILY_MESSAGE_MS = 1500;

/**
 * The progress message to show: right after a run's metadata step one message of the pack
 * type's family, then the general messages, changing every 0.7 to 1.5 seconds.
 */
export function usePackagingMessage(packType: string | null | undefined) {
  const passedForPackaging = useAppStore((state) => state.passedForPackaging);
  const setPassedForPackaging = useAppStore((state) => state.setPassedForPackaging);
  const [currentMessage, setCurrentMessage] = useState("");

  useEffect(() => {
    let reset: ReturnType<typeof setTimeout> | undefined;
    const timer = setInterval(
      () => {
        if (passedForPackaging) {
          setCurrentMessage(pickMessage(familyMessages(packType)));
          reset = setTimeout(() => setPassedForPackaging(false), FAMILY_MESSAGE_MS);
        } else {
          setCurrentMessage(pickMessage(GENERAL_MESSAGES));
        }
      },
      700 + Math.random() * 800,
    );
    return () => {
      clearInterval(timer);
      clearTimeout(reset);
    };
  }, [passedForPackaging, packType, setPassedForPackaging]);

  return { currentMessage, setPassedForPackaging };
}
