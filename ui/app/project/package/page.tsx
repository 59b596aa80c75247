import { PackagePage } from "@/packaging/page/package-page";

export default function Page() {
  return <PackagePage />;
}
