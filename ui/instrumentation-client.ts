// Runs once at page start, before the first render.
import { setUpCrashReporting, startNavigationTrace } from "@/app/_errors/crash-setup";

void setUpCrashReporting();

export function onRouterTransitionStart(href: string, navigationType: string): void {
  startNavigationTrace(href, navigationType);
}
