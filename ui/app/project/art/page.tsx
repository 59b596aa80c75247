import { RouteHeading } from "../../route-heading";

export default function Page() {
  return <RouteHeading title="Art" />;
}
