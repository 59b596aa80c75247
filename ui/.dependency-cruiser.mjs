// The layers of the page, checked by dependency-cruiser in `npm run lint`; a forbidden import fails it with the
// rule's name. The kit and the host bridge stand on packages alone, the store below the features, the features
// below the composition root and the routes. Type-only imports count: a type still ties the layers together.
// Tests and what only they use (fixtures, test support) may reach across, to build a whole store or a tree.
const TEST_CODE = ["\\.test\\.[cm]?[jt]sx?$", "^tests/", "(^|/)fixtures/", "-test-support\\.ts$"];
const PACKAGES = "^node_modules/";

// A feature imports only the features before it; the other way round would tie them in a loop.
const FEATURES = ["art", "packaging", "editors", "import"];

const featureOrder = FEATURES.slice(0, -1).map((feature, index) => ({
  name: "features-one-way",
  comment: `${feature} imports none of the features after it: ${FEATURES.slice(index + 1).join(", ")}`,
  severity: "error",
  from: { path: `^${feature}/` },
  to: { path: `^(${FEATURES.slice(index + 1).join("|")})/` },
}));

export default {
  forbidden: [
    {
      name: "kit-imports-no-app",
      comment: "the kit's components take what they show by props",
      severity: "error",
      from: { path: "^kit/" },
      to: { pathNot: ["^kit/", PACKAGES] },
    },
    {
      name: "host-imports-no-app",
      comment: "the bridge to the host knows nothing of the page; it reads the scripts the host injects",
      severity: "error",
      from: { path: "^host/" },
      to: { pathNot: ["^host/", PACKAGES, "^\\.\\./src/shell/scripts/"] },
    },
    {
      name: "store-imports-no-feature",
      comment: "features add their slices to the store, not the other way round",
      severity: "error",
      from: { path: "^store/" },
      to: { path: `^(${FEATURES.join("|")})/` },
    },
    {
      name: "features-import-no-app",
      comment: "the routes and the composition root mount the features; a feature reads the store through useAppStore",
      severity: "error",
      from: { path: `^(${FEATURES.join("|")})/` },
      to: { path: "^(app|app-store)/" },
    },
    ...featureOrder,
    {
      name: "no-cycles",
      severity: "error",
      from: {},
      to: { circular: true },
    },
    {
      name: "no-folder-cycles",
      severity: "error",
      scope: "folder",
      from: {},
      to: { circular: true },
    },
  ],
  options: {
    exclude: { path: [PACKAGES, "^out/", "^\\.next/", "^test-results/", ...TEST_CODE] },
    doNotFollow: { path: PACKAGES },
    tsPreCompilationDeps: true,
    tsConfig: { fileName: "tsconfig.json" },
    enhancedResolveOptions: { exportsFields: ["exports"], conditionNames: ["import", "require", "node", "default"] },
  },
};
