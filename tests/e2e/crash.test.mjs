// Crash reporting end to end: a crashing host, a fatal start-up error and an uncaught page error each
// reach the crash-report service, played here by a server on 127.0.0.1.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { appBinary, freshDataHome, launchApp } from "./driver.mjs";
import { startLocalServer } from "../../ui/tests/support/loopback-server.mjs";

import { waitFor } from "../../ui/tests/support/wait-for.mjs";

// Envelope: a header line, then items of a header line and a payload of the given length.
function parseEnvelope(body) {
  const items = [];
  let offset = body.indexOf(0x0a) + 1;
  const header = JSON.parse(body.subarray(0, offset - 1).toString());
  while (offset < body.length) {
    let end = body.indexOf(0x0a, offset);
    if (end < 0) end = body.length;
    const line = body.subarray(offset, end).toString().trim();
    offset = end + 1;
    if (!line) continue;
    const itemHeader = JSON.parse(line);
    let payload;
    if (typeof itemHeader.length === "number") {
      payload = body.subarray(offset, offset + itemHeader.length);
      offset += itemHeader.length + 1;
    } else {
      let payloadEnd = body.indexOf(0x0a, offset);
      if (payloadEnd < 0) payloadEnd = body.length;
      payload = body.subarray(offset, payloadEnd);
      offset = payloadEnd + 1;
    }
    items.push({ header: itemHeader, payload });
  }
  return { header, items };
}

// The minidump's header, its stream types and the names in its module list.
function readMinidump(dump) {
  assert.equal(dump.subarray(0, 4).toString(), "MDMP");
  const streamCount = dump.readUInt32LE(8);
  const directory = dump.readUInt32LE(12);
  const streams = new Map();
  for (let i = 0; i < streamCount; i++) {
    const at = directory + i * 12;
    streams.set(dump.readUInt32LE(at), { size: dump.readUInt32LE(at + 4), rva: dump.readUInt32LE(at + 8) });
  }
  const modules = [];
  const moduleList = streams.get(4);
  if (moduleList) {
    const count = dump.readUInt32LE(moduleList.rva);
    for (let i = 0; i < count; i++) {
      const nameRva = dump.readUInt32LE(moduleList.rva + 4 + i * 108 + 20);
      const length = dump.readUInt32LE(nameRva);
      modules.push(dump.subarray(nameRva + 4, nameRva + 4 + length).toString("utf16le"));
    }
  }
  const threads = streams.get(3) ? dump.readUInt32LE(streams.get(3).rva) : 0;
  return { streams, modules, threads };
}

async function crashService() {
  return startLocalServer((request) => (request.url.startsWith("/api/1/envelope/") ? { status: 200, body: "{}" } : undefined));
}

const dsnFor = (server) => server.url.replace("http://", "http://0123456789abcdef0123456789abcdef@") + "/1";

function waitForEnvelope(server, accept, timeoutMs = 30000) {
  const found = () => server.requests.map((request) => parseEnvelope(request.body)).find(accept);
  return waitFor(found, { timeout: timeoutMs, every: 200, what: "the envelope the crash-report service should receive" });
}

function hostPid(processGroup) {
  const pids = execFileSync("pgrep", ["-g", String(processGroup), "-f", path.basename(appBinary)]).toString().trim().split("\n");
  return pids.find((pid) => !readFileSync(`/proc/${pid}/cmdline`, "utf8").includes("crash-handler"));
}

test("a crash of the host reaches the service with a readable minidump", async () => {
  const server = await crashService();
  const app = await launchApp({ env: { KESTOVAR_SENTRY_DSN: dsnFor(server) } });
  try {
    await app.waitFor("return document.readyState === 'complete'");
    process.kill(Number(hostPid(app.processGroup)), "SIGSEGV");
    const envelope = await waitForEnvelope(server, (e) => e.items.some((item) => item.header.attachment_type === "event.minidump"));
    const dump = envelope.items.find((item) => item.header.attachment_type === "event.minidump").payload;
    const { streams, modules, threads } = readMinidump(dump);
    for (const type of [3, 4, 6, 7]) assert.ok(streams.has(type), `stream ${type}`);
    assert.ok(threads >= 1);
    assert.ok(modules.some((name) => name.endsWith("/kestovar")), modules.slice(0, 5).join());
  } finally {
    await app.close();
    await server.close();
  }
});

test("a fatal start-up error ends the host with 101 and reports one event", async () => {
  const server = await crashService();
  try {
    // Without a display there is no window to run in.
    const env = { ...process.env, XDG_DATA_HOME: freshDataHome(), KESTOVAR_SENTRY_DSN: dsnFor(server), DISPLAY: "" };
    delete env.WAYLAND_DISPLAY;
    // Started without waiting synchronously: the service below must keep answering meanwhile.
    const child = spawn(appBinary, [], { env });
    let stderr = "";
    child.stderr.on("data", (chunk) => (stderr += chunk));
    const status = await new Promise((resolve) => child.on("exit", resolve));
    assert.equal(status, 101, stderr);
    assert.match(stderr, /the application cannot run/);
    await waitForEnvelope(server, (e) => e.items.some((item) => item.header.type === "event"));
    const events = server.requests.filter((r) => parseEnvelope(r.body).items.some((item) => item.header.type === "event"));
    assert.equal(events.length, 1);
  } finally {
    await server.close();
  }
});

test("an uncaught page error reaches the service through the host", async () => {
  const server = await crashService();
  const app = await launchApp({ env: { KESTOVAR_SENTRY_DSN: dsnFor(server) } });
  try {
    await app.waitFor("return document.readyState === 'complete' && Boolean(window.Sentry)");
    await app.execute("setTimeout(() => { throw new Error('page boom 7f3a'); }, 0);");
    const envelope = await waitForEnvelope(server, (e) => e.items.some((item) => item.payload.toString().includes("page boom 7f3a")));
    assert.ok(envelope.items.some((item) => item.header.type === "event"));
  } finally {
    await app.close();
    await server.close();
  }
});
