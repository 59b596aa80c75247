import { WorldPage } from "@/editors/packs/world-pack-page";

export default WorldPage;
