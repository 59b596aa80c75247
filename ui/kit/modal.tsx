"use client";
import { forwardRef, type ComponentPropsWithoutRef, type ElementRef, type ReactNode } from "react";
import * as DialogPrimitive from "@radix-ui/react-dialog";
import { X } from "lucide-react";
import { Button } from "./button";
import { cn } from "./cn";

export type ModalSize = "sm" | "md" | "lg" | "xl" | "2xl" | "full";

const SIZE_CLASS: Record<ModalSize, string> = {
  sm: "max-w-md",
  md: "max-w-lg",
  lg: "max-w-2xl",
  xl: "max-w-4xl",
  "2xl": "max-w-6xl",
  full: "max-w-[calc(100vw-2rem)]",
};

const DialogOverlay = forwardRef<ElementRef<typeof DialogPrimitive.Overlay>, ComponentPropsWithoutRef<typeof DialogPrimitive.Overlay>>(({ className, ...props }, ref) => (
  <DialogPrimitive.Overlay
    ref={ref}
    className={cn(
      "fixed inset-0 z-50 bg-black/30 data-[state=open]:animate-in data-[state=closed]:animate-out data-[state=closed]:fade-out-0 data-[state=open]:fade-in-0 duration-150",
      className,
    )}
    {...props}
  />
));
DialogOverlay.displayName = "DialogOverlay";

const DialogContent = forwardRef<ElementRef<typeof DialogPrimitive.Content>, ComponentPropsWithoutRef<typeof DialogPrimitive.Content>>(({ className, children, ...props }, ref) => (
  <DialogPrimitive.Portal>
    <DialogOverlay />
    <DialogPrimitive.Content
      ref={ref}
      aria-describedby={undefined}
      className={cn(
        "fixed left-[50%] top-[50%] z-50 grid max-h-[90vh] w-full translate-x-[-50%] translate-y-[-50%] gap-4 border bg-background p-6 shadow-lg duration-200 data-[state=open]:animate-in data-[state=closed]:animate-out data-[state=closed]:fade-out-0 data-[state=open]:fade-in-0 data-[state=closed]:zoom-out-95 data-[state=open]:zoom-in-95 data-[state=closed]:slide-out-to-top-[48%] data-[state=open]:slide-in-from-top-[48%]",
        className,
      )}
      {...props}
    >
      {children}
    </DialogPrimitive.Content>
  </DialogPrimitive.Portal>
));
DialogContent.displayName = "DialogContent";

export interface ModalProps {
  isOpen: boolean;
  onClose: () => void;
  title?: string;
  children?: ReactNode;
  size?: ModalSize;
  className?: string;
  showCloseButton?: boolean;
  closeOnClickOutside?: boolean;
}

/** The dialog frame. A title of one blank hides the header, so the dialog can draw its own. */
export const Modal = forwardRef<ElementRef<typeof DialogPrimitive.Content>, ModalProps>(
  ({ isOpen, onClose, title, children, size = "md", className, showCloseButton = true, closeOnClickOutside = true }, ref) => {
    const showHeader = title !== " " && (title !== undefined || showCloseButton);
    return (
      <DialogPrimitive.Root
        open={isOpen}
        onOpenChange={(open) => {
          if (!open && closeOnClickOutside) onClose();
        }}
      >
        <DialogOverlay />
        <DialogContent ref={ref} className={cn(SIZE_CLASS[size], className)}>
          {showHeader ? (
            <div className="flex flex-col space-y-1.5 text-center sm:text-left">
              <DialogPrimitive.Title className="text-lg font-semibold leading-none tracking-tight">{title}</DialogPrimitive.Title>
              {showCloseButton && (
                <Button variant="ghost" size="icon" className="absolute right-4 top-4" onClick={onClose}>
                  <X className="h-4 w-4" />
                </Button>
              )}
            </div>
          ) : (
            // The dialog keeps a (hidden) title for assistive technology.
            <DialogPrimitive.Title className="sr-only">{title}</DialogPrimitive.Title>
          )}
          {children}
        </DialogContent>
      </DialogPrimitive.Root>
    );
  },
);
Modal.displayName = "Modal";
