"use client";
import { forwardRef, useEffect, useState, useSyncExternalStore, type ComponentPropsWithoutRef, type ElementRef } from "react";
import { Button } from "@/kit/button";
import { rememberFocus } from "./menu-focus";
import type { BarMenuProps } from "./menu-primitives";

// The menus' primitives are not needed for the first frame: they load once it has been painted, or at the
// first press of a menu, and then take the plain triggers' places.
type MenuPrimitives = typeof import("./menu-primitives");

let primitives: MenuPrimitives | null = null;
let loading: Promise<void> | null = null;
const listeners = new Set<() => void>();

function loadMenus(): Promise<void> {
  loading ??= import("./menu-primitives").then((module) => {
    primitives = module;
    for (const listener of listeners) listener();
  });
  return loading;
}

function useMenuPrimitives(): MenuPrimitives | null {
  return useSyncExternalStore(
    (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    () => primitives,
    () => null,
  );
}

/** One of the bar's menus: a ghost button that opens its entries. */
export function BarMenu({ trigger, size, children }: Omit<BarMenuProps, "defaultOpen">) {
  const menus = useMenuPrimitives();
  const [pressed, setPressed] = useState(false);
  useEffect(() => {
    // After the first frame: two animation frames, the second one after a paint.
    const frame = requestAnimationFrame(() => requestAnimationFrame(() => void loadMenus()));
    return () => cancelAnimationFrame(frame);
  }, []);
  if (menus) {
    return (
      <menus.BarMenu trigger={trigger} size={size} defaultOpen={pressed}>
        {children}
      </menus.BarMenu>
    );
  }
  const press = () => {
    // Before the press moves the focus: the Edit entries act on the field the user was in.
    rememberFocus();
    setPressed(true);
    void loadMenus();
  };
  return (
    <Button
      variant="ghost"
      size={size ?? "bar"}
      aria-haspopup="menu"
      aria-expanded={false}
      onPointerDown={press}
      onKeyDown={(event) => ["Enter", " ", "ArrowDown"].includes(event.key) && press()}
    >
      {trigger}
    </Button>
  );
}

type ItemProps = ComponentPropsWithoutRef<MenuPrimitives["BarMenuItem"]>;

/** An entry; entries render only in an open menu, so the primitives are there by then. */
export const BarMenuItem = forwardRef<ElementRef<MenuPrimitives["BarMenuItem"]>, ItemProps>((props, ref) => {
  const menus = useMenuPrimitives();
  return menus ? <menus.BarMenuItem ref={ref} {...props} /> : null;
});
BarMenuItem.displayName = "BarMenuItem";

export function BarMenuSeparator() {
  const menus = useMenuPrimitives();
  return menus ? <menus.BarMenuSeparator /> : null;
}
