"use client";
import { useEffect } from "react";
import NextError from "next/error";
import { handleUIError } from "./_errors/report";

/** Replaces the document when an error escapes the root layout (the window bar, the dialogs, a provider). */
export default function GlobalError({ error }: { error: Error & { digest?: string } }) {
  useEffect(() => {
    console.error("[GlobalError] Caught error:", error);
    handleUIError("[GlobalError] Unhandled exception", error);
  }, [error]);
  return (
    <html lang="en">
      <body>
        <NextError statusCode={0} />
      </body>
    </html>
  );
}
