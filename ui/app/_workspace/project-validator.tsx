"use client";
import { useEffect, type ReactNode } from "react";
import { useRouter } from "next/navigation";
import { toast } from "sonner";
import { useAppStore } from "@/app-store";
import { AppRoutes } from "@/store";
import { isLeavingProjectOnPurpose, mountGuard } from "./leaving-project";

/** Renders the project page only while a project with a part is open; otherwise sends the user home. */
export function ProjectValidator({ children }: { children: ReactNode }) {
  const router = useRouter();
  const project = useAppStore((state) => state.project);
  const editing = useAppStore((state) => state.isEditing());

  useEffect(mountGuard, []);

  useEffect(() => {
    if (project && editing) return;
    if (!isLeavingProjectOnPurpose()) {
      const { t, addError } = useAppStore.getState();
      toast.error(t("pack.errors.noPack"), { id: "not-editing-pack", closeButton: true });
      addError("[ProjectValidator] [useEffect] → No project found to edit");
    }
    router.replace(AppRoutes.HOME);
  }, [project, editing, router]);

  return project && editing ? <>{children}</> : null;
}
