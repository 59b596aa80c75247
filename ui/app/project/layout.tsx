import { ProjectBackdrop } from "../_workspace/project-backdrop";
import { ProjectValidator } from "../_workspace/project-validator";
import { ProjectWorkspaceFrame } from "../_workspace/project-workspace-frame";
import { StepTitle } from "../_workspace/step-title";

// Stays mounted while the user moves between project steps.
export default function ProjectLayout({ children }: { children: React.ReactNode }) {
  return (
    <div className="relative min-h-0 flex-1 overflow-y-scroll bg-berry-blue" data-testid="project-frame">
      <ProjectBackdrop />
      <ProjectWorkspaceFrame>
        <StepTitle />
        <ProjectValidator>{children}</ProjectValidator>
      </ProjectWorkspaceFrame>
    </div>
  );
}
