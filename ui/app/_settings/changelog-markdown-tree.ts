// A remark step that keeps release notes inert: no link, image or raw HTML survives into the page.

interface MarkdownNode {
  type: string;
  value?: string;
  alt?: string | null;
  children?: MarkdownNode[];
}

// Nodes whose children are blocks: raw HTML there becomes a paragraph of its own text.
const FLOW_PARENTS = new Set(["root", "blockquote", "listItem", "footnoteDefinition"]);

function textOf(node: MarkdownNode): string {
  return (node.value ?? "") + (node.children ?? []).map(textOf).join("");
}

function inertChildren(parent: MarkdownNode): MarkdownNode[] {
  const flow = FLOW_PARENTS.has(parent.type);
  const kept: MarkdownNode[] = [];
  for (const child of parent.children ?? []) {
    switch (child.type) {
      case "link":
      case "linkReference":
        kept.push(...inertChildren(child));
        break;
      case "image":
      case "imageReference":
        if (child.alt) kept.push({ type: "text", value: child.alt });
        break;
      case "definition":
        break;
      case "html": {
        const text: MarkdownNode = { type: "text", value: child.value ?? "" };
        kept.push(flow ? { type: "paragraph", children: [text] } : text);
        break;
      }
      default:
        if (child.children) child.children = inertChildren(child);
        if (child.type === "paragraph" && textOf(child).trim() === "") break;
        kept.push(child);
    }
  }
  return kept;
}

/**
 * Links and link references become their text, images their alternative text, definitions vanish,
 * raw HTML is shown as the text it is, and paragraphs left blank are dropped.
 */
export function remarkInertChangelog() {
  return (tree: MarkdownNode) => {
    tree.children = inertChildren(tree);
  };
}
