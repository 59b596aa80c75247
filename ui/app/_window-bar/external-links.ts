// The outside pages the Help menu and the menu ids open; their hosts are this build's choice.
export const REPORT_BUG_URL = "https://help.veltrane.com/kb/kestovar/";
export const DISCORD_URL = "https://discord.com/invite/brisolet/";
export const REPOSITORY_URL = "https://github.com/VeltraneStudios/KestovarByVeltrane";
