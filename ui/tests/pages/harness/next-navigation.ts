// next/navigation outside Next: the harness has no app router, so routes are recorded for the tests.
const pushed: string[] = [];
Object.assign(window, { harnessRoutes: pushed });

const router = {
  push: (route: string) => void pushed.push(route),
  replace: (route: string) => void pushed.push(route),
  back: () => undefined,
  forward: () => undefined,
  refresh: () => undefined,
  prefetch: () => undefined,
};

export function useRouter() {
  return router;
}

export function usePathname(): string {
  return window.location.pathname;
}
