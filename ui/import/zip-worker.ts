// The archive worker: reads imported archives and builds part archives away from the page's thread.
import { ZipArchive } from "./zip-archive";
import type { ZipAnswer, ZipRequest } from "./zip-worker-protocol";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<ZipRequest>) => void) | null;
  postMessage: (answer: ZipAnswer) => void;
};

const archives = new Map<number, ZipArchive>();
let nextArchive = 1;

function opened(id: number): ZipArchive {
  const archive = archives.get(id);
  if (!archive) throw new Error("The archive is no longer open");
  return archive;
}

async function answer(request: ZipRequest): Promise<ZipAnswer> {
  switch (request.kind) {
    case "open": {
      const archive = await ZipArchive.load(request.bytes);
      const handle = nextArchive++;
      archives.set(handle, archive);
      return { id: request.id, kind: "opened", archive: handle, names: [...archive.names] };
    }
    case "read":
      return { id: request.id, kind: "text", text: await opened(request.archive).readText(request.name) };
    case "pack": {
      const report = (percent: number) => scope.postMessage({ id: request.id, kind: "progress", percent });
      const file = await opened(request.archive).packFile(request.partPath, request.leftOut, report);
      return { id: request.id, kind: "packed", file };
    }
    case "close":
      archives.get(request.archive)?.close();
      archives.delete(request.archive);
      return { id: request.id, kind: "closed" };
  }
}

scope.onmessage = (event) => {
  const request = event.data;
  answer(request).then(
    (reply) => scope.postMessage(reply),
    (error: unknown) =>
      scope.postMessage({ id: request.id, kind: "failed", message: error instanceof Error ? error.message : String(error) }),
  );
};
