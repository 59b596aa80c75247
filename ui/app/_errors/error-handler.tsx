"use client";
import { useEffect, type ReactNode } from "react";
import { ErrorBoundary, type FallbackProps } from "react-error-boundary";
import { handleUIError } from "./report";

// Renders nothing: the area below the window bar stays empty until the restart.
function ErrorFallback({ error }: FallbackProps) {
  useEffect(() => handleUIError("[ErrorFallback] Render error", error), [error]);
  return null;
}

/** The boundary around the start-up gate and the pages: a render error is reported and restarts the application. */
export function ErrorHandler({ children }: { children: ReactNode }) {
  return (
    <ErrorBoundary FallbackComponent={ErrorFallback} onError={(error) => handleUIError("[ErrorHandler] Boundary caught", error, true)}>
      {children}
    </ErrorBoundary>
  );
}
