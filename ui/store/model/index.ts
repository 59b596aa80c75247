export * from "./types";
export * from "./templates";
export * from "./pack-type";
export * from "./routes";
export * from "./naming";
