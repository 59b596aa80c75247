import { ProjectBackdrop } from "../_workspace/project-backdrop";
import { ProjectScrollFrame } from "../_workspace/project-scroll-frame";
import { ProjectValidator } from "../_workspace/project-validator";
import { ProjectWorkspaceFrame } from "../_workspace/project-workspace-frame";
import { StepTitle } from "../_workspace/step-title";

// Stays mounted while the user moves between project steps.
export default function ProjectLayout({ children }: { children: React.ReactNode }) {
  return (
    <ProjectScrollFrame>
      <ProjectBackdrop />
      <ProjectWorkspaceFrame>
        <StepTitle />
        <ProjectValidator>{children}</ProjectValidator>
      </ProjectWorkspaceFrame>
    </ProjectScrollFrame>
  );
}
