// Opening a bar menu moves the focus into it. What had the focus just before is kept here: the Edit
// entries act on that field and its selection, and the field gets the focus back when the menu closes.
import { currentEditTarget, type EditTarget } from "./edit-actions";

let opened: { focused: Element | null; target: EditTarget } | null = null;

/** Called as a menu opens, before the menu takes the focus. */
export function rememberFocus(): void {
  opened = { focused: document.activeElement, target: currentEditTarget() };
}

/** The field and selection the focus was on when the menu opened; the live ones when none was kept. */
export function editTargetBeforeMenu(): EditTarget {
  return opened?.target ?? currentEditTarget();
}

function isEditableElement(element: Element): element is HTMLElement {
  return element instanceof HTMLInputElement || element instanceof HTMLTextAreaElement || (element instanceof HTMLElement && element.isContentEditable);
}

/**
 * Called as the menu closes. Answers whether the focus was placed here: back on the field it came from,
 * or left nowhere when it came from no field, so that a trigger opened by the pointer is not left
 * highlighted. A menu opened from its focused trigger (the keyboard) lets the trigger have it back.
 * Focus that something else took meanwhile (a dialog an entry opened, a click elsewhere) stays there.
 */
export function returnFocus(trigger: Element | null): boolean {
  const focused = opened?.focused ?? null;
  opened = null;
  if (focused !== null && focused === trigger) return false;
  const unclaimed = document.activeElement === null || document.activeElement === document.body;
  if (unclaimed && focused !== null && focused.isConnected && isEditableElement(focused)) focused.focus({ preventScroll: true });
  return true;
}
