// The Edit menu's entries. Cut and Paste change only what the user may edit (inputs, text areas,
// editable content), never text that the page's components render.

type TextField = HTMLInputElement | HTMLTextAreaElement;

/** What an entry acts on: a text field and its selection, or else the page's selection. */
export interface EditTarget {
  field: TextField | null;
  start: number;
  end: number;
  range: Range | null;
  text: string;
}

function focusedTextField(): TextField | null {
  const active = document.activeElement;
  if (active instanceof HTMLTextAreaElement) return active;
  if (active instanceof HTMLInputElement && active.selectionStart !== null) return active;
  return null;
}

/** The focused text field and its selection, or else the page's selection and a copy of its first range. */
export function currentEditTarget(): EditTarget {
  const field = focusedTextField();
  if (field) {
    const [start, end] = [field.selectionStart ?? 0, field.selectionEnd ?? 0];
    return { field, start, end, range: null, text: field.value.slice(start, end) };
  }
  const selection = window.getSelection();
  const range = selection && selection.rangeCount > 0 ? selection.getRangeAt(0).cloneRange() : null;
  return { field: null, start: 0, end: 0, range, text: selection?.toString() ?? "" };
}

function isEditable(range: Range): boolean {
  const container = range.commonAncestorContainer;
  const element = container instanceof Element ? container : container.parentElement;
  return Boolean(element?.closest("[contenteditable]:not([contenteditable='false'])"));
}

/** Replaces the field's selection and tells the page's components, as typing would. */
function replaceInField(target: EditTarget & { field: TextField }, text: string): void {
  target.field.setRangeText(text, target.start, target.end, "end");
  target.field.dispatchEvent(new Event("input", { bubbles: true }));
}

export async function copySelection(target = currentEditTarget()): Promise<void> {
  try {
    await navigator.clipboard.writeText(target.text);
  } catch (error) {
    console.error("Failed to copy:", error);
  }
}

export async function cutSelection(target = currentEditTarget()): Promise<void> {
  try {
    await navigator.clipboard.writeText(target.text);
    if (target.field) replaceInField({ ...target, field: target.field }, "");
    else if (target.range && isEditable(target.range)) target.range.deleteContents();
  } catch (error) {
    console.error("Failed to cut:", error);
  }
}

export async function pasteText(target = currentEditTarget()): Promise<void> {
  try {
    const text = await navigator.clipboard.readText();
    if (target.field) {
      replaceInField({ ...target, field: target.field }, text);
    } else if (target.range && isEditable(target.range)) {
      target.range.deleteContents();
      target.range.insertNode(document.createTextNode(text));
    }
  } catch (error) {
    console.error("Failed to paste:", error);
  }
}

export function selectAll(): void {
  const selection = window.getSelection();
  if (!selection) return;
  const range = document.createRange();
  range.selectNodeContents(document.body);
  selection.removeAllRanges();
  selection.addRange(range);
}

export const undo = () => window.history.back();
export const redo = () => window.history.forward();
