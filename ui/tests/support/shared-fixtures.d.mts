export const SHARED_FIXTURES_ABSENT: string;
export const SHARED_FIXTURES: string;
export const HAVE_SHARED_FIXTURES: boolean;
