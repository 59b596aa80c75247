// The game reads pack JSON with "//" and "/* */" comments and a byte-order mark; so does the import.

/** The text with its comments blanked out (strings untouched), so that positions in errors still match. */
function withoutComments(text: string): string {
  let result = "";
  let at = 0;
  while (at < text.length) {
    const char = text[at];
    if (char === '"') {
      let end = at + 1;
      while (end < text.length && text[end] !== '"') end += text[end] === "\\" ? 2 : 1;
      result += text.slice(at, end + 1);
      at = end + 1;
    } else if (char === "/" && text[at + 1] === "/") {
      const end = text.indexOf("\n", at);
      const stop = end < 0 ? text.length : end;
      result += " ".repeat(stop - at);
      at = stop;
    } else if (char === "/" && text[at + 1] === "*") {
      const end = text.indexOf("*/", at + 2);
      if (end < 0) throw new SyntaxError("Unterminated comment in JSON");
      result += text.slice(at, end + 2).replace(/[^\n]/g, " ");
      at = end + 2;
    } else {
      result += char;
      at += 1;
    }
  }
  return result;
}

/** Parses a pack's JSON file as the game does: comments and a leading byte-order mark are allowed. */
export function parsePackJson(text: string): unknown {
  return JSON.parse(withoutComments(text.replace(/^\uFEFF/, "")));
}
