import { describe, expect, it } from "vitest";
import { previewWidthFor } from "./preview-width";

describe("the preview width", () => {
  it.each([
    [1000, 232],
    [1280, 288.56],
    [800, 191.6],
  ])("is %d px wide in a window %d px wide", (windowWidth, expected) => {
    expect(previewWidthFor(windowWidth)).toBeCloseTo(expected, 9);
  });
});
