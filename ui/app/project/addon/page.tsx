import { AddonPage } from "@/editors/packs/addon-page";

export default AddonPage;
