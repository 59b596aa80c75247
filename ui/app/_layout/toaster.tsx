"use client";
import { useTheme } from "next-themes";
import { Toaster as Sonner, type ToasterProps } from "sonner";
import { CircleAlert, CircleCheck, OctagonX } from "lucide-react";

function ToastIcon({ className, children }: { className: string; children: React.ReactNode }) {
  return <span className={`flex h-6 w-6 items-center justify-center rounded-full text-white ${className}`}>{children}</span>;
}

const icons: ToasterProps["icons"] = {
  error: (
    <ToastIcon className="bg-destructive">
      <OctagonX className="h-4 w-4" />
    </ToastIcon>
  ),
  success: (
    <ToastIcon className="bg-green-600">
      <CircleCheck className="h-4 w-4" />
    </ToastIcon>
  ),
  warning: (
    <ToastIcon className="bg-warning">
      <CircleAlert className="h-4 w-4" />
    </ToastIcon>
  ),
  info: (
    <ToastIcon className="bg-ocean-blue">
      <CircleAlert className="h-4 w-4" />
    </ToastIcon>
  ),
};

/** Just below the window bar, over the page's heading, where no control sits. */
const PLACE: Pick<ToasterProps, "position" | "offset"> = { position: "top-center", offset: { top: "3rem" } };

/** The toast host; toasts with a fixed id replace the earlier toast of that id. */
export function Toaster(props: ToasterProps) {
  const { theme = "system" } = useTheme();
  return (
    <Sonner
      theme={theme as ToasterProps["theme"]}
      className="toaster group"
      // The library sets a system font of its own; toasts speak in the application's.
      style={{ fontFamily: "inherit" }}
      icons={icons}
      {...PLACE}
      toastOptions={{
        classNames: {
          toast: "group toast group-[.toaster]:bg-background group-[.toaster]:text-foreground group-[.toaster]:border-border group-[.toaster]:shadow-lg",
          description: "group-[.toast]:text-muted-foreground",
          actionButton: "group-[.toast]:bg-primary group-[.toast]:text-primary-foreground",
          cancelButton: "group-[.toast]:bg-muted group-[.toast]:text-muted-foreground",
        },
      }}
      {...props}
    />
  );
}
