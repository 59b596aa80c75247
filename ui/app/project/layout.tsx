export default function ProjectLayout({ children }: { children: React.ReactNode }) {
  return <main data-testid="project-frame">{children}</main>;
}
