import type { Config } from "tailwindcss";
import animate from "tailwindcss-animate";

const token = (name: string) => `hsl(var(--${name}))`;

const config: Config = {
  // Dark utilities follow the system's colour scheme; the theme class switches the colour tokens.
  darkMode: "media",
  content: ["./app/**/*.{ts,tsx}", "./kit/**/*.{ts,tsx}", "./art/**/*.{ts,tsx}", "./import/**/*.{ts,tsx}", "./packaging/**/*.{ts,tsx}", "./editors/**/*.{ts,tsx}"],
  theme: {
    extend: {
      colors: {
        border: token("border"),
        input: token("input"),
        ring: token("ring"),
        background: token("background"),
        foreground: token("foreground"),
        primary: { DEFAULT: token("primary"), foreground: token("primary-foreground") },
        secondary: { DEFAULT: token("secondary"), foreground: token("secondary-foreground") },
        destructive: { DEFAULT: token("destructive"), foreground: token("destructive-foreground") },
        muted: { DEFAULT: token("muted"), foreground: token("muted-foreground") },
        accent: { DEFAULT: token("accent"), foreground: token("accent-foreground") },
        popover: { DEFAULT: token("popover"), foreground: token("popover-foreground") },
        card: { DEFAULT: token("card"), foreground: token("card-foreground") },
        white: token("white"),
        raspberry: token("raspberry"),
        gray: token("gray"),
        warning: token("warning"),
        "artic-skye": "#3e4e91",
        "berry-blue": "#2a64b0",
        "cold-gray": "#35383e",
        "inactive-gray": "#b4b7ca",
        "nearly-black": "#0c1624",
        "night-skye": "#24326a",
        "h-night-skye": "#2d3c75",
        "ocean-blue": "#40b4d2",
        "warm-gray": "#6f717e",
        "yolk-yellow": "#dfae25",
        "skin-1": "#87BE84",
        "world-1": "#FFA5C2",
        "dynamicWorld-1": "#7463E3",
        "texture-1": "#FDD37B",
        "mashup-1": "#3EAFCD",
      },
      borderRadius: { lg: "var(--radius)", md: "var(--radius)", sm: "var(--radius)", window: "10px" },
      borderWidth: { thin: "4px", container: "10px" },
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
      animation: { "mouse-effect": "mouse-effect 1s ease-out infinite" },
    },
  },
  plugins: [animate],
};

export default config;
