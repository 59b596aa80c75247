// Scripts imported as their text, as Vite and the page tests' bundles load "?raw".
declare module "*.js?raw" {
  const text: string;
  export default text;
}
