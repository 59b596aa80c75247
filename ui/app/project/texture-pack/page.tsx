import { TexturePackPage } from "@/editors/texture-pack/texture-pack-page";

export default TexturePackPage;
