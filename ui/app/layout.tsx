import type { Metadata, Viewport } from "next";
import "@fontsource-variable/catamaran";
import "./globals.css";
import { StoreStart } from "./store-start";

export const metadata: Metadata = {
  title: "Kestovar by Veltrane",
  description: "Package management and tracking solution",
};

export const viewport: Viewport = { width: "device-width", initialScale: 1 };

export default function RootLayout({ children }: { children: React.ReactNode }) {
  return (
    <html lang="en" className="dark">
      <body suppressHydrationWarning>
        <StoreStart />
        {children}
      </body>
    </html>
  );
}
