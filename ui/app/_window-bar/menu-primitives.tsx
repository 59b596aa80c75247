"use client";
import { forwardRef, useRef, type ComponentPropsWithoutRef, type ElementRef, type ReactNode } from "react";
import * as DropdownMenu from "@radix-ui/react-dropdown-menu";
import { Button } from "@/kit/button";
import { cn } from "@/kit/cn";
import { rememberFocus, returnFocus } from "./menu-focus";

export interface BarMenuProps {
  trigger: ReactNode;
  size?: "icon";
  children: ReactNode;
  /** Open from the start: the user pressed the trigger before the menus' code was there. */
  defaultOpen?: boolean;
}

/** One of the bar's menus: a ghost button that opens its entries. */
export function BarMenu({ trigger, size, children, defaultOpen }: BarMenuProps) {
  const triggerRef = useRef<HTMLButtonElement>(null);
  return (
    <DropdownMenu.Root modal={false} defaultOpen={defaultOpen} onOpenChange={(open) => open && rememberFocus()}>
      <DropdownMenu.Trigger asChild>
        <Button ref={triggerRef} variant="ghost" size={size ?? "bar"}>
          {trigger}
        </Button>
      </DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content
          sideOffset={4}
          align="start"
          onCloseAutoFocus={(event) => returnFocus(triggerRef.current) && event.preventDefault()}
          className="z-50 min-w-[8rem] overflow-hidden border bg-nearly-black p-1 text-white shadow-md data-[state=open]:animate-in data-[state=closed]:animate-out data-[state=closed]:fade-out-0 data-[state=open]:fade-in-0 data-[state=closed]:zoom-out-95 data-[state=open]:zoom-in-95"
        >
          {children}
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}

export const BarMenuItem = forwardRef<ElementRef<typeof DropdownMenu.Item>, ComponentPropsWithoutRef<typeof DropdownMenu.Item> & { hint?: string }>(
  ({ className, hint, children, asChild, ...props }, ref) => (
    <DropdownMenu.Item
      ref={ref}
      asChild={asChild}
      className={cn(
        "relative flex cursor-default select-none items-center justify-between gap-4 px-2 py-1.5 text-sm outline-none transition-colors focus:bg-raspberry data-[disabled]:pointer-events-none data-[disabled]:opacity-50",
        className,
      )}
      {...props}
    >
      {asChild ? (
        children
      ) : (
        <>
          <span>{children}</span>
          {hint && <span className="text-xs text-muted-foreground">{hint}</span>}
        </>
      )}
    </DropdownMenu.Item>
  ),
);
BarMenuItem.displayName = "BarMenuItem";

export function BarMenuSeparator() {
  return <DropdownMenu.Separator className="my-1 h-px bg-muted" />;
}
