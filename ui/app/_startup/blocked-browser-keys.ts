/** The web view's own context menu and its save on Ctrl+S are never shown; answers the removal. */
export function blockBrowserBehaviours(target: Document = document): () => void {
  const onContextMenu = (event: Event) => event.preventDefault();
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.ctrlKey && (event.key === "s" || event.key === "S")) event.preventDefault();
  };
  target.addEventListener("contextmenu", onContextMenu);
  target.addEventListener("keydown", onKeyDown);
  return () => {
    target.removeEventListener("contextmenu", onContextMenu);
    target.removeEventListener("keydown", onKeyDown);
  };
}
