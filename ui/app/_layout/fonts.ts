// Catamaran, one variable face (weights 100 to 900) in three subsets; only Latin is preloaded. The
// metric-matched fallback face "Catamaran Fallback" stands in the global style sheet.
import localFont from "next/font/local";

export const catamaranLatin = localFont({
  src: "../../node_modules/@fontsource-variable/catamaran/files/catamaran-latin-wght-normal.woff2",
  weight: "100 900",
  style: "normal",
  display: "swap",
  preload: true,
  adjustFontFallback: false,
  variable: "--font-catamaran-latin",
  declarations: [
    {
      prop: "unicode-range",
      value:
        "U+0000-00FF, U+0131, U+0152-0153, U+02BB-02BC, U+02C6, U+02DA, U+02DC, U+0304, U+0308, U+0329, U+2000-206F, U+20AC, U+2122, U+2191, U+2193, U+2212, U+2215, U+FEFF, U+FFFD",
    },
  ],
});

export const catamaranLatinExt = localFont({
  src: "../../node_modules/@fontsource-variable/catamaran/files/catamaran-latin-ext-wght-normal.woff2",
  weight: "100 900",
  style: "normal",
  display: "swap",
  preload: false,
  adjustFontFallback: false,
  variable: "--font-catamaran-latin-ext",
  declarations: [
    {
      prop: "unicode-range",
      value:
        "U+0100-02BA, U+02BD-02C5, U+02C7-02CC, U+02CE-02D7, U+02DD-02FF, U+0304, U+0308, U+0329, U+1D00-1DBF, U+1E00-1E9F, U+1EF2-1EFF, U+2020, U+20A0-20AB, U+20AD-20C0, U+2113, U+2C60-2C7F, U+A720-A7FF",
    },
  ],
});

export const catamaranTamil = localFont({
  src: "../../node_modules/@fontsource-variable/catamaran/files/catamaran-tamil-wght-normal.woff2",
  weight: "100 900",
  style: "normal",
  display: "swap",
  preload: false,
  adjustFontFallback: false,
  variable: "--font-catamaran-tamil",
  declarations: [{ prop: "unicode-range", value: "U+0964-0965, U+0B82-0BFA, U+200C-200D, U+20B9, U+25CC" }],
});

/** The body's classes: the three subset faces and the family list that uses them. */
export const fontClasses = [catamaranLatin.variable, catamaranLatinExt.variable, catamaranTamil.variable, "font-catamaran"].join(" ");
