import type { NextConfig } from "next";

// The host embeds the static export; every route is a folder with index.html and index.txt.
const nextConfig: NextConfig = {
  output: "export",
  trailingSlash: true,
  images: { unoptimized: true },
  productionBrowserSourceMaps: false,
};

export default nextConfig;
