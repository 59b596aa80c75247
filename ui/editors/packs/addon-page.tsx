"use client";

import { useEffect, useState } from "react";
import { useAppStore } from "@/store/use-app-store";
import { requestSave } from "../request-save";
import { BehaviorPackPanel, ResourcePackPanel } from "./pack-panels";

/** The add-on's behaviour and resource packs; every edit is written back and saved. */
export function AddonPage() {
  const [changed, setChanged] = useState(false);

  useEffect(() => {
    if (!changed) return;
    const { project, updateResourcePackProps, updateBehaviorPackProps } = useAppStore.getState();
    if (project) {
      const { resourcePack, behaviorPack } = project.addonPack ?? {};
      if (resourcePack) updateResourcePackProps(resourcePack, "ADDON");
      if (behaviorPack) updateBehaviorPackProps(behaviorPack, "ADDON");
      requestSave("AddonPage");
    }
    // eslint-disable-next-line react-hooks/set-state-in-effect -- the edit is saved: the flag waits for the next one
    setChanged(false);
  }, [changed]);

  return (
    <div className="mx-auto grid h-[70vh] w-[90%] grid-cols-2 gap-4">
      <BehaviorPackPanel type="ADDON" setChanged={setChanged} />
      <ResourcePackPanel type="ADDON" setChanged={setChanged} />
    </div>
  );
}
