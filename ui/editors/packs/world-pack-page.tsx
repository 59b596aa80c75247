"use client";

import { useEffect, useLayoutEffect, useState } from "react";
import { cn } from "@/kit";
import { useAppStore } from "@/store/use-app-store";
import { requestSave } from "../request-save";
import { applyDefaultValues, latestGameVersion, withRenewedEngineVersions } from "./apply-default-values";
import { BehaviorPackPanel, ResourcePackPanel, WorldPackPanel } from "./pack-panels";

interface WorldPackPageProps {
  member: "worldPack" | "dynamicWorldPack";
}

/** The world pack's members with the game-version defaults laid over them. */
function withDefaults(member: WorldPackPageProps["member"]) {
  const { project, minecraftVersions } = useAppStore.getState();
  if (!project) return null;
  const pack = project[member];
  if (!pack) return null;
  return { project, merged: { ...pack, ...applyDefaultValues(project, latestGameVersion(minecraftVersions)) } };
}

/** The world and its behaviour and resource packs, side by side; every edit is written back and saved. */
function WorldPackPage({ member }: WorldPackPageProps) {
  const project = useAppStore((state) => state.project);
  const [changed, setChanged] = useState(false);
  const kind = member === "worldPack" ? "WORLD" : "DYNAMIC_WORLD";

  // Entering the page renews outdated engine versions in the store; the panels first show once it has, and
  // the versions are saved with the next edit.
  const [entered, setEntered] = useState(false);
  useLayoutEffect(() => {
    const { project: opened, minecraftVersions, setProject } = useAppStore.getState();
    const renewed = opened && withRenewedEngineVersions(opened, latestGameVersion(minecraftVersions));
    if (renewed && renewed !== opened) setProject(renewed);
    // eslint-disable-next-line react-hooks/set-state-in-effect -- the panels wait for the renewed versions
    setEntered(true);
  }, []);

  useEffect(() => {
    if (!changed) return;
    const written = withDefaults(member);
    if (written) {
      if (member === "worldPack") useAppStore.getState().updateWorldPackProps(written.merged);
      else useAppStore.getState().setProject({ ...written.project, dynamicWorldPack: written.merged });
      requestSave(member === "worldPack" ? "WorldPage" : "DynamicWorldPage");
    }
    // eslint-disable-next-line react-hooks/set-state-in-effect -- the edit is saved: the flag waits for the next one
    setChanged(false);
  }, [changed, member]);

  if (!entered || !project?.[member]) return null;
  return (
    <div className={cn("mx-auto grid h-[70vh] w-[90%] grid-cols-3 gap-4", member === "worldPack" && "overflow-hidden")}>
      <WorldPackPanel type={kind} setChanged={setChanged} />
      <BehaviorPackPanel type={kind} setChanged={setChanged} />
      <ResourcePackPanel type={kind} setChanged={setChanged} />
    </div>
  );
}

export function WorldPage() {
  return <WorldPackPage member="worldPack" />;
}

export function DynamicWorldPage() {
  return <WorldPackPage member="dynamicWorldPack" />;
}
