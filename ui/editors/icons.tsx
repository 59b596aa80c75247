// The pose and layer icons of the skin preview and the picture of the icon drop area, drawn
// as blocky player figures in the current text colour.
import type { SVGProps } from "react";

type IconProps = SVGProps<SVGSVGElement>;

function Figure({ children, ...props }: IconProps) {
  return (
    <svg viewBox="0 0 32 32" width={24} height={24} fill="none" stroke="currentColor" strokeWidth={1.5} strokeLinejoin="round" aria-hidden="true" {...props}>
      {children}
    </svg>
  );
}

/** Arms straight out to the sides. */
export function TPoseIcon(props: IconProps) {
  return (
    <Figure {...props}>
      <rect x="12" y="1.5" width="8" height="8" />
      <rect x="12" y="9.5" width="8" height="11" />
      <rect x="1.5" y="9.5" width="10.5" height="4" />
      <rect x="20" y="9.5" width="10.5" height="4" />
      <rect x="12" y="20.5" width="4" height="10" />
      <rect x="16" y="20.5" width="4" height="10" />
    </Figure>
  );
}

/** Head, arms and legs pulled apart from the body. */
export function ExplodedIcon(props: IconProps) {
  return (
    <Figure {...props}>
      <rect x="12" y="0.75" width="8" height="7" />
      <rect x="12" y="10" width="8" height="10" />
      <rect x="4.5" y="10" width="4" height="10" />
      <rect x="23.5" y="10" width="4" height="10" />
      <rect x="8.5" y="22.5" width="4" height="8.75" />
      <rect x="19.5" y="22.5" width="4" height="8.75" />
      <path d="M3 6.5l2.5 2M29 6.5l-2.5 2" strokeLinecap="round" />
    </Figure>
  );
}

function Silhouette(props: SVGProps<SVGPathElement>) {
  return <path d="M12 2h8v8h4v10h-4v10h-8V20H8V10h4z" {...props} />;
}

/** The base layer: the figure filled. */
export function BodyLayerIcon(props: IconProps) {
  return (
    <Figure {...props}>
      <Silhouette fill="currentColor" fillOpacity={0.45} />
      <path d="M12 10h8M12 20h8M16 20v10" />
    </Figure>
  );
}

/** The overlay layer: a dashed shell around the figure. */
export function ArmorLayerIcon(props: IconProps) {
  return (
    <Figure {...props}>
      <Silhouette strokeOpacity={0.55} />
      <path d="M10.5 0.5h11v8h4v13h-4v10h-11v-10h-4v-13h4z" strokeDasharray="2.5 1.5" />
    </Figure>
  );
}

/** A picture card dropping into a tray: what the empty icon area invites. */
export function DragDropPicture(props: IconProps) {
  return (
    <svg viewBox="0 0 64 48" width={64} height={48} fill="none" stroke="currentColor" strokeWidth={2} strokeLinecap="round" strokeLinejoin="round" aria-hidden="true" {...props}>
      <rect x="20" y="3" width="24" height="18" rx="2" />
      <circle cx="27" cy="9" r="2" />
      <path d="M22 19l7-6 5 4 3-2 5 4" />
      <path d="M32 25v9M28 30l4 4 4-4" />
      <path d="M6 32v9a3 3 0 0 0 3 3h46a3 3 0 0 0 3-3v-9" />
      <path d="M6 32h12l3 5h22l3-5h12" />
    </svg>
  );
}

/** The image shown for an icon that has no address to show: a framed picture, made here. */
export const ICON_PLACEHOLDER_SRC =
  "data:image/svg+xml," +
  encodeURIComponent(
    '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64" width="64" height="64">' +
      '<rect width="64" height="64" fill="#35383e"/>' +
      '<rect x="10" y="14" width="44" height="36" rx="3" fill="none" stroke="#b4b7ca" stroke-width="3"/>' +
      '<circle cx="23" cy="26" r="4" fill="#b4b7ca"/>' +
      '<path d="M14 46l13-12 9 8 6-5 8 9z" fill="#b4b7ca"/></svg>',
  );
