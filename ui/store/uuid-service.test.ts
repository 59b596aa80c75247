import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { LogManager } from "@/diagnostics";
import { freeLoopbackPort, startLoopbackServer, type LoopbackServer } from "@/tests/support/loopback-server.mjs";
import { configureUuidService, fetchServiceUUIDs, getUUIDs } from "./uuid-service";

const A = "6f1c8d3a-1d2b-11ef-9b6a-0242ac120002";
const B = "7a2d9e4b-1d2b-11ef-9b6a-0242ac120002";
const VERSION_1 = /^[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

interface Answer {
  status: number;
  body: string;
  /** Never answer at all. */
  hang?: boolean;
}

let answer: Answer = { status: 200, body: "" };
const requested: string[] = [];
let server: LoopbackServer;
let url = "";

beforeAll(async () => {
  server = await startLoopbackServer((request, response) => {
    requested.push(request.url ?? "");
    if (answer.hang) return;
    response.writeHead(answer.status, { "Content-Type": "text/plain" }).end(answer.body);
  });
  url = server.url;
});
afterAll(() => server.close());
afterEach(() => {
  configureUuidService("");
  requested.length = 0;
  vi.restoreAllMocks();
});

describe("the UUID service", () => {
  it("asks for the count and gives the lines back in order, carriage returns and blank lines removed", async () => {
    configureUuidService(url);
    answer = { status: 200, body: `${A}\r\n\r\n  \n${B}\r\n` };
    expect(await getUUIDs(2)).toEqual([A, B]);
    expect(requested).toEqual(["/api/version1/2"]);
  });

  it.each<[string, Answer | "closed", string[]]>([
    ["answers with more lines than asked", { status: 200, body: `${A}\n${B}\n` }, [A, B]],
    ["answers with an error page", { status: 503, body: `${A}\n${B}` }, []],
    ["answers with lines that are not UUIDs", { status: 200, body: `../../etc/passwd\n<html>\n${A}extra\n${B}` }, [B]],
    ["never answers", { status: 200, body: "", hang: true }, []],
    ["is not there", "closed", []],
  ])("that %s gives only UUIDs of its own", async (_name, given, fromService) => {
    if (given === "closed") {
      configureUuidService(`http://127.0.0.1:${await freeLoopbackPort()}`, 500);
    } else {
      answer = given;
      configureUuidService(url, 500);
    }
    const errors = vi.spyOn(LogManager, "error");
    expect(await fetchServiceUUIDs(1)).toEqual(fromService);
    if (fromService.length === 0) expect(errors).toHaveBeenCalled();
    // The import always has as many as it asked for: the service's, then version-1 UUIDs made here.
    const uuids = await getUUIDs(3);
    expect(uuids.slice(0, fromService.length)).toEqual(fromService);
    expect(uuids.length).toBe(3);
    for (const uuid of uuids.slice(fromService.length)) expect(uuid).toMatch(VERSION_1);
    expect(new Set(uuids).size).toBe(3);
  });

  it("is never asked while its address is empty", async () => {
    configureUuidService("");
    const uuids = await getUUIDs(2);
    expect(uuids).toHaveLength(2);
    for (const uuid of uuids) expect(uuid).toMatch(VERSION_1);
    expect(requested).toEqual([]);
  });
});
