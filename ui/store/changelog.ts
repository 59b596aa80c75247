import { productApiClient, productServiceIsOn } from "@/diagnostics";

export interface ChangelogEntry {
  name: string;
  tag_name: string;
  published_at: string;
  body: string;
}

/** The release notes of the product web service; undefined for an answer without content or with the service off. */
export async function fetchChangelogs(): Promise<ChangelogEntry[] | undefined> {
  if (!productServiceIsOn()) return undefined;
  const response = await productApiClient.get<ChangelogEntry[]>("/update/changelog", {
    headers: { "Content-Type": "application/json" },
  });
  if (response.status !== 200) return undefined;
  return Array.isArray(response.data) ? response.data : undefined;
}
