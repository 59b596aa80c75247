// What the host answers the page, as one table of cases. A Vitest test runs it on the fake bridge and
// an end-to-end test runs it through the real window, so that the fake cannot drift from the host.
//
// Each case is { name, run, expected }: run(invoke, folder, kit) sends raw commands through `invoke`
// (the page's invoke(command, args, options)) inside `folder`, a fresh folder in the application data
// folder, and gives back a JSON value that must equal `expected`. `run`, `makeKit` and
// `runBridgeCase` travel into the page as source text: they use nothing but their arguments.

/** Helpers of the cases. Failure texts name paths relative to the folder and leave out the error number. */
export const makeKit = (folder) => {
  const plain = (error) =>
    String(error)
      .split(folder)
      .join("<folder>")
      .replace(/ \(os error \d+\)/, "");
  return {
    settle: async (promise) => {
      try {
        const value = await promise;
        return { ok: true, value: value === undefined ? null : value };
      } catch (error) {
        return { error: plain(error) };
      }
    },
    bytes: (text) => new TextEncoder().encode(text),
    text: (buffer) => new TextDecoder().decode(new Uint8Array(buffer)),
    writeHeaders: (path, options = {}) => ({ headers: { path: encodeURIComponent(path), options: JSON.stringify(options) } }),
  };
};

/** Runs one case in a fresh folder of its own and gives back what it gave. */
export const runBridgeCase = async (invoke, run, index, makeKit) => {
  const appData = await invoke("plugin:path|resolve_directory", { directory: 14 });
  const folder = `${appData}/bridge-contract-${index}`;
  await invoke("plugin:fs|mkdir", { path: folder, options: { recursive: true } });
  return run(invoke, folder, makeKit(folder));
};

export const bridgeCases = [
  {
    name: "create makes or empties a file and answers null",
    run: async (invoke, folder, kit) => {
      const file = `${folder}/made.txt`;
      const made = await kit.settle(invoke("plugin:fs|create", { path: file }));
      const empty = kit.text(await invoke("plugin:fs|read_file", { path: file }));
      await invoke("plugin:fs|write_file", kit.bytes("content"), kit.writeHeaders(file));
      const emptied = await kit.settle(invoke("plugin:fs|create", { path: file }));
      return [made, empty, emptied, kit.text(await invoke("plugin:fs|read_file", { path: file }))];
    },
    expected: [{ ok: true, value: null }, "", { ok: true, value: null }, ""],
  },
  {
    name: "bytes and texts round-trip",
    run: async (invoke, folder, kit) => {
      const file = `${folder}/data.bin`;
      await invoke("plugin:fs|write_file", new Uint8Array([0, 1, 127, 128, 255]), kit.writeHeaders(file));
      const bytes = Array.from(new Uint8Array(await invoke("plugin:fs|read_file", { path: file })));
      const textFile = `${folder}/sub folder ü.txt`;
      await invoke("plugin:fs|write_text_file", kit.bytes("hällo ✓"), kit.writeHeaders(textFile));
      return [bytes, kit.text(await invoke("plugin:fs|read_text_file", { path: textFile }))];
    },
    expected: [[0, 1, 127, 128, 255], "hällo ✓"],
  },
  {
    name: "write options: append, createNew, create false, a missing folder",
    run: async (invoke, folder, kit) => {
      const file = `${folder}/log.txt`;
      await invoke("plugin:fs|write_file", kit.bytes("one"), kit.writeHeaders(file));
      await invoke("plugin:fs|write_file", kit.bytes("+two"), kit.writeHeaders(file, { append: true }));
      const appended = kit.text(await invoke("plugin:fs|read_file", { path: file }));
      const createNew = await kit.settle(invoke("plugin:fs|write_file", kit.bytes("x"), kit.writeHeaders(file, { createNew: true })));
      const absent = `${folder}/absent.txt`;
      const noCreate = await kit.settle(invoke("plugin:fs|write_file", kit.bytes("x"), kit.writeHeaders(absent, { create: false })));
      const noFolder = await kit.settle(invoke("plugin:fs|write_file", kit.bytes("x"), kit.writeHeaders(`${folder}/none/x.txt`)));
      const exists = await invoke("plugin:fs|exists", { path: absent });
      return [appended, createNew, noCreate, noFolder, exists, kit.text(await invoke("plugin:fs|read_file", { path: file }))];
    },
    expected: [
      "one+two",
      { error: "File exists: <folder>/log.txt" },
      { error: "No such file or directory: <folder>/absent.txt" },
      { error: "No such file or directory: <folder>/none/x.txt" },
      false,
      "one+two",
    ],
  },
  {
    name: "overlapping writes of one file end with the one called last, appends in call order",
    run: async (invoke, folder, kit) => {
      const file = `${folder}/project.json`;
      const contents = ["a".repeat(3_000_000), "b".repeat(10), "c".repeat(2_000_000), "last"];
      await Promise.all(contents.map((content) => invoke("plugin:fs|write_text_file", kit.bytes(content), kit.writeHeaders(file))));
      const whole = kit.text(await invoke("plugin:fs|read_file", { path: file }));
      const log = `${folder}/day.log`;
      const lines = Array.from({ length: 40 }, (_, i) => `line ${i}\n`);
      await Promise.all(lines.map((line) => invoke("plugin:fs|write_file", kit.bytes(line), kit.writeHeaders(log, { append: true }))));
      const listed = (await invoke("plugin:fs|read_dir", { path: folder })).map((entry) => entry.name);
      return [whole, kit.text(await invoke("plugin:fs|read_file", { path: log })) === lines.join(""), listed];
    },
    expected: ["last", true, ["day.log", "project.json"]],
  },
  {
    name: "folders: exists, mkdir with and without parents, read_dir, remove",
    run: async (invoke, folder, kit) => {
      const deep = `${folder}/a/b`;
      const noParent = await kit.settle(invoke("plugin:fs|mkdir", { path: deep }));
      await invoke("plugin:fs|mkdir", { path: deep, options: { recursive: true } });
      const again = await kit.settle(invoke("plugin:fs|mkdir", { path: deep, options: { recursive: true } }));
      const taken = await kit.settle(invoke("plugin:fs|mkdir", { path: deep }));
      await invoke("plugin:fs|write_file", kit.bytes("{}"), kit.writeHeaders(`${folder}/a/z.json`));
      const listing = await invoke("plugin:fs|read_dir", { path: `${folder}/a` });
      const ofFile = await kit.settle(invoke("plugin:fs|read_dir", { path: `${folder}/a/z.json` }));
      const ofNothing = await kit.settle(invoke("plugin:fs|read_dir", { path: `${folder}/none` }));
      const notEmpty = await kit.settle(invoke("plugin:fs|remove", { path: `${folder}/a` }));
      await invoke("plugin:fs|remove", { path: `${folder}/a`, options: { recursive: true } });
      const gone = await kit.settle(invoke("plugin:fs|remove", { path: `${folder}/a` }));
      return [noParent, again, taken, listing, ofFile, ofNothing, notEmpty, await invoke("plugin:fs|exists", { path: `${folder}/a` }), gone];
    },
    expected: [
      { error: "No such file or directory: <folder>/a/b" },
      { ok: true, value: null },
      { error: "File exists: <folder>/a/b" },
      [
        { name: "b", isDirectory: true, isFile: false, isSymlink: false },
        { name: "z.json", isDirectory: false, isFile: true, isSymlink: false },
      ],
      { error: "Not a directory: <folder>/a/z.json" },
      { error: "No such file or directory: <folder>/none" },
      { error: "Directory not empty: <folder>/a" },
      false,
      { error: "No such file or directory: <folder>/a" },
    ],
  },
  {
    name: "stat and rename",
    run: async (invoke, folder, kit) => {
      const file = `${folder}/art.png`;
      await invoke("plugin:fs|write_file", kit.bytes("12345"), kit.writeHeaders(file));
      const info = await invoke("plugin:fs|stat", { path: file });
      const folderInfo = await invoke("plugin:fs|stat", { path: folder });
      const missing = await kit.settle(invoke("plugin:fs|stat", { path: `${folder}/none` }));
      await invoke("plugin:fs|rename", { oldPath: file, newPath: `${folder}/moved.png` });
      const moved = kit.text(await invoke("plugin:fs|read_file", { path: `${folder}/moved.png` }));
      const noSource = await kit.settle(invoke("plugin:fs|rename", { oldPath: file, newPath: `${folder}/again.png` }));
      return [[info.isFile, info.isDirectory, info.isSymlink, info.size, typeof info.mtime, info.readonly], [folderInfo.isFile, folderInfo.isDirectory], missing, moved, noSource];
    },
    expected: [
      [true, false, false, 5, "number", false],
      [false, true],
      { error: "No such file or directory: <folder>/none" },
      "12345",
      { error: "No such file or directory: <folder>/art.png -> <folder>/again.png" },
    ],
  },
  {
    name: "paths outside the scope are forbidden and nothing is written",
    run: async (invoke, folder, kit) => {
      const outside = "/var/kestovar-contract-nowhere.txt";
      return [
        await kit.settle(invoke("plugin:fs|read_file", { path: outside })),
        await kit.settle(invoke("plugin:fs|write_file", kit.bytes("x"), kit.writeHeaders(outside))),
        await kit.settle(invoke("plugin:fs|exists", { path: outside })),
        await kit.settle(invoke("plugin:fs|create", { path: outside })),
        await kit.settle(invoke("plugin:fs|exists", { path: `${folder}/../../../../var/kestovar-contract-nowhere.txt` })),
      ];
    },
    expected: [
      { error: "forbidden path: /var/kestovar-contract-nowhere.txt" },
      { error: "forbidden path: /var/kestovar-contract-nowhere.txt" },
      { error: "forbidden path: /var/kestovar-contract-nowhere.txt" },
      { error: "forbidden path: /var/kestovar-contract-nowhere.txt" },
      { error: "forbidden path: <folder>/../../../../var/kestovar-contract-nowhere.txt" },
    ],
  },
  {
    name: "paths join and resolve",
    run: async (invoke, folder) => {
      const joined = await invoke("plugin:path|join", { paths: [folder, "Projects", "x", "project.json"] });
      return [joined === `${folder}/Projects/x/project.json`, (await invoke("plugin:path|resolve_directory", { directory: 14 })) === folder.slice(0, folder.lastIndexOf("/"))];
    },
    expected: [true, true],
  },
  {
    name: "host commands refuse bad arguments and unknown names",
    run: async (invoke, folder, kit) => [
      await kit.settle(invoke("decompress_zip_file", { filePath: `${folder}/a.zip`, fileTargetPath: folder })),
      await kit.settle(invoke("decompress_zip_file", { fileTargetPath: folder, deleteFile: false })),
      await kit.settle(invoke("decompress_zip_file", { filePath: null, fileTargetPath: folder, deleteFile: false })),
      await kit.settle(invoke("copy_folder_command", { sourcePath: 5, targetPath: folder })),
      await kit.settle(invoke("package_pack", { path: folder, finalFilePath: `${folder}/x.zip`, excludedFolders: "db" })),
      await kit.settle(invoke("Get_session_uuid", {})),
      await kit.settle(invoke("plugin:fs|no_such_command", {})),
      typeof (await invoke("get_session_uuid", { path: "ignored" })),
    ],
    expected: [
      { error: "invalid args `deleteFile` for command `decompress_zip_file`: command decompress_zip_file missing required key deleteFile" },
      { error: "invalid args `filePath` for command `decompress_zip_file`: command decompress_zip_file missing required key filePath" },
      { error: "invalid args `filePath` for command `decompress_zip_file`: invalid type: null, expected a string" },
      { error: "invalid args `sourcePath` for command `copy_folder_command`: invalid type: integer `5`, expected a string" },
      { error: 'invalid args `excludedFolders` for command `package_pack`: invalid type: string "db", expected a sequence' },
      { error: "Command Get_session_uuid not found" },
      { error: "Command plugin:fs|no_such_command not allowed by ACL" },
      "string",
    ],
  },
];
