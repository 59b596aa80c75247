// The rotating messages of the package page, as dictionary keys.
import { PackType } from "@/store/model";

const keys = (group: string, names: string[]) => names.map((name) => `pack.${group}.${name}`);

export const GENERAL_MESSAGES = keys("progressMessages", [
  "packing_with_love",
  "organizing_files",
  "convincing_bits",
  "reminding_files_who_is_boss",
  "ensuring_nothing_explodes",
  "shaking_off_digital_dust",
  "applying_magic",
  "pushing_pixels",
  "giving_files_some_love",
  "making_things_look_easy",
  "merging_creativity_and_code",
  "keeping_bugs_away",
  "having_a_coffee_break",
  "asking_redstone_for_help",
  "ensuring_compatibility",
  "following_the_manual",
  "loading_fun",
  "arranging_zeros_and_ones",
  "packing_like_theres_no_tomorrow",
  "hoping_nothing_breaks",
  "preparing_the_magic",
  "turning_ideas_into_reality",
  "reassuring_the_files",
  "shaping_creativity",
  "preventing_errors_from_escaping",
  "injecting_digital_creativity",
  "cooking_files_to_perfection",
  "optimizing_for_better_experience",
  "teaching_files_to_work_together",
  "establishing_code_connections",
  "diving_into_a_sea_of_data",
]);

const WORLD = keys("packagingWorldPackMessages", ["explore_new_worlds", "create_new_horizons", "craft_your_own_legend", "unlock_hidden_secrets", "adventure_is_waiting"]);
const SKIN = keys("packagingSkinPackMessages", ["express_your_style", "choose_your_look", "transform_your_avatar", "show_your_creativity", "personalize_your_journey"]);
const RESOURCE = keys("packagingResourcePackMessages", [
  "enhance_your_experience",
  "bring_worlds_to_life",
  "transform_gameplay",
  "detail_in_every_pixel",
  "design_the_ultimate_world",
]);
const MASHUP = keys("packagingMashupMessages", ["create_the_ultimate_combo", "unite_creativity", "redefine_your_world", "merge_the_best_elements", "mashup_magic"]);
const ADDON = keys("packagingAddonMessages", [
  "creating_new_experiences",
  "unlock_endless_possibilities",
  "expand_your_world",
  "customize_your_gameplay",
  "bring_your_ideas_to_life",
]);

const FAMILY: Readonly<Record<string, string[]>> = {
  [PackType.WORLD]: WORLD,
  [PackType.WORLD_SKIN]: WORLD,
  [PackType.WORLD_TEXTURE]: WORLD,
  [PackType.DYNAMIC_WORLD]: WORLD,
  [PackType.DYNAMIC_WORLD_SKIN]: WORLD,
  [PackType.DYNAMIC_WORLD_TEXTURE]: WORLD,
  [PackType.SKIN]: SKIN,
  [PackType.TEXTURE_PACK]: RESOURCE,
  [PackType.TEXTURE_SKIN]: RESOURCE,
  [PackType.MASHUP]: MASHUP,
  [PackType.ADD_ON]: ADDON,
};

/** The messages of a pack type's family; the general ones for any other type. */
export function familyMessages(packType: string | null | undefined): string[] {
  return (packType && FAMILY[packType]) || GENERAL_MESSAGES;
}

export function pickMessage(list: readonly string[], random = Math.random): string {
  return list[Math.floor(random() * list.length)];
}
