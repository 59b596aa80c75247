"use client";
import type { ReactNode } from "react";
import { StepsProvider, TipsProvider } from "@/app-store";
import { ErrorHandler } from "../_errors/error-handler";
import { ModalProvider } from "../_modals";
import { SettingsKeptAsideNotice } from "../_startup/settings-kept-aside-notice";
import { StartupGate } from "../_startup/startup-gate";
import WindowBar from "../_window-bar/window-bar";
import { FocusInView } from "./focus-in-view";
import { NextTheme } from "./next-theme";
import { Toaster } from "./toaster";

/**
 * The providers and fixed components around every page. The window bar, the dialogs and the toasts sit
 * outside the error boundary and the start-up gate, so they work before the gate opens.
 */
export function AppProviders({ children }: { children: ReactNode }) {
  return (
    <NextTheme>
      <ModalProvider>
        <WindowBar />
        <TipsProvider>
          <StepsProvider>
            <ErrorHandler>
              <StartupGate>{children}</StartupGate>
            </ErrorHandler>
            <Toaster duration={3000} />
            <FocusInView />
            <SettingsKeptAsideNotice />
          </StepsProvider>
        </TipsProvider>
      </ModalProvider>
    </NextTheme>
  );
}
