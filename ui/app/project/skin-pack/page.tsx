import { SkinPackPage } from "@/editors/skin-pack/skin-pack-page";

export default SkinPackPage;
