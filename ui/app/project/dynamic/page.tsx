import { DynamicWorldPage } from "@/editors/packs/world-pack-page";

export default DynamicWorldPage;
