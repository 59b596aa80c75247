// The theme's own names and values, read by Tailwind's configuration and by the class joiner, so that
// both know the same colours and sizes.
const variable = (name: string) => `hsl(var(--${name}))`;

export const THEME_COLOURS = {
  border: variable("border"),
  input: variable("input"),
  ring: variable("ring"),
  background: variable("background"),
  foreground: variable("foreground"),
  primary: { DEFAULT: variable("primary"), foreground: variable("primary-foreground") },
  secondary: { DEFAULT: variable("secondary"), foreground: variable("secondary-foreground") },
  destructive: { DEFAULT: variable("destructive"), foreground: variable("destructive-foreground") },
  muted: { DEFAULT: variable("muted"), foreground: variable("muted-foreground") },
  accent: { DEFAULT: variable("accent"), foreground: variable("accent-foreground") },
  popover: { DEFAULT: variable("popover"), foreground: variable("popover-foreground") },
  card: { DEFAULT: variable("card"), foreground: variable("card-foreground") },
  white: variable("white"),
  raspberry: variable("raspberry"),
  gray: variable("gray"),
  warning: variable("warning"),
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
} as const;

export const THEME_BORDER_WIDTHS = { thin: "4px", container: "10px" } as const;

export const THEME_RADII = { lg: "var(--radius)", md: "var(--radius)", sm: "var(--radius)", window: "10px" } as const;

export const THEME_ANIMATIONS = { "mouse-effect": "mouse-effect 1s ease-out infinite" } as const;

/** The class-name suffixes of the theme's colours: "nearly-black", "primary", "primary-foreground", … */
export function themeColourNames(): string[] {
  return Object.entries(THEME_COLOURS).flatMap(([name, value]) =>
    typeof value === "string" ? [name] : Object.keys(value).map((shade) => (shade === "DEFAULT" ? name : `${name}-${shade}`)),
  );
}
