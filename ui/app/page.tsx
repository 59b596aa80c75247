import { RouteHeading } from "./route-heading";

export default function HomePage() {
  return <RouteHeading title="Home" />;
}
