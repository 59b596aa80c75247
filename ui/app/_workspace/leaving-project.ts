// A reset drops the project and returns home itself; the project pages' guard then lets the project go
// without its "not editing a Pack" error. The mark lives only while a guard is mounted.
let mountedGuards = 0;
let leavingOnPurpose = false;

/** Called before a reset drops the project. */
export function leaveProjectOnPurpose(): void {
  if (mountedGuards > 0) leavingOnPurpose = true;
}

export function isLeavingProjectOnPurpose(): boolean {
  return leavingOnPurpose;
}

/** Counts a mounted guard; the answer uncounts it and ends a leave on purpose. */
export function mountGuard(): () => void {
  mountedGuards += 1;
  return () => {
    mountedGuards -= 1;
    leavingOnPurpose = false;
  };
}
