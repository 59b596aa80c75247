"use client";
import { useEffect, useState } from "react";
import { app, hasHostBridge } from "@/host";
import { useAppStore, useTranslator } from "@/app-store";

const beforeFirstDash = (uuid: string) => uuid.split("-")[0];

/** The session id, the project id and the application version, at the bottom of the settings dialog. */
export function StatusFooter() {
  const project = useAppStore((state) => state.project);
  const sessionUUID = useAppStore((state) => state.sessionUUID);
  const t = useTranslator();
  const [version, setVersion] = useState("");

  useEffect(() => {
    if (hasHostBridge()) void app.getVersion().then(setVersion);
  }, []);

  return (
    <div className="pointer-events-none flex w-full items-center justify-between border-t-thin border-nearly-black bg-artic-skye p-4 text-white">
      <div>
        <p>
          {sessionUUID && (
            <>
              {t("settings.sessionID")}
              <span className="ml-1 font-bold">{beforeFirstDash(sessionUUID)}</span>
            </>
          )}
        </p>
        <p>
          {project?.uuid && (
            <>
              {t("settings.projectID")}
              <span className="ml-1 font-bold">{beforeFirstDash(project.uuid)}</span>
            </>
          )}
        </p>
      </div>
      <p>v{version}</p>
    </div>
  );
}
