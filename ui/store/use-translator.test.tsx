// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { act } from "react";
import { cleanUp, render } from "@/tests/dom/render";
import { useAppStore } from "@/app-store";
import { useTranslator } from "./use-app-store";

function Title() {
  const t = useTranslator();
  return <h1>{t("home.title")}</h1>;
}

afterEach(cleanUp);

describe("useTranslator", () => {
  it("renders the component again in the language chosen", async () => {
    act(() => useAppStore.getState().changeMessages({ home: { title: "Start" } }));
    const { container } = await render(<Title />);
    expect(container.textContent).toBe("Start");
    await act(() => useAppStore.getState().changeMessages({ home: { title: "Démarrer" } }));
    expect(container.textContent).toBe("Démarrer");
  });
});
