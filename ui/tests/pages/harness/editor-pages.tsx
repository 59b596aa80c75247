// The editor pages on the real store and the fake host bridge, inside the modal layer and with the
// toasts, steered from page tests through `window.harness`.
import { createRoot } from "react-dom/client";
import { toast } from "sonner";
import { ModalProvider } from "@/app/_modals";
import { useModals } from "@/modals";
import { Toaster } from "@/app/_layout/toaster";
import { AddonPage } from "@/editors/packs/addon-page";
import { DynamicWorldPage, WorldPage } from "@/editors/packs/world-pack-page";
import { SkinPackPage } from "@/editors/skin-pack/skin-pack-page";
import { TexturePackPage } from "@/editors/texture-pack/texture-pack-page";
import { TooltipProvider } from "@/kit";
import { FAKE_APP_DATA, installFakeBridge } from "@/host/fake-bridge";
import { useAppStore } from "@/app-store";
import * as templates from "@/store/model/templates";

const SESSION_UUID = "0b9f5a52-2d8e-4f4b-9a51-8d1e3f6c7a20";

function hostWindow() {
  const bridge = installFakeBridge({ sessionUuid: SESSION_UUID });
  bridge.fs.writeFile(
    `${FAKE_APP_DATA}/Sessions/${SESSION_UUID}/session.json`,
    JSON.stringify({ uuid: SESSION_UUID, date: "2026-12-16", changed: false, app_data_path: FAKE_APP_DATA }),
  );
  return bridge;
}

/** Hands the modal layer to the tests, which read what was opened. */
function ModalsProbe() {
  Object.assign(window, { modals: useModals() });
  return null;
}

const PAGES = { world: WorldPage, dynamic: DynamicWorldPage, addon: AddonPage, texture: TexturePackPage, skin: SkinPackPage };
const root = createRoot(document.getElementById("root")!);

const harness = {
  bridge: hostWindow(),
  /** A fresh host window after a test took it away. */
  reinstallBridge: () => {
    harness.bridge = hostWindow();
  },
  appData: FAKE_APP_DATA,
  store: useAppStore,
  templates,
  /** Loads the session and a language, as the start-up gate does. */
  start: async (language = "en") => {
    await useAppStore.getState().loadSession();
    await useAppStore.getState().changeLanguage(language, false);
  },
  show: (name: keyof typeof PAGES) => {
    const Page = PAGES[name];
    // The providers the application wraps its pages in: the import dialog the Load buttons open needs them.
    root.render(
      <TooltipProvider>
        <ModalProvider>
          <ModalsProbe />
          <main className="min-h-screen bg-background pt-4">
            <Page />
          </main>
          <Toaster duration={60000} />
        </ModalProvider>
      </TooltipProvider>,
    );
  },
  hide: () => root.render(null),
  dismissToasts: () => toast.dismiss(),
};

Object.assign(window, { harness });
