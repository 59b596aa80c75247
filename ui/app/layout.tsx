import type { Metadata, Viewport } from "next";
import "./globals.css";
import { AppProviders } from "./_layout/app-providers";
import { fontClasses } from "./_layout/fonts";

export const metadata: Metadata = {
  title: "Kestovar by Veltrane",
  description: "Package management and tracking solution",
};

export const viewport: Viewport = { width: "device-width", initialScale: 1 };

export default function RootLayout({ children }: { children: React.ReactNode }) {
  return (
    <html lang="en">
      <body className={fontClasses} suppressHydrationWarning>
        <AppProviders>{children}</AppProviders>
      </body>
    </html>
  );
}
