// The build-time values that Next.js writes into the page, for the tests' own bundles of page code.
// Every service is off unless a test names an address of its own.
export function pageDefines(overrides = {}) {
  const values = {
    NODE_ENV: "production",
    NEXT_PUBLIC_PRODUCT_SERVICE_URL: "",
    NEXT_PUBLIC_GAME_VERSIONS_URL: "",
    NEXT_PUBLIC_UUID_SERVICE_URL: "",
    NEXT_PUBLIC_SENTRY_DSN: "",
    ...overrides,
  };
  return Object.fromEntries(Object.entries(values).map(([name, value]) => [`process.env.${name}`, JSON.stringify(value)]));
}
