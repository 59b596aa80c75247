import type { NextConfig } from "next";
import { readFileSync } from "node:fs";
import path from "node:path";

// One set of service addresses for the host and the page (the host's CMake build reads the same file).
const addresses = JSON.parse(readFileSync(path.join(__dirname, "../config/service-addresses.json"), "utf8")) as {
  productServiceUrl: string;
  uuidServiceUrl: string;
  gameVersionsUrl: string;
};

// The host embeds the static export; every route is a folder with index.html and index.txt.
const nextConfig: NextConfig = {
  output: "export",
  trailingSlash: true,
  images: { unoptimized: true },
  productionBrowserSourceMaps: false,
  env: {
    NEXT_PUBLIC_PRODUCT_SERVICE_URL: addresses.productServiceUrl,
    NEXT_PUBLIC_UUID_SERVICE_URL: addresses.uuidServiceUrl,
    NEXT_PUBLIC_GAME_VERSIONS_URL: addresses.gameVersionsUrl,
  },
};

export default nextConfig;
