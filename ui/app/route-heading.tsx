// Stand-in content of a route until its page is built.
export function RouteHeading({ title }: { title: string }) {
  return <h1 className="p-4 text-2xl font-bold">{title}</h1>;
}
