// The Edit menu's entries. Cut and Paste change only what the user may edit (inputs, text areas,
// editable content), never text that the page's components render.

type TextField = HTMLInputElement | HTMLTextAreaElement;

function focusedTextField(): TextField | null {
  const active = document.activeElement;
  if (active instanceof HTMLTextAreaElement) return active;
  if (active instanceof HTMLInputElement && active.selectionStart !== null) return active;
  return null;
}

function editableRange(): Range | null {
  const selection = window.getSelection();
  if (!selection || selection.rangeCount === 0) return null;
  const range = selection.getRangeAt(0);
  const container = range.commonAncestorContainer;
  const element = container instanceof Element ? container : container.parentElement;
  return element?.closest("[contenteditable]:not([contenteditable='false'])") ? range : null;
}

/** Replaces the field's selection and tells the page's components, as typing would. */
function replaceInField(field: TextField, text: string): void {
  field.setRangeText(text, field.selectionStart ?? 0, field.selectionEnd ?? 0, "end");
  field.dispatchEvent(new Event("input", { bubbles: true }));
}

function selectedText(): string {
  const field = focusedTextField();
  if (field) return field.value.slice(field.selectionStart ?? 0, field.selectionEnd ?? 0);
  return window.getSelection()?.toString() ?? "";
}

export async function copySelection(): Promise<void> {
  try {
    await navigator.clipboard.writeText(selectedText());
  } catch (error) {
    console.error("Failed to copy:", error);
  }
}

export async function cutSelection(): Promise<void> {
  try {
    const field = focusedTextField();
    const range = field ? null : editableRange();
    await navigator.clipboard.writeText(selectedText());
    if (field) replaceInField(field, "");
    else range?.deleteContents();
  } catch (error) {
    console.error("Failed to cut:", error);
  }
}

export async function pasteText(): Promise<void> {
  try {
    const field = focusedTextField();
    const range = field ? null : editableRange();
    const text = await navigator.clipboard.readText();
    if (field) {
      replaceInField(field, text);
    } else if (range) {
      range.deleteContents();
      range.insertNode(document.createTextNode(text));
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
