import { describe, expect, it } from "vitest";
import { renderToStaticMarkup } from "react-dom/server";
import { ReleaseBody } from "./changelog-markdown";
import { cleanReleaseBody, isShownRelease, normalizeReleaseTag } from "./changelog-rules";

const html = (body: string) => renderToStaticMarkup(<ReleaseBody body={body} />);

describe("which releases are shown", () => {
  it.each([
    ["2023-05-20T00:00:29Z", false],
    ["2023-05-20T00:00:30Z", true],
    ["2024-01-02T10:00:00Z", true],
    ["2022-12-31T23:59:59Z", false],
    ["not a date", true],
    ["", true],
  ])("published at %j: shown %s", (published_at, shown) => {
    expect(isShownRelease({ published_at })).toBe(shown);
  });
});

describe("release tags", () => {
  it.each([
    ["v2.1.0-beta.3", "v2.1.0-3"],
    ["v1.0.8", "v1.0.8"],
    ["v1.0.0-rc.12-beta.2", "v1.0.0-12-beta.2"],
    ["v3.0.0-.7", "v3.0.0-7"],
  ])("%s is compared as %s", (tag, normalized) => {
    expect(normalizeReleaseTag(tag)).toBe(normalized);
  });
});

describe("cleaning a release body", () => {
  it.each([
    ["commit and issue references", "- Fixed the skin list ([a1b2c3](https://example.com/commit/a1b2c3)) [#42](https://example.com/issues/42)\n", "- Fixed the skin list  \n"],
    ["an issue reference over http", "See [#7](http://example.com/7).", "See ."],
    ["a reference without a web address stays", "Keep ([abc](ftp://x)) and [#1](mailto:a)", "Keep ([abc](ftp://x)) and [#1](mailto:a)"],
    ["contributors up to the blank line", "## Changes\n- a\n## Contributors\n- @someone\n- @other\n\nThanks!", "## Changes\n- a\n\n\nThanks!"],
    ["contributors followed by a blank line lose only the heading", "Intro\n## Contributors\n\n- kept", "Intro\n\n\n- kept"],
    ["contributors at the end", "Intro\n## Contributors\n- @someone", "Intro\n"],
    ["blank lines written with CR LF", "A\r\n## Contributors\r\n- @x\r\n\r\nB", "A\r\n\r\n\r\nB"],
  ])("%s", (_name, body, cleaned) => {
    expect(cleanReleaseBody(body)).toBe(cleaned);
  });
});

describe("rendering a release body", () => {
  it.each([
    ["a heading and a list", "### Fixes\n- one\n- two", "<h3>Fixes</h3>\n<ul>\n<li>one</li>\n<li>two</li>\n</ul>"],
    ["a link keeps only its text", "[the site](https://example.com)", "<p>the site</p>"],
    ["a literal autolink keeps only its text", "see https://example.com/x now", "<p>see https://example.com/x now</p>"],
    ["a link reference and its definition", "[docs][d]\n\n[d]: https://example.com", "<p>docs</p>"],
    ["an image becomes its alternative text", "![the logo](https://example.com/logo.png)", "<p>the logo</p>"],
    ["an image without alternative text leaves nothing", "![](https://example.com/track.png)", ""],
    ["an image reference", "![alt][i]\n\n[i]: https://example.com/i.png", "<p>alt</p>"],
    [
      "raw HTML is shown as text",
      '<script>alert(1)</script>\n\nHi <img src=x onerror="alert(2)">',
      "<p>&lt;script&gt;alert(1)&lt;/script&gt;</p>\n<p>Hi &lt;img src=x onerror=&quot;alert(2)&quot;&gt;</p>",
    ],
    ["a known emoji short code", "Done :tada: :+1:", "<p>Done 🎉 👍</p>"],
    ["an unknown short code stays", "Hm :not_an_emoji_xyz:", "<p>Hm :not_an_emoji_xyz:</p>"],
    ["strikethrough and a table", "~~old~~\n\n| a |\n|---|\n| b |", "<p><del>old</del></p>\n<table><thead><tr><th>a</th></tr></thead><tbody><tr><td>b</td></tr></tbody></table>"],
    ["references removed before rendering", "- Fix ([c0ffee](https://example.com/c)) [#3](https://example.com/3)", "<ul>\n<li>Fix</li>\n</ul>"],
  ])("%s", (_name, body, rendered) => {
    expect(html(body).trim()).toBe(rendered);
  });

  it("leaves no link or image anywhere, footnotes included", () => {
    const out = html("Text[^1] and <a href='javascript:x'>x</a> [y](javascript:alert(1))\n\n[^1]: A note with [a link](https://e.com)");
    expect(out).not.toMatch(/<a[\s>]|<img[\s>]|\shref="|\ssrc="/);
    expect(out).toContain("&lt;a href=");
    expect(out).toContain("A note with a link");
  });
});
