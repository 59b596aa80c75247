import type { Config } from "tailwindcss";
import animate from "tailwindcss-animate";
import { THEME_ANIMATIONS, THEME_BORDER_WIDTHS, THEME_COLOURS, THEME_RADII } from "./kit/theme-tokens";

const config: Config = {
  // Dark utilities follow the system's colour scheme; the theme class switches the colour tokens.
  darkMode: "media",
  content: ["./app/**/*.{ts,tsx}", "./kit/**/*.{ts,tsx}", "./art/**/*.{ts,tsx}", "./import/**/*.{ts,tsx}", "./packaging/**/*.{ts,tsx}", "./editors/**/*.{ts,tsx}"],
  theme: {
    extend: {
      colors: THEME_COLOURS,
      borderRadius: THEME_RADII,
      borderWidth: THEME_BORDER_WIDTHS,
      keyframes: {
        "mouse-effect": {
          "0%": { transform: "rotate(0deg)" },
          "20%": { transform: "rotate(-10deg)" },
          "40%": { transform: "rotate(10deg)" },
          "60%": { transform: "rotate(-5deg)" },
          "80%": { transform: "rotate(5deg)" },
          "100%": { transform: "rotate(0deg)" },
        },
      },
      animation: THEME_ANIMATIONS,
    },
  },
  plugins: [animate],
};

export default config;
